#include "foundation/log_writer.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <utility>

#include "foundation/recent_log.h"
#include "foundation/utf.h"

namespace fs = std::filesystem;

namespace qz::platform {

namespace {

std::uint64_t MonotonicMilliseconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) / 1000000u;
}

void WriteBatch(const fs::path& path, const std::deque<std::u16string>& lines) {
  std::FILE* file = std::fopen(path.c_str(), "ae");
  if (!file) return;  // the logger cannot log its own failure; the next batch tries again
  std::string text;
  for (const std::u16string& line : lines) {
    char stamp[24];
    const auto r = std::to_chars(stamp, stamp + sizeof stamp, MonotonicMilliseconds());
    text.assign(1, '[');
    text.append(stamp, r.ptr);
    text += "] ";
    text += qz::WideToUtf8(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), file);
  }
  std::fclose(file);
}

}  // namespace

LogWriter::LogWriter() {
  thread_ = std::thread([this] { Run(); });
}

LogWriter::~LogWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  work_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void LogWriter::SetPath(fs::path path) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    path_ = std::move(path);
  }
  work_.notify_all();
}

void LogWriter::Append(std::u16string line) {
  AppendRecentLogLine(line);  // never while holding our own lock
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_) return;
    // Without a file nothing drains the queue: keep only the newest lines.
    if (path_.empty() && queue_.size() >= kMaxPendingWithoutPath) queue_.pop_front();
    queue_.push_back(std::move(line));
  }
  work_.notify_one();
}

void LogWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stop_ || (!path_.empty() && !queue_.empty()); });
    if (path_.empty()) return;  // stopping without a file: queued lines are lost
    const fs::path path = path_;
    std::deque<std::u16string> batch;
    batch.swap(queue_);
    lock.unlock();
    if (!batch.empty()) WriteBatch(path, batch);
    lock.lock();
    if (stop_ && queue_.empty()) return;
  }
}

StateFileWriter::StateFileWriter()
    : StateFileWriter([](const fs::path& path, const Json& document) { return Json::WriteFile(path, document, 2); }) {}

StateFileWriter::StateFileWriter(WriteFn write) : write_(std::move(write)) {
  thread_ = std::thread([this] { Run(); });
}

StateFileWriter::~StateFileWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  work_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool StateFileWriter::Enqueue(fs::path path, Json document) {
  if (path.empty()) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_) return false;
    bool replaced = false;
    for (Job& job : queue_) {
      if (job.path == path) {  // component-wise, case-sensitive
        job.document = std::move(document);
        replaced = true;
        break;
      }
    }
    if (!replaced) {
      if (queue_.size() >= kMaxQueuedJobs) return false;
      queue_.push_back(Job{std::move(path), std::move(document)});
    }
  }
  work_.notify_one();
  return true;
}

void StateFileWriter::WaitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

std::vector<StateFileResult> StateFileWriter::TakeResults() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<StateFileResult> taken = std::move(results_);
  results_.clear();
  return taken;
}

void StateFileWriter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stop set and nothing left
    Job job = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    Status status = Error{ErrorCode::InvalidArgument, "No state file writer.", 0};
    try {
      if (write_) status = write_(job.path, job.document);
    } catch (...) {
      status = Error{ErrorCode::Io, "The file could not be written.", 0};  // fails its job, not the thread
    }
    job.document = Json();  // free the document outside the lock
    lock.lock();
    results_.push_back(StateFileResult{std::move(job.path), std::move(status)});
    busy_ = false;
    idle_.notify_all();
    if (stop_ && queue_.empty()) return;
  }
}

}  // namespace qz::platform
