#pragma once
// The files of one crash: named "<app id in lower case>-crash-<local
// time stamp>.<extension>" in the crash folder, one stem per process so the
// report and its dump always pair, and the report written as UTF-8 with
// CR LF line ends.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace qz::platform {

// "YYYYMMDD-hhmmss" in local time of 100 ns units since 1970 UTC.
[[nodiscard]] std::string FormatFileTimestamp(std::int64_t wallTime100ns);
// The crash folder joined with this process's crash stem and ".<extension>".
[[nodiscard]] std::filesystem::path CrashFilePath(std::string_view extension);
// Creates the parent folders and writes the text with CR LF line ends as
// UTF-8 without a mark; true when every byte was written.
[[nodiscard]] bool WriteCrashReportFile(const std::filesystem::path& path, std::u16string_view text);

}  // namespace qz::platform
