#include "foundation/paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "foundation/atomic_file.h"
#include "foundation/utf.h"
#include "testing/test_support.h"

namespace fs = std::filesystem;
using namespace qz::platform;

namespace {

using namespace qz::test;

class FilePathsTest : public TempFolderTest {
 protected:
  FilePathsTest() : TempFolderTest("qz-paths") {}
};

TEST_F(FilePathsTest, IdentityOfNothingIsTheDefault) {
  fs::create_directory(dir_ / "folder");
  for (const fs::path& p : {dir_ / "folder", dir_ / "missing.txt", fs::path()}) {
    const FileIdentity id = QueryFileIdentity(p);
    EXPECT_FALSE(id.valid) << p;
    EXPECT_TRUE(id.fileId.empty()) << p;
    EXPECT_EQ(id.volumeId, 0u) << p;
    EXPECT_EQ(id.fileSize, 0) << p;
    EXPECT_EQ(id.lastWrite, 0) << p;
    EXPECT_EQ(id.changeStamp, 0) << p;
  }
}

TEST_F(FilePathsTest, IdentityOfAFile) {
  const fs::path file = dir_ / "a.bin";
  WriteFileBytes(file, "12345");
  const FileIdentity id = QueryFileIdentity(file);
  ASSERT_TRUE(id.valid);
  EXPECT_EQ(id.fileSize, 5);
  ASSERT_EQ(id.fileId.size(), 32u);
  for (char16_t c : id.fileId) EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'));
  // Times are 100 ns units since 1601: anything written now lies after 2020.
  EXPECT_GT(id.lastWrite, 132223104000000000LL);
  EXPECT_GT(id.changeStamp, 132223104000000000LL);
  EXPECT_TRUE(SameUnchangedFile(id, QueryFileIdentity(file)));
}

TEST_F(FilePathsTest, IdentityNoticesRewriteAndReplacement) {
  const fs::path file = dir_ / "a.bin";
  WriteFileBytes(file, "aaaa");
  // Age the file so that a rewrite within the same clock tick still differs.
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
  const FileIdentity before = QueryFileIdentity(file);

  WriteFileBytes(file, "bbbb");  // same size, same file
  const FileIdentity rewritten = QueryFileIdentity(file);
  EXPECT_EQ(rewritten.fileId, before.fileId);
  EXPECT_EQ(rewritten.fileSize, before.fileSize);
  EXPECT_FALSE(SameUnchangedFile(before, rewritten));

  const fs::path other = dir_ / "b.bin";
  WriteFileBytes(other, "cccc");
  ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), old, 0), 0);
  fs::rename(other, file);
  EXPECT_NE(QueryFileIdentity(file).fileId, rewritten.fileId);
}

TEST_F(FilePathsTest, FileIdHexIsMemoryOrderHighNibbleFirst) {
  std::array<std::uint8_t, 16> bytes{};
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<std::uint8_t>(i * 17 + 10);
  EXPECT_EQ(FileIdHex(bytes), u"0a1b2c3d4e5f708192a3b4c5d6e7f809");
}

TEST_F(FilePathsTest, NormalizedAbsoluteAndExtendedLength) {
  const fs::path cwd = fs::current_path();
  struct Case {
    fs::path in;
    fs::path out;
  };
  const Case cases[] = {
      {"", ""},
      {"/a/../b.txt", "/b.txt"},
      {"/a/./b//c", "/a/b/c"},
      {"/..", "/"},
      {"x/../y.txt", cwd / "y.txt"},
      {"clip.wav", cwd / "clip.wav"},
      {"/a\\b/../c", "/c"},  // a backslash is part of a name, not a separator
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormalizedAbsolutePath(c.in), c.out) << c.in;
    EXPECT_EQ(ExtendedLengthPath(c.in), c.out) << c.in;
  }
}

TEST_F(FilePathsTest, LinkChainsResolveToTheFileWrittenThrough) {
  fs::create_directories(dir_ / "real");
  fs::create_symlink("real/doc.json", dir_ / "relative.json");  // relative to the link's folder, dangling
  fs::create_symlink(dir_ / "relative.json", dir_ / "chain.json");
  fs::create_symlink(dir_ / "loop-b", dir_ / "loop-a");
  fs::create_symlink(dir_ / "loop-a", dir_ / "loop-b");
  struct Case {
    fs::path in;
    fs::path out;
  };
  const Case cases[] = {
      {dir_ / "relative.json", dir_ / "real" / "doc.json"},
      {dir_ / "chain.json", dir_ / "real" / "doc.json"},
      {dir_ / "plain.json", dir_ / "plain.json"},  // no link (and absent): itself
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveLinkTarget(c.in), c.out) << c.in;
  // A cycle ends after a bounded number of hops on one of its links.
  const fs::path looped = ResolveLinkTarget(dir_ / "loop-a");
  EXPECT_TRUE(looped == dir_ / "loop-a" || looped == dir_ / "loop-b") << looped;
}

