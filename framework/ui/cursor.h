#pragma once
// Pointer shapes. Elements ask for a shape by a small integer, the cursor
// kind (Element::CursorAt). Eight kinds are shown with the desktop's own
// cursors; the others are pictures of our own, one or two line-art icons
// with a dark outline so that they stay visible on any background. A picture
// serves twice: rasterised on the CPU into a native cursor image
// (BuildCursorImage), and painted into the frame as the large pointer that
// screen recordings show (DrawCursor).
//
// UI thread. BuildCursorImage may also run on a worker: its icon cache is
// guarded by a short lock of its own.
#include <array>
#include <cstdint>
#include <vector>

#include "ui/geometry.h"

namespace qz::ui {

class Element;
class Renderer;

// Cursor kinds. 0 means no preference: the parent element is asked, and the
// arrow is shown when no ancestor has a preference.
inline constexpr int kCursorDefault = 0;
inline constexpr int kCursorArrow = 1;
inline constexpr int kCursorHand = 2;
inline constexpr int kCursorTextBeam = 3;
inline constexpr int kCursorResizeHorizontal = 4;
inline constexpr int kCursorResizeVertical = 5;
inline constexpr int kCursorResizeDiagonalFalling = 6;  // top left to bottom right
inline constexpr int kCursorResizeDiagonalRising = 7;   // bottom left to top right
inline constexpr int kCursorChevronRight = 8;           // red
inline constexpr int kCursorChevronLeft = 9;            // red
inline constexpr int kCursorDoubleChevronRight = 10;    // amber
inline constexpr int kCursorDoubleChevronLeft = 11;     // amber
inline constexpr int kCursorSwap = 12;
inline constexpr int kCursorChevronsInward = 13;
inline constexpr int kCursorChevronsOutward = 14;
inline constexpr int kCursorGauge = 15;
inline constexpr int kCursorScissors = 16;
inline constexpr int kCursorRowsRight = 17;
inline constexpr int kCursorRowsLeft = 18;
inline constexpr int kCursorPen = 19;
inline constexpr int kCursorPenPlus = 20;
inline constexpr int kCursorOpenHand = 21;
inline constexpr int kCursorGrabbing = 22;
inline constexpr int kCursorZoomIn = 23;
inline constexpr int kCursorZoomOut = 24;
inline constexpr int kCursorCrosshair = 25;
inline constexpr int kCursorEyedropper = 26;
inline constexpr int kCursorMove = 27;
inline constexpr int kCursorNotAllowed = 28;
inline constexpr int kCursorHidden = 29;  // no picture

// Kinds the window shows with the desktop's cursors (1 to 7 and 25).
bool IsSystemCursorKind(int kind);

// One icon of a picture. Geometry is in the units of a 32 by 32 cursor
// square with its origin at the top-left corner.
struct CursorLayer {
  // A NUL-terminated SVG document with a 24 by 24 view box, stroked in
  // white; static text (parses are cached by its address). May be null.
  const char* iconSource = nullptr;
  // Where the icon's view box is fitted (centred, aspect kept).
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  std::uint32_t color = 0xFFFFFFFFu;  // 0xAARRGGBB; replaces the icon's white
};

struct CursorPicture {
  std::array<CursorLayer, 2> layers;
  std::int32_t layerCount = 0;  // 0, 1 or 2 used entries of `layers`
  // The point of the picture that lies under the pointer position.
  float hotspotX = 16.0f;
  float hotspotY = 16.0f;
};

// A square cursor bitmap: rows top to bottom, each word 0xAARRGGBB (blue in
// the low byte) premultiplied by alpha. Empty: no pixels.
struct CursorImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t hotspotX = 0;
  std::int32_t hotspotY = 0;
  std::vector<std::uint32_t> pixels;

  bool Empty() const { return pixels.empty(); }
};

// The picture of a kind; kinds without one (0, 29, 30, unknown) give an
// empty picture (no layer, hotspot (16, 16)).
CursorPicture CursorPictureFor(int kind);

// The picture rendered for a display scale (1 = 96 DPI; clamped to 0.5..4,
// not finite counts as 1): side round(32 x scale), at least 16, hotspot
// scaled and kept inside the image. Empty for the system kinds (1 to 7 and
// 25), kinds without a picture and a picture that cannot be rendered; the
// window then shows the desktop's arrow.
CursorImage BuildCursorImage(int kind, float scale);

// Rasterises `picture` into `side` x `side` pixels (cleared first): each
// layer analytically (distance to the flattened strokes, exact area for
// fills), light picture over a dark outline twice as wide as each stroke,
// later layers over earlier ones. False, with `pixels` emptied, when the
// side is outside 1..1024 or no layer has an icon that parses into shapes.
[[nodiscard]] bool RenderCursorPicture(const CursorPicture& picture, int side, std::vector<std::uint32_t>& pixels);

// Paints the kind's picture with its outline so that its hotspot lies on
// `position`; `size` is the side of the 32-unit cursor square in DIPs
// (clamped to 16..1024). Kinds 0, 29 and 30 draw nothing; another kind
// without a picture draws the arrow. A position that is not finite draws
// nothing.
void DrawCursor(Renderer& renderer, int kind, Point position, float size);

// The kind the window shows over `element`: its own answer to
// CursorAtWithModifiers, else the first non-zero answer of its ancestors,
// else the arrow. Null gives the arrow. Each element asked is kept alive
// while it answers.
int ResolveCursorKind(Element* element, Point point, std::uint32_t modifiers);

}  // namespace qz::ui
