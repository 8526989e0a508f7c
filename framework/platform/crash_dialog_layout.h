#pragma once
// Where the crash dialog's parts go, in DIPs: a client area of at most 960
// by 680 (nine tenths of the work area on smaller screens) centred in the
// work area; icon, heading and message at the top; the report box between
// them and the buttons, which flow in rows along the bottom (wrapping when
// they do not fit beside Close), Close at the bottom right.
#include <array>
#include <optional>

#include "ui/geometry.h"

namespace qz::platform {

// The five action buttons, in their order.
enum CrashDialogButton : int { kCopyDetails = 0, kCopyCrashLogs, kSaveCrashLogs, kOpenReportFolder, kGetHelp };
inline constexpr int kCrashDialogButtons = 5;

struct CrashDialogLayout {
  Rect window;  // the client area in the work area's coordinates
  Rect icon;
  Rect heading;
  Rect message;
  Rect report;
  std::array<Rect, kCrashDialogButtons> buttons;  // a hidden button has width 0
  Rect close;
  int rows = 1;
};

// Button widths are max(96, label width + 28); a hidden Get Help (no help
// link) has none. Without a work area, 0, 0, 1280 by 800 stands in.
[[nodiscard]] CrashDialogLayout LayoutCrashDialog(const std::array<float, kCrashDialogButtons>& labelWidths,
                                                  float closeLabelWidth, bool helpHidden,
                                                  const std::optional<Rect>& workArea);

}  // namespace qz::platform
