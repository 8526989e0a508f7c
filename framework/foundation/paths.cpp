#include "foundation/paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "foundation/atomic_file.h"
#include "foundation/file_io.h"
#include "foundation/utf.h"

namespace fs = std::filesystem;

namespace qz::platform {

namespace {

// 100 ns units between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochDelta1601 = 116444736000000000LL;

std::int64_t To1601Units(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 10000000LL + t.tv_nsec / 100 + kEpochDelta1601;
}

std::atomic<std::int64_t> g_uniqueNameCounter{0};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

fs::path PathFromWide(std::u16string_view text) { return fs::path(qz::WideToUtf8(text)); }

// Bounds of the small system files read here.
constexpr std::uint64_t kMaxMountInfoBytes = std::uint64_t{16} << 20;
constexpr std::uint64_t kMaxUserDirsBytes = std::uint64_t{256} << 10;

// mountinfo escapes blanks, tabs, newlines and backslashes as \ooo.
std::string UnescapeMountField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        out.push_back(static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0')));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) fields.push_back(line.substr(start, i - start));
  }
  return fields;
}

bool IsNetworkFileSystemType(std::string_view type) {
  static constexpr std::string_view kNetwork[] = {
      "nfs",         "nfs4",          "cifs",           "smb3",         "smbfs",          "ncpfs",
      "afs",         "ceph",          "glusterfs",      "lustre",       "davfs",          "sshfs",
      "fuse.sshfs",  "fuse.rclone",   "fuse.s3fs",      "fuse.gcsfuse", "fuse.glusterfs", "fuse.ceph",
      "fuse.davfs2", "fuse.smbnetfs", "fuse.curlftpfs", "fuse.cephfs",
  };
  for (std::string_view t : kNetwork) {
    if (type == t) return true;
  }
  return false;
}

// True when `mountPoint` is `path` or one of its ancestors, comparing whole
// components.
bool MountCovers(std::string_view mountPoint, std::string_view path) {
  if (mountPoint == "/") return !path.empty() && path.front() == '/';
  if (path.size() < mountPoint.size() || path.compare(0, mountPoint.size(), mountPoint) != 0) return false;
  return path.size() == mountPoint.size() || path[mountPoint.size()] == '/';
}

}  // namespace

bool SameUnchangedFile(const FileIdentity& a, const FileIdentity& b) {
  return a.volumeId == b.volumeId && a.fileSize == b.fileSize && a.fileId == b.fileId && a.lastWrite == b.lastWrite &&
         a.changeStamp == b.changeStamp;
}

std::u16string FileIdHex(const std::array<std::uint8_t, 16>& bytes) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string out;
  out.reserve(32);
  for (std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0F]);
  }
  return out;
}

FileIdentity QueryFileIdentity(const fs::path& path) {
  FileIdentity id;
  if (path.empty()) return id;
  struct stat st {};
  if (::stat(ExtendedLengthPath(path).c_str(), &st) != 0) return id;
  if (S_ISDIR(st.st_mode)) return id;
  const std::uint64_t dev = static_cast<std::uint64_t>(st.st_dev);
  const std::uint64_t ino = static_cast<std::uint64_t>(st.st_ino);
  std::array<std::uint8_t, 16> raw{};
  std::memcpy(raw.data(), &dev, 8);
  std::memcpy(raw.data() + 8, &ino, 8);
  id.volumeId = dev;
  id.fileId = FileIdHex(raw);
  id.lastWrite = To1601Units(st.st_mtim);
  id.changeStamp = To1601Units(st.st_ctim);
  if (st.st_size >= 0) id.fileSize = static_cast<std::int64_t>(st.st_size);
  id.valid = !id.fileId.empty();
  return id;
}

fs::path NormalizedAbsolutePath(const fs::path& path) {
  if (path.empty()) return path;
  if (path.is_absolute()) return path.lexically_normal();
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (ec || absolute.empty()) return path.lexically_normal();
  return absolute.lexically_normal();
}

fs::path ResolveLinkTarget(const fs::path& path) {
  fs::path p = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::error_code ec;
    fs::path link = fs::read_symlink(p, ec);
    if (ec || link.empty()) break;
    p = link.is_absolute() ? link.lexically_normal() : (p.parent_path() / link).lexically_normal();
  }
  return p;
}

fs::path CanonicalPath(const fs::path& path) {
  if (path.empty()) return {};
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  if (!ec && !absolute.empty()) {
    fs::path canonical = fs::weakly_canonical(absolute, ec);
    if (!ec && !canonical.empty()) return canonical.lexically_normal();
  }
  return NormalizedAbsolutePath(path);
}

fs::path ExtendedLengthPath(const fs::path& path) { return NormalizedAbsolutePath(path); }

namespace detail {

bool IsNetworkPathIn(std::string_view mountinfo, const fs::path& absolute) {
  const std::string& target = absolute.native();
  std::size_t bestLength = 0;
  bool found = false;
  bool network = false;
  while (!mountinfo.empty()) {
    const std::size_t eol = mountinfo.find('\n');
    const std::string_view line = mountinfo.substr(0, eol);
    mountinfo = eol == std::string_view::npos ? std::string_view() : mountinfo.substr(eol + 1);
    const std::vector<std::string_view> fields = SplitFields(line);
    // id parent major:minor root mount-point options [optional...] - type source super-options
    if (fields.size() < 7) continue;
    std::size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-") ++dash;
    if (dash + 1 >= fields.size()) continue;
    const std::string mountPoint = UnescapeMountField(fields[4]);
    if (!MountCovers(mountPoint, target)) continue;
    // Later lines mount on top of earlier ones at the same point.
    if (!found || mountPoint.size() >= bestLength) {
      found = true;
      bestLength = mountPoint.size();
      network = IsNetworkFileSystemType(fields[dash + 1]);
    }
  }
  return found && network;
}

}  // namespace detail

