#pragma once
// The status chip: a small field-coloured box with an optional coloured bar
// at its left and a line of text, drawn by the status bar and by list rows
// that show a state. UI thread only.
#include <string_view>

#include "foundation/color.h"
#include "ui/geometry.h"

namespace qz::ui {

class Renderer;

// The width of the chip's bar for a chip `height` high: 0.14 of it, kept
// between 2 and 4 times the UI scale.
float StatusChipBarWidth(float height);

struct StatusChipStyle {
  Color color;  // the bar (and, without a bar, the text); faint: the hover border colour
  bool bold = false;
  int horizontalAlignment = 0;  // 0 leading, 1 centre, 2 trailing
  float fontSize = 0.0f;        // not above 0: the small text size
  bool withBar = true;
  bool untranslated = false;  // the text is data: drawn as it is
};

// Nothing for a rectangle without positive width and height.
void DrawStatusChip(Renderer& renderer, const Rect& rect, std::u16string_view text, const StatusChipStyle& style);

}  // namespace qz::ui
