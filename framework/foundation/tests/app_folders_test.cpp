#include "foundation/app_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/utf.h"
#include "testing/test_support.h"

namespace fs = std::filesystem;
using namespace qz::platform;

namespace {

using namespace qz::test;

class AppFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    home_ = root_ / "home";
    data_ = root_ / "data";
    temp_ = root_ / "tmp";
    for (const fs::path& p : {home_, data_, temp_}) fs::create_directories(p);
    saved_ = qz::ui::DefaultAppDescriptor();
    qz::ui::DefaultAppDescriptor() = qz::ui::AppDescriptor();
    env_.emplace_back("HOME", home_.c_str());
    env_.emplace_back("XDG_DATA_HOME", data_.c_str());
    env_.emplace_back("XDG_CONFIG_HOME", (root_ / "config").c_str());
    env_.emplace_back("TMPDIR", temp_.c_str());
    env_.emplace_back("BRINDLEKIT_DATA_DIR", nullptr);
  }
  void TearDown() override {
    env_.clear();
    qz::ui::DefaultAppDescriptor() = saved_;
  }
  TempFolder folder_{"qz-appfolders"};
  const fs::path root_ = folder_.path();
  fs::path home_, data_, temp_;
  qz::ui::AppDescriptor saved_;
  std::deque<ScopedEnv> env_;
};

TEST_F(AppFoldersTest, DefaultLayout) {
  const std::optional<AppFolders> f = ResolveAppFolders();
  ASSERT_TRUE(f.has_value());
  const fs::path d = data_ / "Brindlekit";
  const fs::path c = d / "Cache";
  EXPECT_EQ(f->dataFolder, d);
  EXPECT_EQ(f->cacheFolder, c);
  EXPECT_EQ(f->tempFolder, temp_ / "Brindlekit");
  EXPECT_EQ(f->programFolder, fs::read_symlink("/proc/self/exe").parent_path());
  EXPECT_EQ(f->libraryFile, d / "library.json");
  EXPECT_EQ(f->settingsFile, d / "settings.json");
  EXPECT_EQ(f->workspacesFile, d / "workspaces.json");
  EXPECT_EQ(f->workspacesSaveFile, d / "workspaces.json");
  EXPECT_EQ(f->folderAccessFile, d / "folder-access.dat");
  EXPECT_EQ(f->startupLog, d / "startup.log");
  EXPECT_EQ(f->autosaveFolder, d / "Autosave");
  EXPECT_EQ(f->peaksFolder, c / "peaks");
  EXPECT_EQ(f->filmstripsFolder, c / "filmstrips");
  EXPECT_EQ(f->proxiesFolder, c / "proxies");
  EXPECT_EQ(f->previewsFolder, c / "previews");
  for (const fs::path& folder : {f->dataFolder, f->cacheFolder, f->tempFolder, f->autosaveFolder, f->peaksFolder,
                                 f->filmstripsFolder, f->proxiesFolder, f->previewsFolder}) {
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
  }
  for (const fs::path& file : {f->libraryFile, f->settingsFile, f->folderAccessFile, f->startupLog}) {
    EXPECT_FALSE(fs::exists(file)) << file << " belongs to its owner";
  }
  struct stat st {};
  ASSERT_EQ(::lstat(f->tempFolder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  // A folder deleted while the program runs comes back on the next call.
  fs::remove_all(f->peaksFolder);
  ASSERT_TRUE(ResolveAppFolders().has_value());
  EXPECT_TRUE(fs::is_directory(f->peaksFolder));
}

TEST_F(AppFoldersTest, DataFolderChoice) {
  struct Case {
    const char* what;
    const char* appId;
    const char* variable;
    const char* value;
    bool xdgDataHome;
    fs::path expected;
  };
  const fs::path portable = root_ / "portable data";
  const Case cases[] = {
      {"override", "Brindlekit", "BRINDLEKIT_DATA_DIR", portable.c_str(), true, portable},
      {"empty override", "Brindlekit", "BRINDLEKIT_DATA_DIR", "", true, data_ / "Brindlekit"},
      {"lower-case name is another variable", "Brindlekit", "brindlekit_DATA_DIR", portable.c_str(), true,
       data_ / "Brindlekit"},
      {"dotted id", "Video.Editor", "VIDEO.EDITOR_DATA_DIR", portable.c_str(), true, portable},
      {"non-ASCII id", "Größe", "GRÖSSE_DATA_DIR", portable.c_str(), true, data_ / "Größe"},
      {"non-ASCII id", "Größe", "GRÖßE_DATA_DIR", portable.c_str(), true, portable},
      {"no XDG_DATA_HOME", "Brindlekit", "UNUSED_DATA_DIR", "", false, home_ / ".local" / "share" / "Brindlekit"},
  };
  for (const Case& c : cases) {
    qz::ui::AppDescriptor descriptor;
    descriptor.appId = qz::Utf8ToWide(c.appId);
    qz::ui::InstallAppDescriptor(descriptor);
    ScopedEnv variable(c.variable, c.value);
    std::optional<ScopedEnv> xdg;
    if (!c.xdgDataHome) xdg.emplace("XDG_DATA_HOME", nullptr);
    const std::optional<AppFolders> f = ResolveAppFolders();
    ASSERT_TRUE(f.has_value()) << c.what;
    EXPECT_EQ(f->dataFolder, c.expected) << c.what;
    EXPECT_EQ(f->peaksFolder, c.expected / "Cache" / "peaks") << c.what;
    EXPECT_EQ(f->tempFolder, temp_ / c.appId) << c.what << ": the temporary folder does not follow the override";
    std::error_code ec;
    fs::remove_all(portable, ec);
  }
}

TEST_F(AppFoldersTest, UnusableFoldersGiveNoLayout) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
  };
  const fs::path blocker = root_ / "a-file";
  std::ofstream(blocker) << "x";
  const Case cases[] = {
      {"data folder cannot be created", [&] { ::setenv("BRINDLEKIT_DATA_DIR", (blocker / "data").c_str(), 1); }},
      {"cache blocked by a file",
       [&] {
         fs::create_directories(data_ / "Brindlekit");
         std::ofstream(data_ / "Brindlekit" / "Cache") << "x";
       }},
      {"temporary folder is a planted link",
       [&] {
         fs::create_directories(root_ / "elsewhere");
         ::chmod((root_ / "elsewhere").c_str(), 0700);
         fs::create_directory_symlink(root_ / "elsewhere", temp_ / "Brindlekit");
       }},
      {"temporary folder open to others",
       [&] {
         fs::create_directories(temp_ / "Brindlekit");
         ::chmod((temp_ / "Brindlekit").c_str(), 0777);
       }},
  };
  for (const Case& c : cases) {
    std::error_code ec;
    fs::remove_all(data_ / "Brindlekit", ec);
    fs::remove_all(temp_ / "Brindlekit", ec);
    ::unsetenv("BRINDLEKIT_DATA_DIR");
    c.prepare();
    EXPECT_FALSE(ResolveAppFolders().has_value()) << c.what;
  }
  // An existing data folder elsewhere is simply used.
  ::unsetenv("BRINDLEKIT_DATA_DIR");
  fs::remove_all(data_ / "Brindlekit");
  fs::remove_all(temp_ / "Brindlekit");
  EXPECT_TRUE(ResolveAppFolders().has_value());
}

