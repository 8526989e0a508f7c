#pragma once
// The element tree the sample window shows, and the window around it.
#include <memory>

#include "platform/top_level_window.h"
#include "ui/element.h"

namespace qz::sample {

// A title strip over a row of cards, each with a shape, a form of the
// framework's controls and a footer strip.
// Colours come from the current theme, read at paint time.
std::shared_ptr<ui::Element> BuildSampleContent();

// Gives `window` the sample content and its menu bar (File > Quit,
// View > Show footer) and Ctrl+Q; Quit closes the window.
void SetUpSampleWindow(ui::TopLevelWindow& window);

}  // namespace qz::sample
