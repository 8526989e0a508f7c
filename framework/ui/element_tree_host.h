#pragma once
// An object that shows an element tree outside a window. The root element of
// such a tree carries a pointer to it; elements without a window reach it
// through Element::HostingRoot.
//
// UI thread only.

namespace qz::ui {

class Renderer;

class ElementTreeHost {
 public:
  virtual ~ElementTreeHost() = default;

  // The renderer that widgets of the hosted tree measure text with outside
  // painting; may be null.
  virtual Renderer* HostRenderer() = 0;
};

}  // namespace qz::ui