TEST_F(AppFoldersTest, InstallFillsEmptyIdentity) {
  qz::ui::AppDescriptor descriptor;
  descriptor.windowClass.clear();
  descriptor.appId.clear();
  descriptor.displayName.clear();
  descriptor.settingsFile = u"prefs.json";
  descriptor.productId = "lv";
  descriptor.resourceNames[101] = u"icon";
  qz::ui::InstallAppDescriptor(std::move(descriptor));
  const qz::ui::AppDescriptor& installed = qz::ui::DefaultAppDescriptor();
  EXPECT_EQ(installed.windowClass, u"QZ.Window");
  EXPECT_EQ(installed.appId, u"Brindlekit");
  EXPECT_EQ(installed.displayName, u"Brindle Kit");
  EXPECT_EQ(installed.settingsFile, u"prefs.json");
  EXPECT_EQ(installed.productId, "lv");
  EXPECT_EQ(installed.resourceNames.at(101), u"icon");
  const std::optional<AppFolders> f = ResolveAppFolders();
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->settingsFile, data_ / "Brindlekit" / "prefs.json");
}

TEST_F(AppFoldersTest, VideosFolder) {
  fs::create_directories(root_ / "config");
  const fs::path dirs = root_ / "config" / "user-dirs.dirs";
  EXPECT_EQ(DefaultVideosFolder(), home_ / "Videos");
  struct Case {
    const char* file;
    fs::path expected;
  };
  const Case cases[] = {
      {"XDG_VIDEOS_DIR=\"$HOME/Filme\"\n", home_ / "Filme"},
      {"  # set by the desktop\nXDG_VIDEOS_DIR=\"/srv/media/video\"\n", "/srv/media/video"},
      {"XDG_VIDEOS_DIR=\"$HOME/My \\\"Clips\\\"\"\n", home_ / "My \"Clips\""},
      {"XDG_VIDEOS_DIR=Filme\n", home_ / "Videos"},
      {"XDG_VIDEOS_DIR=\"$HOMEWARD/x\"\n", home_ / "Videos"},
  };
  for (const Case& c : cases) {
    std::ofstream(dirs) << c.file;
    EXPECT_EQ(DefaultVideosFolder(), c.expected) << c.file;
  }
}

}  // namespace
