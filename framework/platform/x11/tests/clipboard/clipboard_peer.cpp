// Another program of ours on the same X server, for the clipboard tests.
//
//   qz_clipboard_peer own    reads offers from standard input (a count line,
//                            then per offer a target line, a size line and
//                            the bytes), owns the clipboard with them, prints
//                            "owned" (or "failed"), and serves until its
//                            standard input ends; then it exits, handing the
//                            clipboard to a running manager.
//   qz_clipboard_peer text   prints the clipboard's text ("none" without).
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "foundation/utf.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_clipboard.h"

namespace {

int Own(qz::platform::ClipboardService& clipboard) {
  std::size_t count = 0;
  std::cin >> count;
  std::vector<qz::platform::ClipboardOffer> offers;
  for (std::size_t i = 0; i < count; ++i) {
    qz::platform::ClipboardOffer offer;
    std::size_t size = 0;
    std::cin >> offer.target >> size;
    std::cin.get();  // the line feed after the size
    offer.bytes.resize(size);
    std::cin.read(reinterpret_cast<char*>(offer.bytes.data()), static_cast<std::streamsize>(size));
    offers.push_back(std::move(offer));
  }
  const bool owned = clipboard.Write(std::move(offers));
  std::cout << (owned ? "owned" : "failed") << std::endl;
  char rest[256];
  while (std::cin.read(rest, sizeof rest) || std::cin.gcount() > 0) {
  }
  return owned ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  qz::platform::InitializeXThreads();
  std::shared_ptr<qz::platform::ClipboardService> clipboard = qz::platform::OpenX11Clipboard();
  if (!clipboard) return 3;
  if (std::strcmp(argv[1], "own") == 0) {
    const int status = Own(*clipboard);
    clipboard.reset();  // hands off to a manager before the exit
    return status;
  }
  if (std::strcmp(argv[1], "text") == 0) {
    const std::optional<std::u16string> text = qz::platform::ReadClipboardText(*clipboard);
    std::cout << (text ? qz::WideToUtf8(*text) : std::string("none"));
    return 0;
  }
  return 2;
}
