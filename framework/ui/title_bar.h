#pragma once
// Layout of the window chrome bar: where the menu, minimise, maximise and
// close buttons sit in a bar and where its title goes. Pure geometry over the
// theme's metrics; the chrome painter answers the options
// (ChromePainter::TitleBarOptions) and paints the parts.
//
// UI thread only (reads the theme and this thread's text measurer).
#include <string_view>

#include "ui/geometry.h"

namespace qz::ui {

struct TitleBarOptions {
  bool showMenuButton = false;
  bool closeAtLeadingEdge = false;
  bool showMinimize = false;
  bool showMaximize = false;
  bool closeAtTrailingEdge = false;
  bool centreTitle = false;
  // The bar takes the window background colour instead of the accent colour.
  bool plainBar = false;
  float titleMargin = 0.0f;
  float insetLeft = 0.0f;
  float insetTop = 0.0f;
  float insetRight = 0.0f;
  float insetBottom = 0.0f;
};

// Rectangles of absent buttons are all zero.
struct TitleBarLayout {
  Rect bar;
  Rect inner;  // the bar less its insets
  Rect menuButton;
  Rect minimizeButton;
  Rect maximizeButton;
  Rect closeButton;
  Rect titleArea;  // what the buttons leave of the inner rectangle
};

// Lays the buttons out in `bar`, cut to `maximumHeight`: the menu button and
// a leading close button from the left, a trailing close button (which wins
// when both edges are asked for), maximise and minimise from the right. Each
// button is `buttonWidth` wide but never wider than the room still free, so
// buttons never overlap or leave the bar.
TitleBarLayout LayoutTitleBar(const Rect& bar, float maximumHeight, float buttonWidth, const TitleBarOptions& options);

// Where the title is drawn: centred in the title area at the width of the
// title (body text size, regular weight, as passed) plus a medium spacing on
// each side, or the whole title area less the title margin on each side;
// clipped to the inner rectangle. The zero rectangle when nothing is left.
Rect TitleTextRect(const TitleBarLayout& layout, const TitleBarOptions& options, std::u16string_view title);

}  // namespace qz::ui
