#include "project/project_paths.h"

#include <sys/stat.h>

#include <system_error>
#include <vector>

#include "foundation/utf.h"

namespace pn::project {
namespace {

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// "C:" and anything starting with it.
bool StartsWithDrive(std::u16string_view text) { return text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == u':'; }

// Length of the root name at the start of `text`: a drive designator, or two
// separators followed by a name ("\\?", "\\.", "\\server"); 0 for none.
std::size_t RootNameLength(std::u16string_view text) {
  if (StartsWithDrive(text)) return 2;
  if (text.size() >= 3 && IsSeparator(text[0]) && IsSeparator(text[1]) && !IsSeparator(text[2])) {
    std::size_t end = 3;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    return end;
  }
  return 0;
}

struct ParsedPath {
  std::u16string_view rootName;
  bool rootDirectory = false;
  // Relative elements; a trailing separator gives a last empty element.
  std::vector<std::u16string_view> elements;
};

ParsedPath Parse(std::u16string_view text) {
  ParsedPath parsed;
  const std::size_t rootName = RootNameLength(text);
  parsed.rootName = text.substr(0, rootName);
  std::size_t i = rootName;
  while (i < text.size() && IsSeparator(text[i])) {
    parsed.rootDirectory = true;
    ++i;
  }
  while (i < text.size()) {
    std::size_t end = i;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    parsed.elements.push_back(text.substr(i, end - i));
    i = end;
    if (i == text.size()) break;
    while (i < text.size() && IsSeparator(text[i])) ++i;
    if (i == text.size()) parsed.elements.push_back({});
  }
  return parsed;
}

// Absolute as this system reads it: a root directory, with or without a root
// name ("/a", "C:\\a"). "C:a" is relative to a drive's current folder.
bool IsAbsolute(const ParsedPath& p) { return p.rootDirectory; }

// The text of the folder that holds the last element; the whole text when it
// has no relative part (as a root alone).
std::u16string_view ParentText(std::u16string_view text) {
  std::size_t rootEnd = RootNameLength(text);
  while (rootEnd < text.size() && IsSeparator(text[rootEnd])) ++rootEnd;
  if (rootEnd >= text.size()) return text;
  std::size_t lastSeparator = std::u16string_view::npos;
  for (std::size_t i = text.size(); i > rootEnd; --i) {
    if (IsSeparator(text[i - 1])) {
      lastSeparator = i - 1;
      break;
    }
  }
  if (lastSeparator == std::u16string_view::npos) return text.substr(0, rootEnd);
  std::size_t end = lastSeparator;
  while (end > rootEnd && IsSeparator(text[end - 1])) --end;
  return text.substr(0, end);
}

constexpr std::u16string_view kLongPathPrefix = u"\\\\?\\";

bool HasPrefixedDrive(std::u16string_view text) {
  return text.size() > 5 && text.starts_with(kLongPathPrefix) && StartsWithDrive(text.substr(kLongPathPrefix.size()));
}

}  // namespace

std::u16string LexicallyRelative(std::u16string_view path, std::u16string_view base) {
  if (HasPrefixedDrive(path) && HasPrefixedDrive(base)) {
    path.remove_prefix(kLongPathPrefix.size());
    base.remove_prefix(kLongPathPrefix.size());
  }
  const ParsedPath p = Parse(path);
  const ParsedPath b = Parse(base);
  if (p.rootName != b.rootName || IsAbsolute(p) != IsAbsolute(b)) return {};
  for (const ParsedPath* parsed : {&p, &b}) {
    for (std::u16string_view element : parsed->elements) {
      if (RootNameLength(element) != 0) return {};
    }
  }
  std::size_t common = 0;
  while (common < p.elements.size() && common < b.elements.size() && p.elements[common] == b.elements[common]) ++common;
  if (common == p.elements.size() && common == b.elements.size()) return u".";
  long long climbs = 0;
  for (std::size_t i = common; i < b.elements.size(); ++i) {
    const std::u16string_view element = b.elements[i];
    if (element.empty() || element == u".") continue;
    climbs += element == u".." ? -1 : 1;
  }
  if (climbs < 0) return {};
  if (climbs == 0 && (common == p.elements.size() || p.elements[common].empty())) return u".";
  std::u16string result;
  for (long long i = 0; i < climbs; ++i) {
    if (!result.empty()) result.push_back(u'/');
    result.append(u"..");
  }
  for (std::size_t i = common; i < p.elements.size(); ++i) {
    if (!result.empty()) result.push_back(u'/');
    result.append(p.elements[i]);
  }
  return result;
}

std::u16string RelativeMediaPath(std::u16string_view mediaPath, std::u16string_view projectFilePath) {
  if (mediaPath.empty() || projectFilePath.empty()) return {};
  const std::u16string_view folder = ParentText(projectFilePath);
  if (folder.empty()) return {};
  std::u16string relative = LexicallyRelative(mediaPath, folder);
  if (relative.empty() || relative == u".") return {};
  const ParsedPath parsed = Parse(relative);
  if (!parsed.rootName.empty() || parsed.rootDirectory) return {};
  int climbs = 0;
  for (std::u16string_view element : parsed.elements) {
    if (element == u".." && ++climbs > 4) return {};
  }
  return relative;
}

std::u16string_view StoredFileName(std::u16string_view storedPath) {
  const ParsedPath parsed = Parse(storedPath);
  if (parsed.elements.empty()) return {};
  const std::u16string_view last = parsed.elements.back();
  if (last == u"." || last == u"..") return {};
  return last;
}

std::filesystem::path StoredAbsolutePath(std::u16string_view storedPath) {
  if (storedPath.empty() || storedPath.front() != u'/') return {};
  return std::filesystem::path(qz::WideToUtf8(storedPath));
}

std::filesystem::path JoinStoredRelativePath(const std::filesystem::path& folder, std::u16string_view relativePath) {
  if (!folder.is_absolute() || relativePath.empty()) return {};
  if (IsSeparator(relativePath.front()) || StartsWithDrive(relativePath)) return {};
  std::u16string generic(relativePath);
  for (char16_t& c : generic) {
    if (c == u'\\') c = u'/';
  }
  return folder / std::filesystem::path(qz::WideToUtf8(generic));
}

bool ResolveExistingFile(const std::filesystem::path& path, std::filesystem::path* out) {
  if (!out || path.empty() || !path.is_absolute()) return false;
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::is_regular_file(status)) return false;
  *out = path.lexically_normal();
  return true;
}

bool ReadMediaFileFacts(const std::filesystem::path& path, MediaFileFacts* out) {
  if (!out || path.empty()) return false;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out->identityHigh = static_cast<std::uint64_t>(st.st_dev);
  out->identityLow = static_cast<std::uint64_t>(st.st_ino);
  out->size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  return true;
}

}  // namespace pn::project
