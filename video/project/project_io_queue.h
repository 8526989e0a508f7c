#pragma once
// pn::project::ProjectIOQueue: one worker thread that does project file work
// off the UI thread, one job at a time in posting order: opening and saving
// project files, reading, writing and listing recovery copies. The
// application keeps two: the project queue (open, save) and the Auto Save
// queue (recovery copies).
//
// Threads: every member but the worker's own loop is called from the owner's
// (UI) thread and only ever waits for the queue's mutex, which no job holds
// while it runs; WaitIdle is the one call that waits for jobs (at shutdown).
// A job carries a copy-on-write snapshot of the project; jobs that change
// their snapshot (Save, WriteRecovery) detach it first, so the UI thread
// keeps editing its own handle meanwhile. Results come back through
// TakeCompleted, which the UI thread drains once per frame. Job failures are
// reported in the results, never thrown.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/check.h"
#include "foundation/result.h"
#include "project/project.h"
#include "project/project_backups.h"
#include "project/project_save_lock.h"
#include "project/recovery_copies.h"

namespace pn::project {

enum class ProjectIOJobKind : std::int32_t {
  Open = 0,
  Save = 1,
  ReadRecovery = 2,
  WriteRecovery = 3,
  ScanRecovery = 4,
};

class ProjectIOQueue {
 public:
  struct Job {
    std::uint64_t id = 0;  // given by the queue when the job is accepted
    ProjectIOJobKind kind = ProjectIOJobKind::Open;
    // The project file (Open, Save), the recovery copy (ReadRecovery) or the
    // recovery folder (WriteRecovery, ScanRecovery).
    std::filesystem::path path;
    std::uint64_t revision = 0;  // the caller's document revision, echoed back
    Project project;             // the snapshot (Save, WriteRecovery)
    std::uint64_t keep = 0;      // recovery copies the folder keeps (WriteRecovery, ScanRecovery)
  };

  struct Completed {
    std::uint64_t id = 0;
    ProjectIOJobKind kind = ProjectIOJobKind::Open;
    std::filesystem::path path;  // the job's; for WriteRecovery, after success, the copy written
    std::uint64_t revision = 0;
    qz::Status status;                         // Ok, or why the job failed (code and sentence)
    Project project;                           // Open, ReadRecovery: the project read
    DiskStamp stamp;                           // Save, after success: the stamp of the file written
    OpenReport report;                         // Open; ReadRecovery: the editor stamp and the copy's path
    RecoveryCopyInfo recovery;                 // ReadRecovery: the copy read; WriteRecovery: the copy written
    std::vector<RecoveryCopyInfo> recoveries;  // ScanRecovery: the copies the folder keeps, newest first
    std::string warning;                       // Save: the ".bak" copy could not be made
  };

  // Starts the worker thread; a thread that cannot be started throws
  // std::system_error (the program cannot run without it).
  ProjectIOQueue();
  // Stop: queued jobs are finished first.
  ~ProjectIOQueue();
  ProjectIOQueue(const ProjectIOQueue&) = delete;
  ProjectIOQueue& operator=(const ProjectIOQueue&) = delete;

  // Accepts the job and returns its id (1, 2, ... in posting order, never
  // reused); 0, and the job dropped, once the queue has been stopped.
  std::uint64_t Enqueue(Job job);
  std::uint64_t PostOpen(const std::filesystem::path& path, std::uint64_t revision);
  std::uint64_t PostSave(Project snapshot, const std::filesystem::path& path, std::uint64_t revision);
  std::uint64_t PostReadRecovery(const std::filesystem::path& copyPath, std::uint64_t revision);
  // After a successful write the folder is pruned to `keep` copies.
  std::uint64_t PostWriteRecovery(Project snapshot, const std::filesystem::path& folder, std::uint64_t revision,
                                  std::uint64_t keep);
  std::uint64_t PostScanRecovery(const std::filesystem::path& folder, std::uint64_t keep, std::uint64_t revision);

  // The results finished since the last call, in completion order.
  std::vector<Completed> TakeCompleted();
  // Returns once no job is queued or running (at once on an idle queue).
  void WaitIdle();
  // Refuses further jobs, lets the worker finish the queued ones and joins
  // it; results not yet taken are dropped. Safe to call twice.
  void Stop();

 private:
  void Run();
  Completed RunJob(Job& job);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  std::vector<Completed> completed_;
  bool busy_ = false;         // from a job's acceptance until the worker finds the queue empty
  qz::ThreadAffinity owner_;  // the thread that posts and drains
  std::uint64_t nextId_ = 1;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace pn::project
