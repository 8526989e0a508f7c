#include "ui/text_measurer.h"

namespace qz::ui {

namespace {

thread_local TextMeasurer* currentMeasurer = nullptr;

}  // namespace

TextMeasurer* CurrentTextMeasurer() { return currentMeasurer; }

TextMeasurer* SetTextMeasurer(TextMeasurer* measurer) {
  TextMeasurer* previous = currentMeasurer;
  currentMeasurer = measurer;
  return previous;
}

}  // namespace qz::ui
