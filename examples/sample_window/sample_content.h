#pragma once
// The element tree the sample window shows.
#include <memory>

#include "ui/element.h"

namespace qz::sample {

// A title strip over a row of cards, each with a shape, and a footer strip.
// Colours come from the current theme, read at paint time.
std::shared_ptr<ui::Element> BuildSampleContent();

}  // namespace qz::sample
