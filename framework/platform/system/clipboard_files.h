#pragma once
// The file lists of the desktop's clipboard and drags: `text/uri-list`
// (RFC 2483: one URI a line, CR LF, '#' comments) and
// `x-special/gnome-copied-files` (what GNOME-family file managers copy: "copy"
// or "cut" on the first line, then one URI a line). Only local file URIs
// become paths ("file:///p", "file://localhost/p"); other URIs are skipped.
// The text is other programs' data: a URI whose decoded path holds a NUL or
// is not absolute is skipped too.
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qz::platform {

struct ClipboardFileList {
  std::vector<std::filesystem::path> paths;  // at most maxFiles of them
  bool tooMany = false;                      // more than maxFiles local files were listed
  bool cut = false;                          // gnome-copied-files said "cut"
};

[[nodiscard]] ClipboardFileList ParseUriList(std::string_view text, std::size_t maxFiles);
[[nodiscard]] ClipboardFileList ParseGnomeCopiedFiles(std::string_view text, std::size_t maxFiles);

// The local path of one file URI; empty when the URI is not a local file URI.
[[nodiscard]] std::filesystem::path PathFromFileUri(std::string_view uri);
// "file://" and the absolute path, every byte but unreserved ones and '/'
// percent-encoded.
[[nodiscard]] std::string FileUriFromPath(const std::filesystem::path& path);

// The two clipboard forms of a file list (one URI a line; "copy" first for
// the GNOME form).
[[nodiscard]] std::string UriListText(std::span<const std::filesystem::path> paths);
[[nodiscard]] std::string GnomeCopiedFilesText(std::span<const std::filesystem::path> paths);

}  // namespace qz::platform
