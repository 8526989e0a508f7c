#pragma once
// The last 48 log lines, kept in memory for crash and diagnostics reports.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qz::platform {

inline constexpr std::size_t kRecentLogLineCount = 48;

// Appends a copy of the line; the oldest lines beyond 48 are dropped. Any
// thread; takes a short lock.
void AppendRecentLogLine(std::u16string_view line);

// The held lines, oldest first. Any thread; waits for the lock.
std::vector<std::u16string> RecentLogLines();

// The same without waiting: false (and `out` untouched) when another thread
// holds the lock, as the crash path must never block on it.
bool TryCopyRecentLogLines(std::vector<std::u16string>* out);

}  // namespace qz::platform
