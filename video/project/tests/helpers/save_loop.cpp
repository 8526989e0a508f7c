// Saves in a loop until it is killed, for the kill test: generation after
// generation of a JSON document, a project and a recovery copy, and a
// damaged document restored from its ".bak". After each finished
// generation it prints "done <n>" on standard output.
//   pn_save_loop <folder> <seed>
// With a count, one of two (or more) writers of one document and one
// project: it saves both that many times and exits 0. Every document save
// must succeed; a project save may be refused as changed on disk (another
// writer saved it since), and the project is then opened again from the
// file. Any other failure ends it with a code of its own.
//   pn_save_loop <folder> <seed> <saves>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "foundation/atomic_file.h"
#include "foundation/json.h"
#include "foundation/json_document.h"
#include "foundation/utf.h"
#include "project/project.h"
#include "project/project_document.h"
#include "project/recovery_copies.h"

namespace fs = std::filesystem;
using qz::platform::Json;

namespace {

// The generation the files hold now (0 when none), so that a restarted loop
// goes on counting.
std::int64_t CurrentGeneration(const fs::path& doc) {
  Json value;
  if (!Json::ReadFile(doc, &value, Json::CancelFn(), UINT64_MAX)) return 0;
  return Json::Int64Or(Json::Member(&value, "generation"), 0);
}

// The writer's side of two processes saving one document and one project.
int SaveAlongsideOthers(const fs::path& folder, std::mt19937_64& random, long saves) {
  const fs::path doc = folder / "doc.json";
  const fs::path film = folder / "Film.vantrel";
  pn::project::Project project = pn::project::Project::CreateEmpty();
  if (fs::exists(film) && !pn::project::LoadProjectWithBackup(film, &project)) return 3;
  const std::string writer = std::to_string(random());
  long reopened = 0;
  for (long n = 1; n <= saves; ++n) {
    Json value = Json::Object();
    value.Set("writer", writer);
    value.Set("generation", static_cast<std::int64_t>(n));
    value.Set("padding", std::string(static_cast<std::size_t>(random() % 20000), 'x'));
    if (const qz::Status saved = Json::WriteFile(doc, value, 0); !saved) {
      std::fprintf(stderr, "document: %s\n", saved.error().Describe().c_str());
      return 4;
    }
    // The content changes with every save (a save names the project after
    // its file, so the name would not).
    project.FindMutableBin(project.Bins().front().id)->name = qz::Utf8ToWide(writer + " " + std::to_string(n));
    project.MutableData().modified = true;
    const qz::Result<pn::project::SaveReport> saved = project.Save(film);
    if (!saved) {
      if (saved.code() != qz::ErrorCode::Changed) {
        std::fprintf(stderr, "project: %s\n", saved.error().Describe().c_str());
        return 5;
      }
      // Another writer saved it since: go on from what it saved.
      ++reopened;
      if (const qz::Result<pn::project::OpenReport> opened = pn::project::LoadProjectWithBackup(film, &project);
          !opened || opened->openedFromBackup) {
        std::fprintf(stderr, "reopen: %s\n", opened ? "from the backup" : opened.error().Describe().c_str());
        return 6;
      }
    }
  }
  std::printf("reopened %ld\ndone %ld\n", reopened, saves);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4) {
    const fs::path folder = argv[1];
    std::mt19937_64 random(std::strtoull(argv[2], nullptr, 10));
    return SaveAlongsideOthers(folder, random, std::strtol(argv[3], nullptr, 10));
  }
  if (argc != 3) return 2;
  const fs::path folder = argv[1];
  std::mt19937_64 random(std::strtoull(argv[2], nullptr, 10));
  const fs::path doc = folder / "doc.json";
  const fs::path restored = folder / "restored.json";
  const fs::path film = folder / "Film.vantrel";
  const fs::path autosave = folder / "Autosave";
  pn::project::Project project = pn::project::Project::CreateEmpty();
  if (fs::exists(film)) {
    if (!pn::project::LoadProjectWithBackup(film, &project)) return 3;
  }
  for (std::int64_t n = CurrentGeneration(doc) + 1;; ++n) {
    // Sizes vary so that kills land in writes of every length.
    const std::string padding(static_cast<std::size_t>(random() % 400000), 'x');
    Json value = Json::Object();
    value.Set("generation", n);
    value.Set("padding", padding);
    if (!Json::WriteFile(doc, value, 0)) return 4;
    project.FindMutableBin(project.Bins().front().id)->name = qz::Utf8ToWide("Generation " + std::to_string(n));
    project.MutableData().modified = true;
    if (!project.Save(film)) return 5;
    if (!project.WriteRecoveryCopy(autosave, static_cast<std::uint64_t>(n))) return 6;
    // A damaged document read back from its backup (which holds the
    // previous generation or this one).
    Json restoredValue = Json::Object();
    restoredValue.Set("generation", n);
    if (!Json::WriteFile(restored, restoredValue, 0)) return 7;
    if (!Json::WriteFile(restored, value, 0)) return 7;
    std::FILE* damage = std::fopen(restored.c_str(), "w");
    if (!damage) return 8;
    std::fputs("{\"gen", damage);
    std::fclose(damage);
    Json back;
    if (qz::platform::ReadJsonDocument(restored, &back, qz::platform::JsonUsabilityFn(), Json::CancelFn(), UINT64_MAX)
            .outcome != qz::platform::JsonDocumentOutcome::RestoredFromBackup) {
      return 9;
    }
    std::printf("done %lld\n", static_cast<long long>(n));
    std::fflush(stdout);
  }
}