bool IsNetworkPath(const fs::path& path) {
  if (path.empty()) return false;
  const fs::path absolute = NormalizedAbsolutePath(path);
  if (!absolute.is_absolute()) return false;
  const Result<std::string> mountinfo = ReadWholeFile("/proc/self/mountinfo", kMaxMountInfoBytes);
  if (!mountinfo) return false;
  return detail::IsNetworkPathIn(*mountinfo, absolute);
}

std::u16string_view TrimWhitespace(std::u16string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

fs::path ResolveUserPath(std::u16string_view text, const fs::path& base) {
  std::u16string_view view = TrimWhitespace(text);
  if (view.size() > 1 && (view.front() == u'"' || view.front() == u'\'') && view.back() == view.front()) {
    view = TrimWhitespace(view.substr(1, view.size() - 2));
  }
  if (view.empty()) return {};
  fs::path result = PathFromWide(view);
  if (result.is_relative() && !base.empty()) result = base / result;
  return result.lexically_normal();
}

fs::path HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home);
  struct passwd pw {};
  struct passwd* found = nullptr;
  std::vector<char> buf(16384);
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir && *found->pw_dir) {
    return fs::path(found->pw_dir);
  }
  return {};
}

fs::path XdgUserFolder(std::string_view key) {
  fs::path config;
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  if (configHome && *configHome && fs::path(configHome).is_absolute()) {
    config = fs::path(configHome) / "user-dirs.dirs";
  } else {
    const fs::path home = HomeFolder();
    if (home.empty()) return {};
    config = home / ".config" / "user-dirs.dirs";
  }
  const Result<std::string> text = ReadWholeFile(config, kMaxUserDirsBytes);
  if (!text) return {};
  std::string_view rest(*text);
  fs::path result;
  while (!rest.empty()) {
    const std::size_t eol = rest.find('\n');
    std::string_view line = rest.substr(0, eol);
    rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0 || line[key.size()] != '=') continue;
    std::string_view value = line.substr(key.size() + 1);
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (value[i] == '\\' && i + 1 < value.size()) ++i;
      unescaped.push_back(value[i]);
    }
    fs::path candidate;
    constexpr std::string_view kHome = "$HOME";
    if (std::string_view(unescaped).substr(0, kHome.size()) == kHome &&
        (unescaped.size() == kHome.size() || unescaped[kHome.size()] == '/')) {
      const fs::path home = HomeFolder();
      if (home.empty()) continue;
      const std::string tail = unescaped.substr(kHome.size());
      candidate = tail.empty() || tail == "/" ? home : home / fs::path(tail).relative_path();
    } else if (!unescaped.empty() && unescaped.front() == '/') {
      candidate = fs::path(unescaped);
    } else {
      continue;
    }
    result = candidate.lexically_normal();  // the last entry wins, as the shell would read it
  }
  return result;
}

fs::path DesktopFolder() {
  fs::path folder = XdgUserFolder("XDG_DESKTOP_DIR");
  if (!folder.empty()) return folder;
  const fs::path home = HomeFolder();
  if (home.empty()) return {};
  return home / "Desktop";
}

fs::path MakeUniqueSiblingPath(const fs::path& sibling, std::u16string_view baseName, std::u16string_view extension) {
  auto makeSafe = [](std::u16string& text) {
    for (char16_t& c : text) {
      if (c < 0x20 || c == u'"' || c == u'*' || c == u'/' || c == u':' || c == u'<' || c == u'>' || c == u'?' ||
          c == u'\\' || c == u'|') {
        c = u'_';
      }
    }
  };
  std::u16string name(baseName);
  makeSafe(name);
  while (!name.empty() && (name.back() == u' ' || name.back() == u'.')) name.pop_back();
  if (name.empty()) name = u"media";
  if (name.size() > 160) {
    // Never split a surrogate pair: half a pair would turn into U+FFFD.
    std::size_t cut = 160;
    if (name[cut - 1] >= 0xD800 && name[cut - 1] <= 0xDBFF) --cut;
    name.resize(cut);
  }
  // The extension is part of the file name and is made safe the same way:
  // a separator in it would lead the name into another folder.
  std::u16string ext(extension);
  makeSafe(ext);
  while (!ext.empty() && (ext.back() == u' ' || ext.back() == u'.')) ext.pop_back();
  if (!ext.empty() && ext.front() != u'.') ext.insert(ext.begin(), u'.');

  const std::int64_t n = g_uniqueNameCounter.fetch_add(1, std::memory_order_relaxed) + 1;
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, n);
  std::string file = qz::WideToUtf8(name);
  file += '-';
  file += ProcessFileToken();
  file += '-';
  file.append(digits, r.ptr);
  file += qz::WideToUtf8(ext);
  return sibling.parent_path() / file;
}

}  // namespace qz::platform