TEST_F(FilePathsTest, CanonicalPathResolvesWhereTheSystemDoes) {
  fs::create_directories(dir_ / "real" / "sub");
  fs::create_directory_symlink(dir_ / "real" / "sub", dir_ / "link");
  const fs::path real = fs::canonical(dir_);
  struct Case {
    fs::path in;
    fs::path out;
  };
  const Case cases[] = {
      {dir_ / "link" / "a.txt", real / "real" / "sub" / "a.txt"},
      // ".." after a linked folder is the parent of where the link points.
      {dir_ / "link" / ".." / "a.txt", real / "real" / "a.txt"},
      {dir_ / "missing" / "." / "deeper" / ".." / "a.txt", real / "missing" / "a.txt"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CanonicalPath(c.in).native(), c.out.native()) << c.in;
}

TEST_F(FilePathsTest, NetworkMountsByLongestMountPoint) {
  const std::string mountinfo =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "30 22 0:40 / /mnt/nfs rw,relatime shared:5 - nfs4 srv:/export rw,vers=4.2\n"
      "31 30 8:2 / /mnt/nfs/local rw - ext4 /dev/sda2 rw\n"
      "32 22 0:41 / /media/my\\040share rw - cifs //srv/share rw\n"
      "33 22 0:42 / /home/u/remote rw - fuse.sshfs u@host: rw\n"
      "34 22 0:43 / /srv/stack rw - nfs srv:/x rw\n"
      "35 34 0:44 / /srv/stack rw - tmpfs tmpfs rw\n"
      "36 22 0:45 / /run/user/1000/doc rw - fuse.portal portal rw\n"
      "garbage line\n";
  struct Case {
    const char* path;
    bool network;
  };
  const Case cases[] = {
      {"/", false},
      {"/home/u/a.mov", false},
      {"/mnt/nfs", true},
      {"/mnt/nfs/clips/a.mov", true},
      {"/mnt/nfsx/a.mov", false},       // a name that merely starts like the mount point
      {"/mnt/nfs/local/a.mov", false},  // a local disk mounted inside the share
      {"/media/my share/a.mov", true},  // escaped blank in the mount point
      {"/home/u/remote/x", true},
      {"/srv/stack/x", false},          // the later mount at one point hides the earlier
      {"/run/user/1000/doc/x", false},  // a local FUSE file system
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detail::IsNetworkPathIn(mountinfo, c.path), c.network) << c.path;
  }
}

TEST_F(FilePathsTest, LocalFolderIsNotNetwork) {
  EXPECT_FALSE(IsNetworkPath(dir_));
  EXPECT_FALSE(IsNetworkPath(""));
}

TEST_F(FilePathsTest, TrimWhitespace) {
  struct Case {
    std::u16string_view in;
    std::u16string_view out;
  };
  const Case cases[] = {
      {u"", u""}, {u" \t\r\n", u""}, {u"  a b  ", u"a b"}, {u"\ta\n", u"a"}, {u"\u00a0a", u"\u00a0a"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimWhitespace(c.in), c.out) << qz::WideToUtf8(c.in);
}

TEST_F(FilePathsTest, ResolveUserPath) {
  struct Case {
    std::u16string_view text;
    fs::path base;
    fs::path out;
  };
  const Case cases[] = {
      {u"  \"/clips/a.mov\"  ", "", "/clips/a.mov"},
      {u"a.mov", "/clips", "/clips/a.mov"},
      {u"'  x y.mov '", "/b", "/b/x y.mov"},
      {u"   ", "/b", ""},
      {u"\"\"", "/b", ""},
      {u"\" \"", "/b", ""},
      {u"/abs/../a.mov", "/b", "/a.mov"},
      {u"sub/./a.mov", "/b/", "/b/sub/a.mov"},
      {u"a.mov", "", "a.mov"},
      {u"~/a.mov", "/b", "/b/~/a.mov"},                    // no home expansion
      {u"\"a.mov'", "/b", "/b/\"a.mov'"},                  // quotes that do not match stay
      {u"C:\\clips\\a.mov", "/b", "/b/C:\\clips\\a.mov"},  // not a root here
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveUserPath(c.text, c.base), c.out) << qz::WideToUtf8(c.text);
  }
}

