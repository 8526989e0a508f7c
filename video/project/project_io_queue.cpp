#include "project/project_io_queue.h"

#include <pthread.h>

#include <utility>

#include "foundation/utf.h"
#include "project/project_document.h"

namespace fs = std::filesystem;

namespace pn::project {

ProjectIOQueue::ProjectIOQueue() {
  worker_ = std::thread([this] { Run(); });
  // Best effort; the name only helps debuggers and `top -H`.
  pthread_setname_np(worker_.native_handle(), "project-io");
}

ProjectIOQueue::~ProjectIOQueue() { Stop(); }

std::uint64_t ProjectIOQueue::Enqueue(Job job) {
  QZ_ASSERT_THREAD(owner_);
  std::uint64_t id = 0;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (stop_) return 0;
    id = nextId_++;
    job.id = id;
    jobs_.push_back(std::move(job));
    busy_ = true;
  }
  changed_.notify_all();
  return id;
}

std::uint64_t ProjectIOQueue::PostOpen(const fs::path& path, std::uint64_t revision) {
  Job job;
  job.kind = ProjectIOJobKind::Open;
  job.path = path;
  job.revision = revision;
  return Enqueue(std::move(job));
}

std::uint64_t ProjectIOQueue::PostSave(Project snapshot, const fs::path& path, std::uint64_t revision) {
  Job job;
  job.kind = ProjectIOJobKind::Save;
  job.path = path;
  job.revision = revision;
  job.project = std::move(snapshot);
  return Enqueue(std::move(job));
}

std::uint64_t ProjectIOQueue::PostReadRecovery(const fs::path& copyPath, std::uint64_t revision) {
  Job job;
  job.kind = ProjectIOJobKind::ReadRecovery;
  job.path = copyPath;
  job.revision = revision;
  return Enqueue(std::move(job));
}

std::uint64_t ProjectIOQueue::PostWriteRecovery(Project snapshot, const fs::path& folder, std::uint64_t revision,
                                                std::uint64_t keep) {
  Job job;
  job.kind = ProjectIOJobKind::WriteRecovery;
  job.path = folder;
  job.revision = revision;
  job.project = std::move(snapshot);
  job.keep = keep;
  return Enqueue(std::move(job));
}

std::uint64_t ProjectIOQueue::PostScanRecovery(const fs::path& folder, std::uint64_t keep, std::uint64_t revision) {
  Job job;
  job.kind = ProjectIOJobKind::ScanRecovery;
  job.path = folder;
  job.revision = revision;
  job.keep = keep;
  return Enqueue(std::move(job));
}

std::vector<ProjectIOQueue::Completed> ProjectIOQueue::TakeCompleted() {
  QZ_ASSERT_THREAD(owner_);
  std::vector<Completed> taken;
  std::lock_guard<std::mutex> hold(mutex_);
  taken.swap(completed_);
  return taken;
}

void ProjectIOQueue::WaitIdle() {
  QZ_ASSERT_THREAD(owner_);
  std::unique_lock<std::mutex> hold(mutex_);
  changed_.wait(hold, [this] { return !busy_; });
}

void ProjectIOQueue::Stop() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  // Joining from the worker itself would deadlock; no job can reach the
  // queue, so only a misuse gets here, and the thread then ends on its own.
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
  std::deque<Job> jobs;
  std::vector<Completed> completed;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    jobs.swap(jobs_);
    completed.swap(completed_);
  }
}

void ProjectIOQueue::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> hold(mutex_);
      changed_.wait(hold, [this] { return !jobs_.empty() || stop_; });
      if (jobs_.empty()) {
        // Stopped, and every accepted job is done.
        busy_ = false;
        hold.unlock();
        changed_.notify_all();
        return;
      }
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    Completed result = RunJob(job);
    {
      std::lock_guard<std::mutex> hold(mutex_);
      completed_.push_back(std::move(result));
      if (jobs_.empty()) busy_ = false;
    }
    changed_.notify_all();
  }
}

ProjectIOQueue::Completed ProjectIOQueue::RunJob(Job& job) {
  Completed result;
  result.id = job.id;
  result.kind = job.kind;
  result.path = job.path;
  result.revision = job.revision;
  switch (job.kind) {
    case ProjectIOJobKind::Open: {
      // A document opened afresh counts its revisions afresh.
      ForgetProjectSaves(job.path);
      qz::Result<OpenReport> opened = LoadProjectWithBackup(job.path, &result.project);
      if (opened) {
        result.report = std::move(*opened);
      } else {
        result.status = opened.error();
      }
      break;
    }
    case ProjectIOJobKind::Save: {
      Project& snapshot = job.project;
      snapshot.DetachData();
      snapshot.MutableData().path = qz::Utf8ToWide(job.path.native());
      qz::Result<SaveReport> saved = snapshot.Save(job.path);
      if (!saved) {
        result.status = saved.error();
        break;
      }
      result.stamp = saved->written;
      result.warning = std::move(saved->warning);
      // Recovery copies of this revision or older are now superseded by the
      // file, as long as it keeps these bytes.
      NoteProjectSaved(result.stamp, job.revision);
      break;
    }
    case ProjectIOJobKind::ReadRecovery: {
      qz::Result<RecoveryCopyRead> read = ReadRecoveryCopy(job.path, ProjectDocumentReaderInto(&result.project));
      if (read && !read->info.sourcePath.empty()) ForgetProjectSaves(read->info.sourcePath);
      if (read) {
        result.recovery = std::move(read->info);
        result.report = std::move(read->report);
      } else {
        result.status = read.error();
      }
      break;
    }
    case ProjectIOJobKind::WriteRecovery: {
      Project& snapshot = job.project;
      snapshot.DetachData();
      qz::Result<RecoveryCopyInfo> written = snapshot.WriteRecoveryCopy(job.path, job.revision);
      if (!written) {
        result.status = written.error();
        break;
      }
      result.recovery = std::move(*written);
      result.path = result.recovery.path;
      // Pruning reads each copy's metadata only: reading every copy's whole
      // document after each Auto Save would cost far more than the write. A
      // folder that cannot be listed now is pruned by a later write.
      static_cast<void>(ScanRecoveryCopies(job.path, static_cast<std::size_t>(job.keep)));
      break;
    }
    case ProjectIOJobKind::ScanRecovery: {
      // Each copy is read into a scratch project so only copies that open
      // are listed.
      Project scratch;
      qz::Result<std::vector<RecoveryCopyInfo>> listed =
          ScanRecoveryCopies(job.path, static_cast<std::size_t>(job.keep), ProjectDocumentReaderInto(&scratch));
      if (listed) {
        result.recoveries = std::move(*listed);
      } else {
        result.status = listed.error();
      }
      break;
    }
  }
  // The snapshot is released here, on the worker, not with the result.
  job.project = Project();
  return result;
}

}  // namespace pn::project
