#pragma once
// Paths a project document stores for its media, and how they are turned
// back into files on this system.
//
// A document may come from another system: its paths may use '\' as well as
// '/' and may start with a drive letter ("C:\Media\a.mov") or the long-path
// prefix "\\?\". The lexical rules below accept both separators and those
// roots, so relative forms are computed the same way whatever made the
// document. Finding files is POSIX: only an absolute POSIX path names a file
// directly, and a relative path is only ever taken against the project
// file's own folder, never against the process's working folder. Paths are
// compared exactly (Linux file names are case-sensitive).
//
// The lexical functions are pure (any thread); the ones that look at the
// file system say so.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace pn::project {

// The path from `base` to `path`, worked out from the text alone: both '\'
// and '/' separate elements; a drive designator ("C:") and a leading pair of
// separators with a name ("\\?", "\\.", "\\server") are root names. When both
// texts start with "\\?\" and a drive designator, the prefix is dropped from
// both first. Empty when the root names differ, when one is absolute (has a
// root directory, as this system reads it) and the other is not, when an
// element in the middle is a root name, or when the base climbs out of what
// they share. "." when both name the same place. The result's elements are
// joined with '/'.
std::u16string LexicallyRelative(std::u16string_view path, std::u16string_view base);

// The form of `mediaPath` stored beside it as "relativePath": its path from
// the folder of `projectFilePath` (LexicallyRelative). Empty, meaning "store
// none", when either path is empty, the project file has no folder, the
// result is empty, rooted or ".", or it climbs more than four folders ("..")
// above the project folder.
std::u16string RelativeMediaPath(std::u16string_view mediaPath, std::u16string_view projectFilePath);

// The last element of a stored path (either separator; a root alone has
// none). Empty for "." and ".." too, so a stored name can never climb.
std::u16string_view StoredFileName(std::u16string_view storedPath);

// A stored path as a file on this system: the POSIX path when the text is
// absolute ('/' first), else empty. A relative or drive-letter path is not a
// file here until it is joined to a folder (JoinStoredRelativePath).
std::filesystem::path StoredAbsolutePath(std::u16string_view storedPath);

// `folder` (absolute) joined with a stored relative path whose '\'
// separators are read as '/'. Empty when the folder is not absolute or the
// stored path is empty or rooted (a leading separator or a drive letter).
// ".." elements are kept: a relative form may lead above the folder.
std::filesystem::path JoinStoredRelativePath(const std::filesystem::path& folder, std::u16string_view relativePath);

// Touches the file system. True, with the lexically normal form stored in
// `*out`, when `out` is given and `path` is absolute and names an existing
// regular file (symbolic links followed) whose status reads without error.
// A relative path is refused rather than looked up in the working folder.
[[nodiscard]] bool ResolveExistingFile(const std::filesystem::path& path, std::filesystem::path* out);

// What a media item records of its file: the identity halves are the file
// system's device (high) and inode (low) numbers, so a file keeps its
// identity when it is renamed or moved within one file system.
struct MediaFileFacts {
  std::uint64_t identityHigh = 0;
  std::uint64_t identityLow = 0;
  std::uint64_t size = 0;
};

// Touches the file system. The facts of the file at `path` (symbolic links
// followed); false for anything but a readable regular file.
[[nodiscard]] bool ReadMediaFileFacts(const std::filesystem::path& path, MediaFileFacts* out);

}  // namespace pn::project
