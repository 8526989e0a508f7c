// Saves in other processes. Killed at random moments: a helper program
// saves JSON documents, a project and recovery copies, and restores a
// document from its ".bak", in a loop; the test kills it with SIGKILL again
// and again (seeded, a bounded count) and after each kill checks that every
// file is one complete generation (the last finished or the one in flight),
// that every ".bak" parses, and that after the next load no temporary file
// of ours is left. Side by side: two helpers save one document and one
// project at the same time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "foundation/atomic_file.h"
#include "foundation/json.h"
#include "foundation/json_document.h"
#include "project/project.h"
#include "project/project_document.h"
#include "project/recovery_copies.h"
#include "project_file_test_support.h"

namespace fs = std::filesystem;

namespace pn::project {
namespace {

using qz::platform::Json;

constexpr int kKills = 40;
constexpr std::uint64_t kSeed = 20261218;

struct Helper {
  pid_t pid = -1;
  int output = -1;  // the read end of its standard output
};

// Starts pn_save_loop: saving until killed, or `saves` times when given.
Helper Start(const fs::path& folder, std::uint64_t seed, std::optional<int> saves = std::nullopt) {
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
  const std::string folderText = folder.native();
  const std::string seedText = std::to_string(seed);
  const std::string savesText = saves ? std::to_string(*saves) : std::string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::execl(PN_SAVE_LOOP, PN_SAVE_LOOP, folderText.c_str(), seedText.c_str(),
            saves ? savesText.c_str() : static_cast<char*>(nullptr), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  return Helper{pid, pipeEnds[0]};
}

// The last generation the helper reported finished (`known` when none).
std::int64_t LastFinished(int output, std::int64_t known) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(output, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  const std::size_t at = text.rfind("done ");
  if (at == std::string::npos) return known;
  return std::stoll(text.substr(at + 5));
}

std::int64_t Generation(const Json& value) { return Json::Int64Or(Json::Member(&value, "generation"), -1); }

bool ParsesOrAbsent(const fs::path& path) {
  if (!fs::exists(path)) return true;
  Json value;
  return Json::ReadFile(path, &value, Json::CancelFn(), UINT64_MAX).ok();
}

class SaveKillTest : public test::ProjectFileTest {};

TEST_F(SaveKillTest, NoKillLosesASaveOrLeavesATemporary) {
  std::mt19937_64 random(kSeed);
  std::int64_t finished = 0;
  std::int64_t reported = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    Helper helper = Start(dir_, random());
    ASSERT_GT(helper.pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 150));
    ::kill(helper.pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(helper.pid, &status, 0), helper.pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the helper stopped by itself: " << WEXITSTATUS(status);
    finished = LastFinished(helper.output, finished);
    reported = std::max(reported, finished);
    ::close(helper.output);

    // The document: the last finished generation or the one in flight.
    const fs::path doc = dir_ / "doc.json";
    if (fs::exists(doc)) {
      Json value;
      ASSERT_TRUE(Json::ReadFile(doc, &value, Json::CancelFn(), UINT64_MAX));
      const std::int64_t generation = Generation(value);
      EXPECT_TRUE(generation == finished || generation == finished + 1) << generation << " after " << finished;
      // The next run goes on from what the file holds.
      finished = generation;
    }
    for (const char* name : {"doc.json.bak", "restored.json.bak", "Film.vantrel.bak"}) {
      EXPECT_TRUE(ParsesOrAbsent(dir_ / name)) << name;
    }
    // The project opens from its own file, not its backup. Opened even when
    // the first save was killed before the file existed: the open is the
    // next load that sweeps that save's temporary.
    {
      Project project;
      const bool saved = fs::exists(dir_ / "Film.vantrel");
      const qz::Result<OpenReport> opened = LoadProjectWithBackup(dir_ / "Film.vantrel", &project);
      if (saved) {
        ASSERT_TRUE(opened) << opened.message();
        EXPECT_FALSE(opened->openedFromBackup);
      } else {
        EXPECT_FALSE(opened) << "opened a project that was never saved";
      }
    }
    // The damaged document opens, from its backup where it must.
    Json restored;
    const qz::platform::JsonDocumentStatus loaded = qz::platform::ReadJsonDocument(
        dir_ / "restored.json", &restored, qz::platform::JsonUsabilityFn(), Json::CancelFn(), UINT64_MAX);
    EXPECT_NE(loaded.outcome, qz::platform::JsonDocumentOutcome::Unreadable);
    // After the loads (and a scan of the recovery folder) no temporary of
    // ours is left.
    Json again;
    static_cast<void>(
        qz::platform::ReadJsonDocument(doc, &again, qz::platform::JsonUsabilityFn(), Json::CancelFn(), UINT64_MAX));
    ASSERT_TRUE(ScanRecoveryCopies(dir_ / "Autosave", 5));
    for (const fs::path& folder : {dir_, dir_ / "Autosave"}) {
      std::error_code ec;
      for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        EXPECT_FALSE(qz::platform::IsTempFileName(entry.path())) << entry.path();
      }
    }
  }
  EXPECT_GT(reported, 0) << "no save ever finished: the kills came too early";
}

// Two processes save one document and one project again and again: every
// document save succeeds, a project save is refused only as changed on disk
// (the other saved it since; the writer then opens it again), and at the
// end the files are whole, their ".bak"s parse and no temporary is left.
TEST_F(SaveKillTest, TwoProcessesSaveOneDocumentAndOneProject) {
  constexpr int kSaves = 150;
  Helper writers[2] = {Start(dir_, kSeed, kSaves), Start(dir_, kSeed + 1, kSaves)};
  for (Helper& writer : writers) {
    ASSERT_GT(writer.pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(writer.pid, &status, 0), writer.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status)) : std::string("killed"));
    EXPECT_EQ(LastFinished(writer.output, 0), kSaves);
    ::close(writer.output);
  }
  Json doc;
  ASSERT_TRUE(Json::ReadFile(dir_ / "doc.json", &doc, Json::CancelFn(), UINT64_MAX));
  EXPECT_GE(Generation(doc), 1);
  for (const char* name : {"doc.json.bak", "Film.vantrel.bak"}) {
    EXPECT_TRUE(fs::exists(dir_ / name)) << name;
    EXPECT_TRUE(ParsesOrAbsent(dir_ / name)) << name;
  }
  Project project;
  const qz::Result<OpenReport> opened = LoadProjectWithBackup(dir_ / "Film.vantrel", &project);
  ASSERT_TRUE(opened) << opened.message();
  EXPECT_FALSE(opened->openedFromBackup);
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
    EXPECT_FALSE(qz::platform::IsTempFileName(entry.path())) << entry.path();
  }
}

}  // namespace
}  // namespace pn::project
