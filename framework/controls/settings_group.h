#pragma once
// A framed column of settings rows under a small title and a wrapped
// description. The owner adds its rows after the two labels. Automation id
// "SettingsGroup". UI thread only.
#include <memory>
#include <string>

#include "controls/label.h"
#include "ui/panels.h"

namespace qz::ui {

class SettingsGroup : public StackPanel {
 public:
  SettingsGroup(std::u16string title, std::u16string description);

  void PaintBackground(Renderer& renderer) override;
  void PaintOverlay(Renderer& renderer) override;

  void SetDescription(std::u16string value);
  // Shows each label exactly when its text is not empty, names the group
  // after its title (else its description) and measures again.
  void Refresh();

  std::shared_ptr<Label> titleLabel;
  std::shared_ptr<Label> descriptionLabel;
};

}  // namespace qz::ui
