#pragma once
// qz::ui::ComboBox: a drop-down choice: a field showing the selected item
// (or a placeholder) with a chevron, opening its items as a popup menu with
// the current one checked. Keys, type-to-select and Ctrl+wheel change the
// selection without opening the list.
//
// onSelectionChanged runs synchronously with the box kept alive; after it
// the box touches nothing of itself unless it is still attached where it
// was, so the owner may rebuild the form inside it. UI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/element.h"
#include "ui/type_ahead.h"

namespace qz::ui {

class ComboBox : public Element {
 public:
  ComboBox();
  static std::shared_ptr<ComboBox> Create() { return std::make_shared<ComboBox>(); }

  std::function<void(int)> onSelectionChanged;
  // Item texts are shown, measured and offered as they are (no translation).
  bool literalItems = false;

  void SetItems(std::vector<std::u16string> items);
  // Outside 0..count-1 means -1; notify calls onSelectionChanged on a change.
  void SetSelectedIndex(int index, bool notify);
  void SetPlaceholder(std::u16string placeholder);
  int SelectedIndex() const { return selected_; }
  const std::vector<std::u16string>& Items() const { return items_; }
  std::u16string SelectedText() const;
  bool IsListOpen() const { return listOpen_; }
  // Shows the items as a popup menu under the box; false when it cannot
  // (disabled, no window or host, no items).
  bool OpenList(bool openedByPointer);

  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerWheel(const PointerEvent& event) override;
  bool OnKeyDown(const KeyEvent& event) override;
  bool OnChar(const KeyEvent& event) override;
  void OnFocusLost() override;
  int CursorAt(Point point) override;
  Size MinimumSize() const override;
  Size MeasureContent(const SizeConstraints& constraints) override;
  void Paint(Renderer& renderer) override;
  void PaintBackground(Renderer& renderer) override;

 private:
  // Stores a different index, repaints and reports it.
  void Select(int index);
  void ListChosen(int id);

  std::vector<std::u16string> items_;
  std::u16string placeholder_;
  TypeAhead typeAhead_;
  int selected_ = -1;
  double wheelRemainder_ = 0.0;
  bool listOpen_ = false;
};

}  // namespace qz::ui