TEST_F(FilePathsTest, DesktopFolderFromUserDirs) {
  const fs::path home = dir_ / "home";
  const fs::path config = dir_ / "config";
  fs::create_directories(home);
  fs::create_directories(config);
  ScopedEnv homeVar("HOME", home.c_str());
  ScopedEnv configVar("XDG_CONFIG_HOME", config.c_str());

  EXPECT_EQ(DesktopFolder(), home / "Desktop");  // no user-dirs.dirs

  struct Case {
    const char* file;
    fs::path expected;
  };
  const Case cases[] = {
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", home / "Schreibtisch"},
      {"XDG_DESKTOP_DIR=\"/srv/desk top\"\n", "/srv/desk top"},
      {"XDG_DESKTOP_DIR=\"relative/desk\"\n", home / "Desktop"},
      {"XDG_DESKTOP_DIRX=\"/nope\"\nXDG_VIDEOS_DIR=\"/v\"\n", home / "Desktop"},
      {"XDG_DESKTOP_DIR=\"$HOME/\"\n", home},
  };
  for (const Case& c : cases) {
    WriteFileBytes(config / "user-dirs.dirs", c.file);
    EXPECT_EQ(DesktopFolder(), c.expected) << c.file;
  }
}

TEST_F(FilePathsTest, UniqueSiblingNames) {
  const fs::path sibling = dir_ / "clips" / "source.mov";
  const std::string token(ProcessFileToken());

  const fs::path first = MakeUniqueSiblingPath(sibling, u"a:b|c.", u"wav");
  EXPECT_EQ(first.parent_path(), dir_ / "clips");
  const std::string name = first.filename().string();
  const std::string prefix = "a_b_c-" + token + "-";
  ASSERT_EQ(name.compare(0, prefix.size(), prefix), 0) << name;
  ASSERT_GT(name.size(), prefix.size() + 4);
  EXPECT_EQ(name.substr(name.size() - 4), ".wav");
  const long n = std::stol(name.substr(prefix.size(), name.size() - prefix.size() - 4));
  EXPECT_GE(n, 1);

  // The counter moves on with every call, across base names.
  const fs::path second = MakeUniqueSiblingPath(sibling, u" . .. ", u".flac");
  EXPECT_EQ(second.filename().string(), "media-" + token + "-" + std::to_string(n + 1) + ".flac");

  struct Case {
    std::u16string base;
    std::u16string ext;
    std::string stem;  // before "-TOKEN-N"
    std::string ext8;
  };
  const Case cases[] = {
      {u"Grüße *?<>\"/\\", u"", "Grüße _______", ""},
      {u"tab\there\x1f", u"txt", "tab_here_", ".txt"},
      {u"", u"png", "media", ".png"},
      {std::u16string(200, u'x'), u"", std::string(160, 'x'), ""},
      // A pair that would straddle the cut is dropped whole, never halved.
      {std::u16string(159, u'y') + u"\U0001F600", u"", std::string(159, 'y'), ""},
      {std::u16string(158, u'y') + u"\U0001F600", u"", std::string(158, 'y') + "\xF0\x9F\x98\x80", ""},
  };
  for (const Case& c : cases) {
    const std::string got = MakeUniqueSiblingPath(sibling, c.base, c.ext).filename().string();
    const std::string want = c.stem + "-" + token + "-";
    EXPECT_EQ(got.compare(0, want.size(), want), 0) << got;
    EXPECT_EQ(got.size() >= c.ext8.size() && got.compare(got.size() - c.ext8.size(), c.ext8.size(), c.ext8) == 0, true)
        << got;
  }
}

// The extension is part of a file name: separators and ".." in it cannot
// lead the name out of the sibling's folder.
TEST_F(FilePathsTest, UniqueSiblingExtensionsStayInTheFolder) {
  const fs::path sibling = dir_ / "clips" / "a.wav";
  for (const std::u16string ext : {u"/../../etc/x", u"..", u"a/b", u"\\..\\x", u"wav\n"}) {
    const fs::path made = MakeUniqueSiblingPath(sibling, u"take", ext);
    EXPECT_EQ(made.parent_path(), dir_ / "clips") << made;
    EXPECT_EQ(made.filename().native().find('/'), std::string::npos) << made;
    EXPECT_NE(made.filename(), "..");
  }
  const fs::path made = MakeUniqueSiblingPath(sibling, u"take", u"/../../etc/x");
  EXPECT_EQ(made.filename().native().substr(made.filename().native().size() - 13), "._.._.._etc_x");
}

}  // namespace
