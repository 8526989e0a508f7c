// Cursors on X: the desktop's cursors through Xcursor (the CSS name first,
// then the classic one, then the core font), our own pictures as ARGB
// cursors, and the empty one; each made once per connection.
#include <algorithm>
#include <cmath>

#include "platform/x11/x11_backend.h"
#include "ui/cursor.h"
// Xlib last.
#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>

#include "platform/x11/x11_input.h"

namespace qz::platform {

namespace {

// The desktop's cursor for a system kind: its theme name (the CSS name
// first, then the classic one) and the core font cursor without a theme.
struct SystemCursor {
  int kind;
  const char* name;
  const char* classicName;
  unsigned int fontShape;
};

constexpr SystemCursor kSystemCursors[] = {
    {ui::kCursorArrow, "default", "left_ptr", XC_left_ptr},
    {ui::kCursorHand, "pointer", "hand2", XC_hand2},
    {ui::kCursorTextBeam, "text", "xterm", XC_xterm},
    {ui::kCursorResizeHorizontal, "ew-resize", "sb_h_double_arrow", XC_sb_h_double_arrow},
    {ui::kCursorResizeVertical, "ns-resize", "sb_v_double_arrow", XC_sb_v_double_arrow},
    {ui::kCursorResizeDiagonalFalling, "nwse-resize", "bottom_right_corner", XC_bottom_right_corner},
    {ui::kCursorResizeDiagonalRising, "nesw-resize", "bottom_left_corner", XC_bottom_left_corner},
    {ui::kCursorCrosshair, "crosshair", "crosshair", XC_crosshair},
};

Cursor SystemCursorFor(X11Input& input, int kind) {
  if (const auto it = input.systemCursors.find(kind); it != input.systemCursors.end()) return it->second;
  Cursor cursor = 0;
  for (const SystemCursor& entry : kSystemCursors) {
    if (entry.kind != kind) continue;
    cursor = XcursorLibraryLoadCursor(input.display, entry.name);
    if (!cursor) cursor = XcursorLibraryLoadCursor(input.display, entry.classicName);
    if (!cursor) cursor = XCreateFontCursor(input.display, entry.fontShape);
  }
  input.systemCursors.emplace(kind, cursor);
  return cursor;
}

}  // namespace

Cursor BlankCursor(X11Input& input) {
  if (input.blankCursor) return input.blankCursor;
  if (XcursorImage* image = XcursorImageCreate(1, 1)) {
    image->xhot = 0;
    image->yhot = 0;
    image->pixels[0] = 0;
    input.blankCursor = XcursorImageLoadCursor(input.display, image);
    XcursorImageDestroy(image);
  }
  return input.blankCursor;
}

unsigned long LoadCursorForKind(int kind, float scale) {
  if (kind == ui::kCursorDefault) return 0;
  X11Input* input = ThreadInput();
  if (!input) return 0;
  if (ui::IsSystemCursorKind(kind)) return SystemCursorFor(*input, kind);
  if (!std::isfinite(scale)) scale = 1.0f;
  const int quarter = std::max(1, static_cast<int>(std::lround(std::clamp(scale, 0.0f, 64.0f) * 4.0f)));
  const int key = kind * 131 + quarter;
  Cursor cursor = 0;
  if (const auto it = input->drawnCursors.find(key); it != input->drawnCursors.end()) {
    cursor = it->second;
  } else {
    // Made once per kind and scale; a picture that cannot be made is
    // remembered as missing too, so it is never tried again.
    const ui::CursorImage image = ui::BuildCursorImage(kind, static_cast<float>(quarter) / 4.0f);
    if (!image.Empty() && image.width > 0 && image.height > 0 &&
        image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
      if (XcursorImage* native = XcursorImageCreate(image.width, image.height)) {
        native->xhot = static_cast<XcursorDim>(image.hotspotX);
        native->yhot = static_cast<XcursorDim>(image.hotspotY);
        // Both are premultiplied ARGB words.
        std::copy(image.pixels.begin(), image.pixels.end(), native->pixels);
        cursor = XcursorImageLoadCursor(input->display, native);
        XcursorImageDestroy(native);
      }
    }
    input->drawnCursors.emplace(key, cursor);
  }
  return cursor ? cursor : SystemCursorFor(*input, ui::kCursorArrow);
}

}  // namespace qz::platform
