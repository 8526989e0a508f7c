#pragma once
// Two worker threads that keep slow file writes away from the UI thread:
// the log writer appends time-stamped lines to the application's log file,
// the state file writer saves JSON documents one after another.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/json.h"
#include "foundation/result.h"

namespace qz::platform {

// Appends lines to the log file as "[<monotonic ms>] <text>\n" in UTF-8, the
// time read when the line is written. The file is opened per batch, so it is
// open only while lines are written. Lines appended before `SetPath` wait
// (at most `kMaxPendingWithoutPath`, oldest dropped first). A file that cannot
// be opened loses its batch silently. Any thread may call SetPath and Append.
class LogWriter {
 public:
  static constexpr std::size_t kMaxPendingWithoutPath = 4096;

  // Starts the writer thread (std::system_error when it cannot start).
  LogWriter();
  // Writes what is queued (when a path is set), then joins the thread.
  ~LogWriter();
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  void SetPath(std::filesystem::path path);
  // Also hands the line to the recent-line list of crash reports, first.
  void Append(std::u16string line);

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable work_;
  std::deque<std::u16string> queue_;
  std::filesystem::path path_;
  bool stop_ = false;
  std::thread thread_;
};

struct StateFileResult {
  std::filesystem::path path;
  Status status;  // the writer's, or Io when it threw
};

// Writes JSON documents (indent 2) with `Json::WriteFile`, in order. A
// document for a path that is still waiting replaces the waiting one in
// place. Results are collected with `TakeResults`. Any thread may call the
// members.
class StateFileWriter {
 public:
  static constexpr std::size_t kMaxQueuedJobs = 256;
  // Writes one document; runs on the writer thread.
  using WriteFn = std::function<Status(const std::filesystem::path&, const Json&)>;

  // Writes with `Json::WriteFile` (indent 2).
  StateFileWriter();
  // Writes with `write` instead (tests hold the thread busy with it).
  explicit StateFileWriter(WriteFn write);
  // Writes every queued job, then joins the thread.
  ~StateFileWriter();
  StateFileWriter(const StateFileWriter&) = delete;
  StateFileWriter& operator=(const StateFileWriter&) = delete;

  // False (document discarded) for an empty path, after shutdown began, or
  // when 256 other paths are waiting.
  [[nodiscard]] bool Enqueue(std::filesystem::path path, Json document);
  // Returns when nothing is queued and nothing is being written.
  void WaitIdle();
  // The results since the last call, in completion order.
  std::vector<StateFileResult> TakeResults();

 private:
  struct Job {
    std::filesystem::path path;
    Json document;
  };
  void Run();

  WriteFn write_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable idle_;
  std::deque<Job> queue_;
  std::vector<StateFileResult> results_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace qz::platform
