#pragma once

// Helpers shared by the foundation tests: environment variables changed for a
// scope, a private temporary folder, and whole-file reads and writes.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace qz::test {

// Sets `name` to `value`, or removes it when `value` is null.
inline void SetEnv(const char* name, const char* value) {
  if (value) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

// Changes an environment variable for the life of the object and puts back
// what was there before (a value, or no variable at all).
class ScopedEnv {
 public:
  // Only remembers the variable, so that later changes are undone.
  explicit ScopedEnv(const char* name) : name_(name) {
    if (const char* old = ::getenv(name)) previous_ = old;
  }
  // Sets the variable to `value`; null removes it.
  ScopedEnv(const char* name, const char* value) : ScopedEnv(name) { SetEnv(name, value); }
  ~ScopedEnv() { SetEnv(name_.c_str(), previous_ ? previous_->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// A fresh folder "<prefix>-XXXXXX" under the test temp folder, removed with
// everything in it when the object goes. path() is empty when the folder
// could not be made; fixtures assert on that in SetUp.
class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix) {
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / prefix).string() + "-XXXXXX";
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A fixture whose tests each get a fresh folder `dir_`, made before SetUp and
// removed after TearDown.
class TempFolderTest : public ::testing::Test {
 protected:
  explicit TempFolderTest(std::string_view prefix) : folder_(prefix), dir_(folder_.path()) {}
  void SetUp() override { ASSERT_FALSE(dir_.empty()) << "no temporary folder"; }

  TempFolder folder_;
  const std::filesystem::path dir_;
};

// The whole file as bytes; empty when it cannot be read.
inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates or truncates the file with `bytes`; true when all of them were
// written and the file closed cleanly.
inline bool WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

// The names of the entries of `dir`, sorted.
inline std::vector<std::string> SortedEntryNames(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// UTF-16 text for test messages: ASCII as it is, every other unit as '?'.
inline std::string NarrowAscii(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

}  // namespace qz::test
