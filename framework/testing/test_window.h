#pragma once
// A headless window for element tests: it records redraw requests instead of
// asking a display for a frame.
#include <vector>

#include "ui/element.h"
#include "ui/window.h"

namespace qz::ui::test {

class TestWindow : public Window {
 public:
  void RequestRedraw(Element* origin) override { origins.push_back(origin); }

  // The origin of every request, in order (an element may appear once for
  // each ancestor the request passed).
  std::vector<Element*> origins;
};

}  // namespace qz::ui::test
