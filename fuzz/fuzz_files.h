#pragma once
// What the fuzz targets that open files share: a private folder for the
// files of one run, and whole-file reads and writes that never fail loudly
// (a missing file reads as empty).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace qz::fuzz {

// A folder of its own under $TMPDIR (scripts/test gives each run its own),
// made on first use; `prefix` names the target.
inline std::filesystem::path MakePrivateFolder(std::string_view prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + std::string(prefix) + "-XXXXXX";
  const char* made = ::mkdtemp(pattern.data());
  if (!made) std::abort();
  return std::filesystem::path(made);
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace qz::fuzz
