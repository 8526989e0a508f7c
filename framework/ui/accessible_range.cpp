#include "ui/accessible_range.h"

#include "ui/focus.h"

namespace qz::ui {

bool IsAccessiblyActionable(const Element& element) {
  if (!element.IsVisibleInTree() || !element.IsEnabledInTree()) return false;
  Element* root = const_cast<Element&>(element).Root();
  const Element* scope = LastModalScope(root);
  if (!scope) return true;
  for (const Element* e = &element; e; e = e->parent) {
    if (e == scope) return true;
  }
  return false;
}

}  // namespace qz::ui
