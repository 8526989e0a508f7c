#include "ui/display_text.h"

#include <memory>
#include <mutex>

namespace qz::ui {
namespace {

std::mutex gHookMutex;
std::shared_ptr<const DisplayTextHook> gHook;

}  // namespace

void SetDisplayTextHook(DisplayTextHook hook) {
  auto installed = hook ? std::make_shared<const DisplayTextHook>(std::move(hook)) : nullptr;
  std::lock_guard lock(gHookMutex);
  gHook = std::move(installed);
}

std::u16string ApplyDisplayTextHook(std::u16string text) {
  std::shared_ptr<const DisplayTextHook> hook;
  {
    std::lock_guard lock(gHookMutex);
    hook = gHook;
  }
  return hook ? (*hook)(std::move(text)) : text;
}

}  // namespace qz::ui
