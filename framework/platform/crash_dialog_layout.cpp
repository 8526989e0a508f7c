#include "platform/crash_dialog_layout.h"

#include <algorithm>

namespace qz::platform {
namespace {

constexpr float kMargin = 16.0f;
constexpr float kGap = 8.0f;
constexpr float kButtonHeight = 30.0f;
constexpr float kRowStep = kButtonHeight + kGap;
constexpr float kMinButtonWidth = 96.0f;
constexpr float kLabelPadding = 28.0f;

float ButtonWidth(float labelWidth) { return std::max(kMinButtonWidth, labelWidth + kLabelPadding); }

}  // namespace

CrashDialogLayout LayoutCrashDialog(const std::array<float, kCrashDialogButtons>& labelWidths, float closeLabelWidth,
                                    bool helpHidden, const std::optional<Rect>& workArea) {
  const Rect area = workArea.value_or(Rect{0.0f, 0.0f, 1280.0f, 800.0f});
  CrashDialogLayout layout;
  const float width = std::min(960.0f, area.width * 0.9f);
  const float height = std::min(680.0f, area.height * 0.9f);
  layout.window = {area.x + (area.width - width) / 2.0f, area.y + (area.height - height) / 2.0f, width, height};

  layout.icon = {kMargin, kMargin, 32.0f, 32.0f};
  layout.heading = {64.0f, 18.0f, width - 80.0f, 22.0f};
  layout.message = {64.0f, 44.0f, width - 80.0f, 44.0f};

  std::array<float, kCrashDialogButtons> widths{};
  for (int i = 0; i < kCrashDialogButtons; ++i) widths[i] = ButtonWidth(labelWidths[i]);
  if (helpHidden) widths[kGetHelp] = 0.0f;
  const float closeWidth = ButtonWidth(closeLabelWidth);
  const float rowWidth = width - 2 * kMargin - closeWidth - kGap;

  // Rows first: where each button starts, counted from the first row.
  std::array<int, kCrashDialogButtons> row{};
  std::array<float, kCrashDialogButtons> x{};
  int rows = 1;
  float used = 0.0f;
  for (int i = 0; i < kCrashDialogButtons; ++i) {
    if (widths[i] <= 0.0f) continue;
    const float needed = used > 0.0f ? used + kGap + widths[i] : widths[i];
    if (used > 0.0f && needed > rowWidth) {
      ++rows;
      used = widths[i];
      x[i] = kMargin;
    } else {
      x[i] = used > 0.0f ? kMargin + used + kGap : kMargin;
      used = needed;
    }
    row[i] = rows - 1;
  }
  layout.rows = rows;
  const float firstRow = height - kMargin - kButtonHeight * rows - kGap * (rows - 1);
  for (int i = 0; i < kCrashDialogButtons; ++i) {
    layout.buttons[i] = widths[i] > 0.0f ? Rect{x[i], firstRow + row[i] * kRowStep, widths[i], kButtonHeight} : Rect{};
  }
  layout.report = {kMargin, 96.0f, width - 2 * kMargin, std::max(0.0f, firstRow - kGap - 96.0f)};
  layout.close = {width - kMargin - closeWidth, height - 46.0f, closeWidth, kButtonHeight};
  return layout;
}

}  // namespace qz::platform
