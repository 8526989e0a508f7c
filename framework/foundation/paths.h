#pragma once
// Small path services shared by the framework's file code and the programs:
// normalised absolute paths, network-mount detection, turning typed or pasted
// text into a path, the desktop folder, collision-free sibling names and the
// file identity that tells whether a file on disk is still the same file.
//
// Paths are UTF-8 POSIX paths; wide texts are UTF-16. Nothing here throws.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace qz::platform {

// Who a file is and how it looked when it was queried. A default identity has
// every number 0, an empty id and `valid` false.
struct FileIdentity {
  std::uint64_t volumeId = 0;    // st_dev of the holding file system
  std::int64_t fileSize = 0;     // bytes; 0 when unreadable
  std::u16string fileId;         // 32 lower-case hex digits; empty when unreadable
  std::int64_t lastWrite = 0;    // modification time, 100 ns units since 1601
  std::int64_t changeStamp = 0;  // status change time, 100 ns units since 1601
  bool valid = false;
};

// True when both identities denote the same unchanged file: equal volume,
// size, id, write time and change time.
bool SameUnchangedFile(const FileIdentity& a, const FileIdentity& b);

// The identity of the file at `path` (symbolic links followed). A folder, a
// missing file or an empty path gives the default (invalid) identity.
FileIdentity QueryFileIdentity(const std::filesystem::path& path);

// 16 bytes as 32 lower-case hex digits, in memory order, high nibble first.
std::u16string FileIdHex(const std::array<std::uint8_t, 16>& bytes);

// Empty stays empty; an absolute path is lexically normalised; a relative one
// is first made absolute against the current folder (the path itself is used
// when that fails). No failure.
std::filesystem::path NormalizedAbsolutePath(const std::filesystem::path& path);

// Follows a chain of symbolic links at the last element (dangling ones
// included, at most 40 links), so that a file replaced through a link is
// written where the link points and the link stays a link. Relative links
// are joined to the link's folder and normalised lexically. No failure: the
// path itself when it is no link or cannot be read.
std::filesystem::path ResolveLinkTarget(const std::filesystem::path& path);

// The path in the form every same-file check compares: made absolute (not
// normalised first, so ".." after a linked folder is resolved where the
// system resolves it), the existing part resolved through symbolic links and
// "..", the rest normalised lexically; `NormalizedAbsolutePath` when that
// fails. Byte-exact (the file system is case-sensitive). Empty stays empty.
std::filesystem::path CanonicalPath(const std::filesystem::path& path);

// The form handed to the system's file calls. On this platform there is no
// long-path prefix, so it is `NormalizedAbsolutePath`.
std::filesystem::path ExtendedLengthPath(const std::filesystem::path& path);

// True when the path lies on a network file system (NFS, SMB/CIFS, SSHFS and
// other network FUSE mounts), judged by the longest mount point that is a
// prefix of its normalised absolute form. Reads /proc/self/mountinfo.
bool IsNetworkPath(const std::filesystem::path& path);

// Drops leading and trailing space, tab, CR and LF.
std::u16string_view TrimWhitespace(std::u16string_view text);

// A path typed or pasted by a user: trimmed, one pair of matching quotes
// (double or single) removed, joined to `base` when relative and `base` is not
// empty, lexically normalised. Blank text gives an empty path. No "~"
// expansion; backslashes are ordinary characters.
std::filesystem::path ResolveUserPath(std::u16string_view text, const std::filesystem::path& base);

// The user's desktop folder: XDG_DESKTOP_DIR of user-dirs.dirs, else
// ~/Desktop; empty when the home folder is unknown.
std::filesystem::path DesktopFolder();

// A fresh name in the folder of `sibling`: the base name made safe for every
// common file system (control characters and " * / : < > ? \ | become '_',
// trailing spaces and dots dropped, "media" when nothing is left, at most 160
// UTF-16 units) + "-" + process file token + "-" + a process-wide counter
// (1 for the first call) + the extension, made safe the same way (no length
// cut; empty when nothing is left; a '.' added in front when missing).
// Unique within and across processes; the folder is not inspected.
std::filesystem::path MakeUniqueSiblingPath(const std::filesystem::path& sibling, std::u16string_view baseName,
                                            std::u16string_view extension);

// The user's home folder ($HOME, else the password database); empty when
// unknown.
std::filesystem::path HomeFolder();

// One XDG user folder ("XDG_VIDEOS_DIR", "XDG_DESKTOP_DIR", ...) from
// $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config/user-dirs.dirs) with
// $HOME expanded; empty when the file or the entry is absent or malformed.
std::filesystem::path XdgUserFolder(std::string_view key);

namespace detail {
// `IsNetworkPath` on a given mountinfo text and an absolute, normalised path.
bool IsNetworkPathIn(std::string_view mountinfo, const std::filesystem::path& absolute);
}  // namespace detail

}  // namespace qz::platform
