#pragma once
// Shared by the project file tests: a private runtime folder for lock files,
// a small project document, a stand-in document reader that checks what
// the real reader checks first (root, version, collections) and records what
// it was handed, and the recovery copies a scan found.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/json.h"
#include "project/project_backups.h"
#include "project/project_save_lock.h"
#include "project/recovery_copies.h"
#include "testing/test_support.h"

namespace pn::project::test {

// What the stand-in reader hands over on success.
struct ReadProject {
  bool loaded = false;
  std::string name;
  std::filesystem::path path;
  DiskStamp savedDocument;
  bool modified = false;
};

// The copies of a scan that is expected to succeed.
inline std::vector<RecoveryCopyInfo> Listed(qz::Result<std::vector<RecoveryCopyInfo>> scanned) {
  EXPECT_TRUE(scanned) << scanned.message();
  return scanned ? std::move(*scanned) : std::vector<RecoveryCopyInfo>();
}

inline std::string ProjectText(std::string_view name, int version = 15) {
  return std::string("{\"bins\":[{\"id\":1,\"name\":\"Project\"}],\"editorProduct\":\"videovantrel\",\"media\":[],") +
         "\"name\":\"" + std::string(name) + "\",\"sequences\":[],\"version\":" + std::to_string(version) + "}";
}

// Refuses what the document reader refuses before it reads any record;
// `calls` counts the documents it was given.
inline ProjectDocumentReader StandInReader(ReadProject* destination, int* calls = nullptr) {
  using qz::platform::Json;
  return [destination, calls](const ProjectDocumentSource& source, OpenReport& report) -> qz::Status {
    if (calls) ++*calls;
    auto fail = [](const char* message, qz::ErrorCode code = qz::ErrorCode::Malformed) {
      return qz::Error{code, message, 0};
    };
    const Json* root = source.root;
    if (!root || !root->IsObject()) return fail("The project root is not an object.");
    const Json* version = Json::Member(root, "version");
    if (!Json::IsInteger(version)) return fail("The project does not declare a version.");
    const std::int64_t v = Json::Int64Or(version, 0);
    report.documentVersion = static_cast<std::int32_t>(v);
    report.editorProduct = Json::StringOr(Json::Member(root, "editorProduct"), {});
    if (v > 15 || version->kind() == Json::Kind::UInt64) {
      return fail("This project was saved by a newer version of Video Vantrel. Update Video Vantrel to open it.",
                  qz::ErrorCode::TooNew);
    }
    if (v < 1) return fail("This project was saved by a version of Video Vantrel that is too old to open here.");
    const Json* bins = Json::Member(root, "bins");
    if (!bins || !bins->IsArray() || !Json::Member(root, "media") || !Json::Member(root, "sequences")) {
      return fail("The project is missing a required collection.");
    }
    if (Json::Size(bins) == 0) return fail("The project has no root bin.");
    ReadProject read;
    read.loaded = true;
    read.name = Json::StringOr(Json::Member(root, "name"), "Untitled Project");
    read.path = source.documentPath;
    read.savedDocument = source.savedDocument;
    read.modified = source.markModified;
    *destination = std::move(read);
    return qz::Ok();
  };
}

// A fixture with a fresh folder `dir_` and lock files kept in a private
// runtime folder of its own.
class ProjectFileTest : public ::testing::Test {
 protected:
  ProjectFileTest()
      : folder_("project-files"),
        runtime_("project-files-run"),
        runtimeEnv_("XDG_RUNTIME_DIR", runtime_.path().c_str()),
        dir_(folder_.path()) {}
  void SetUp() override {
    ASSERT_FALSE(dir_.empty());
    ASSERT_FALSE(runtime_.path().empty());
  }

  qz::test::TempFolder folder_;
  qz::test::TempFolder runtime_;
  qz::test::ScopedEnv runtimeEnv_;
  const std::filesystem::path dir_;
};

}  // namespace pn::project::test
