#pragma once
// The display-text hook: one function, installed by the program, that may
// rewrite every text the framework shows outside the element tree (message
// boxes, system reasons). Without one the texts are shown as they are.
#include <functional>
#include <string>

namespace qz::ui {

using DisplayTextHook = std::function<std::u16string(std::u16string)>;

// Installs the hook; an empty one removes it. Any thread.
void SetDisplayTextHook(DisplayTextHook hook);
// The text after the hook rewrote it, or unchanged without a hook. Any
// thread.
[[nodiscard]] std::u16string ApplyDisplayTextHook(std::u16string text);

}  // namespace qz::ui
