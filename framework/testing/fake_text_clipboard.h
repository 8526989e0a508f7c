#pragma once
// A clipboard for tests: keeps its text in memory, can be told to refuse
// writes, and counts what it was asked. Installed for the life of the object
// on the current thread (the previous clipboard comes back afterwards).
#include <optional>
#include <string>
#include <string_view>

#include "ui/clipboard.h"

namespace qz::ui::test {

class FakeClipboard : public TextClipboard {
 public:
  FakeClipboard() : previous_(SetTextClipboard(this)) {}
  ~FakeClipboard() override { SetTextClipboard(previous_); }
  FakeClipboard(const FakeClipboard&) = delete;
  FakeClipboard& operator=(const FakeClipboard&) = delete;

  std::optional<std::u16string> ReadText() override {
    ++reads;
    return text;
  }
  bool WriteText(std::u16string_view written) override {
    ++writes;
    if (refuseWrites) return false;
    text = std::u16string(written);
    return true;
  }

  std::optional<std::u16string> text;  // none: the clipboard holds no text
  bool refuseWrites = false;
  int reads = 0;
  int writes = 0;

 private:
  TextClipboard* previous_;
};

}  // namespace qz::ui::test
