#pragma once
// Framed stacks: the panel (a clipping column on the button fill with a
// border) and the chrome bar (a toolbar strip at least the bar height high,
// optionally reaching into the window's top edge). UI thread only.
#include "ui/panels.h"

namespace qz::ui {

class Panel : public StackPanel {
 public:
  Panel();
};

class ChromeBar : public StackPanel {
 public:
  explicit ChromeBar(int orientation);

  Size MeasureContent(const SizeConstraints& constraints) override;
  // With it set the bar grows by the top inset of the root's window edge
  // (safe area) insets. Marks arrange.
  void SetExtendsIntoWindowEdge(bool value);

  bool extendsIntoWindowEdge = false;
};

}  // namespace qz::ui
