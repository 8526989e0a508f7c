#include "foundation/recent_log.h"

#include <deque>
#include <mutex>

namespace qz::platform {

namespace {

struct RecentLog {
  std::mutex mutex;
  std::deque<std::u16string> lines;
};

RecentLog& Instance() {
  static RecentLog* log = new RecentLog();  // lives until exit: the crash path may read it late
  return *log;
}

}  // namespace

void AppendRecentLogLine(std::u16string_view line) {
  std::u16string copy(line);  // allocate outside the lock
  RecentLog& log = Instance();
  std::lock_guard<std::mutex> lock(log.mutex);
  log.lines.push_back(std::move(copy));
  while (log.lines.size() > kRecentLogLineCount) log.lines.pop_front();
}

std::vector<std::u16string> RecentLogLines() {
  RecentLog& log = Instance();
  std::lock_guard<std::mutex> lock(log.mutex);
  return std::vector<std::u16string>(log.lines.begin(), log.lines.end());
}

bool TryCopyRecentLogLines(std::vector<std::u16string>* out) {
  if (!out) return false;
  RecentLog& log = Instance();
  std::unique_lock<std::mutex> lock(log.mutex, std::try_to_lock);
  if (!lock.owns_lock()) return false;
  out->assign(log.lines.begin(), log.lines.end());
  return true;
}

}  // namespace qz::platform
