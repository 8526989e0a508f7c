#include "platform/system/clipboard_files.h"

namespace qz::platform {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

// Takes the next line off `text`, without its LF or CR LF.
std::string_view NextLine(std::string_view& text) {
  const auto end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

void ParseLines(std::string_view text, std::size_t maxFiles, ClipboardFileList& list) {
  while (!text.empty()) {
    const std::string_view line = NextLine(text);
    if (line.empty() || line.front() == '#') continue;
    std::filesystem::path path = PathFromFileUri(line);
    if (path.empty()) continue;
    if (list.paths.size() == maxFiles) {
      list.tooMany = true;
      return;
    }
    list.paths.push_back(std::move(path));
  }
}

}  // namespace

std::filesystem::path PathFromFileUri(std::string_view uri) {
  if (!StartsWithNoCase(uri, "file://")) return {};
  std::string_view rest = uri.substr(7);
  if (StartsWithNoCase(rest, "localhost/")) rest.remove_prefix(9);
  if (!StartsWith(rest, "/")) return {};  // another host, or no path
  std::string path;
  path.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '?' || c == '#') break;  // a query or fragment is no part of a file's path
    if (c == '%') {
      const int high = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
      const int low = high >= 0 ? HexValue(rest[i + 2]) : -1;
      if (low < 0) return {};
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    if (c == '\0') return {};
    path += c;
  }
  return path;
}

std::string FileUriFromPath(const std::filesystem::path& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char c : path.native()) {
    const auto b = static_cast<unsigned char>(c);
    const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' ||
                       b == '.' || b == '_' || b == '~' || b == '/';
    if (plain) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[b >> 4];
      uri += kHex[b & 15];
    }
  }
  return uri;
}

ClipboardFileList ParseUriList(std::string_view text, std::size_t maxFiles) {
  ClipboardFileList list;
  ParseLines(text, maxFiles, list);
  return list;
}

ClipboardFileList ParseGnomeCopiedFiles(std::string_view text, std::size_t maxFiles) {
  ClipboardFileList list;
  const std::string_view action = NextLine(text);
  if (action != "copy" && action != "cut") return list;
  list.cut = action == "cut";
  ParseLines(text, maxFiles, list);
  return list;
}

std::string UriListText(std::span<const std::filesystem::path> paths) {
  std::string text;
  for (const auto& path : paths) text += FileUriFromPath(path) + "\r\n";
  return text;
}

std::string GnomeCopiedFilesText(std::span<const std::filesystem::path> paths) {
  std::string text = "copy";
  for (const auto& path : paths) text += "\n" + FileUriFromPath(path);
  return text;
}

}  // namespace qz::platform
