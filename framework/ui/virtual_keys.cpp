// The classification of the framework's key numbers.
#include "ui/virtual_keys.h"

namespace qz::ui {

bool IsModifierKey(std::int32_t virtualKey) {
  switch (virtualKey) {
    case kVkShift:
    case kVkControl:
    case kVkMenu:
    case kVkLWin:
    case kVkRWin:
    case kVkLShift:
    case kVkRShift:
    case kVkLControl:
    case kVkRControl:
      return true;
    default:
      return false;
  }
}

bool IsNavigationKey(std::int32_t virtualKey) {
  return virtualKey == kVkTab || (virtualKey >= kVkPrior && virtualKey <= kVkDown) || virtualKey == kVkF6;
}

}  // namespace qz::ui
