#include "platform/system/system_info.h"

#include <gtest/gtest.h>

#include "testing/test_support.h"

namespace qz::platform {
namespace {

using test::NarrowAscii;

TEST(SystemSectionTest, WritesOneLinePerNonEmptyValue) {
  SystemInfo info;
  info.osName = u"Debian GNU/Linux 12 (bookworm)";
  info.osVersion = u"6.1.0-18-amd64";
  info.architecture = u"x64";
  info.cpuName = u"AMD EPYC";
  info.physicalCores = 8;
  info.logicalProcessors = 16;
  info.physicalMemory = 17179869184;
  info.availableMemory = 3ull << 29;
  info.gpus = {{u"llvmpipe (LLVM 15.0.6, 256 bits)", u"", 0, 0, 0, true},
               {u"amdgpu", u"23.0.4", 0x1002, 0x73bf, 17179869184, false}};
  info.displays = {{3840, 2160, 150, 60, true}, {1920, 1080, 100, 0, false}};
  info.locale = u"de-DE";
  EXPECT_EQ(NarrowAscii(FormatSystemSection(info)),
            "  OS: Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64\n"
            "  Architecture: x64\n"
            "  CPU: AMD EPYC (8 cores, 16 threads)\n"
            "  Memory: 16.0 GB installed, 1.5 GB available\n"
            "  GPU 1: llvmpipe (LLVM 15.0.6, 256 bits) (software)\n"
            "  GPU 2: amdgpu (driver 23.0.4, 16.0 GB dedicated, 1002:73BF)\n"
            "  Display 1: 3840x2160 at 150% (60 Hz, primary)\n"
            "  Display 2: 1920x1080 at 100%\n"
            "  Locale: de-DE\n");
}

TEST(SystemSectionTest, EmptyFieldsLeaveTheirLinesOut) {
  SystemInfo info;
  EXPECT_EQ(NarrowAscii(FormatSystemSection(info)), "");
  info.osVersion = u"6.1.0";
  info.logicalProcessors = 4;
  info.availableMemory = 1 << 30;  // no line without the installed memory
  EXPECT_EQ(NarrowAscii(FormatSystemSection(info)),
            "  OS: 6.1.0\n"
            "  CPU: (0 cores, 4 threads)\n");
}

TEST(SystemSectionTest, GigabytesHaveOneDecimal) {
  const std::pair<std::uint64_t, const char*> cases[] = {{0, "0.0 GB"},          {17179869184, "16.0 GB"},
                                                         {1610612736, "1.5 GB"}, {1073741823, "1.0 GB"},
                                                         {53687091, "0.0 GB"},   {53687092, "0.1 GB"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(NarrowAscii(FormatGigabytes(bytes)), text) << bytes;
}

TEST(SystemSectionTest, ArchitectureNamesTheMachineAndAForeignProcess) {
#if defined(__x86_64__)
  EXPECT_EQ(NarrowAscii(ArchitectureText("x86_64")), "x64");
  EXPECT_EQ(NarrowAscii(ArchitectureText("aarch64")), "arm64 running a x64 process");
  EXPECT_EQ(NarrowAscii(ArchitectureText("riscv64")), "unknown running a x64 process");
#elif defined(__aarch64__)
  EXPECT_EQ(NarrowAscii(ArchitectureText("aarch64")), "arm64");
  EXPECT_EQ(NarrowAscii(ArchitectureText("x86_64")), "x64 running a arm64 process");
#endif
}

class SystemInfoSourcesTest : public test::TempFolderTest {
 protected:
  SystemInfoSourcesTest() : TempFolderTest("sysinfo") {}

  void Put(const std::filesystem::path& relative, std::string_view text) {
    std::filesystem::create_directories((dir_ / relative).parent_path());
    ASSERT_TRUE(test::WriteFileBytes(dir_ / relative, text));
  }

  SystemInfo Collect() { return CollectSystemInfo(SystemSources{dir_, "x86_64", "6.1.0-18-amd64"}); }
};

TEST_F(SystemInfoSourcesTest, ReadsTheMachineFromItsFiles) {
  test::ScopedEnv lcAll("LC_ALL", nullptr), lcMessages("LC_MESSAGES", nullptr), lang("LANG", "fr_CA.UTF-8");
  Put("etc/os-release", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n");
  Put("sys/class/dmi/id/sys_vendor", "QEMU \n");
  Put("sys/class/dmi/id/product_name", "Standard PC (Q35 + ICH9, 2009)\n");
  // Two packages of two cores, each core with two threads.
  std::string cpuinfo;
  for (int p = 0; p < 8; ++p) {
    cpuinfo += "processor\t: " + std::to_string(p) + "\nmodel name\t: AMD EPYC 7763 64-Core Processor\n";
    cpuinfo += "physical id\t: " + std::to_string(p / 4) + "\ncore id\t\t: " + std::to_string(p % 4 / 2) + "\n\n";
  }
  Put("proc/cpuinfo", cpuinfo);
  Put("proc/meminfo", "MemTotal:       24680464 kB\nMemFree:         1000 kB\nMemAvailable:   21310188 kB\n");
  Put("sys/class/drm/card0/device/uevent", "DRIVER=amdgpu\nPCI_CLASS=30000\n");
  Put("sys/class/drm/card0/device/vendor", "0x1002\n");
  Put("sys/class/drm/card0/device/device", "0x73bf\n");
  Put("sys/class/drm/card0-HDMI-A-1/status", "connected\n");
  Put("sys/class/drm/card1/device/uevent", "DRIVER=virtio-pci\n");
  Put("sys/class/drm/renderD128/dev", "226:128\n");

  const SystemInfo info = Collect();
  EXPECT_EQ(NarrowAscii(info.osName), "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(NarrowAscii(info.osVersion), "6.1.0-18-amd64");
  EXPECT_EQ(NarrowAscii(info.architecture), "x64");
  EXPECT_EQ(NarrowAscii(info.computer), "QEMU Standard PC (Q35 + ICH9, 2009)");
  EXPECT_EQ(NarrowAscii(info.cpuName), "AMD EPYC 7763 64-Core Processor");
  EXPECT_EQ(info.physicalCores, 4u);
  EXPECT_EQ(info.logicalProcessors, 8u);
  EXPECT_EQ(info.physicalMemory, 24680464ull * 1024);
  EXPECT_EQ(info.availableMemory, 21310188ull * 1024);
  ASSERT_EQ(info.gpus.size(), 2u);
  EXPECT_EQ(NarrowAscii(info.gpus[0].description), "amdgpu");
  EXPECT_EQ(info.gpus[0].vendorId, 0x1002u);
  EXPECT_EQ(info.gpus[0].deviceId, 0x73BFu);
  EXPECT_EQ(NarrowAscii(info.gpus[1].description), "virtio-pci");
  EXPECT_EQ(NarrowAscii(info.locale), "fr-CA");
}

TEST_F(SystemInfoSourcesTest, MissingSourcesLeaveFieldsEmpty) {
  Put("etc/os-release", "NAME=Alpine\n");
  Put("sys/class/dmi/id/product_name", "ThinkPad\n");
  const SystemInfo info = Collect();
  EXPECT_EQ(NarrowAscii(info.osName), "Alpine");
  EXPECT_EQ(NarrowAscii(info.computer), "ThinkPad");
  EXPECT_TRUE(info.cpuName.empty());
  EXPECT_EQ(info.physicalCores, 0u);
  EXPECT_GT(info.logicalProcessors, 0u);  // counted by the system instead
  EXPECT_EQ(info.physicalMemory, 0u);
  EXPECT_TRUE(info.gpus.empty());
  EXPECT_TRUE(info.displays.empty());
}

TEST_F(SystemInfoSourcesTest, NoReleaseFileIsLinux) { EXPECT_EQ(NarrowAscii(Collect().osName), "Linux"); }

TEST(SystemInfoTest, TheRunningMachineHasAnOsProcessorsAndMemory) {
  const SystemInfo info = CollectSystemInfo();
  EXPECT_FALSE(info.osName.empty());
  EXPECT_FALSE(info.osVersion.empty());
  EXPECT_GT(info.logicalProcessors, 0u);
  EXPECT_GT(info.physicalMemory, 0u);
  EXPECT_NE(FormatSystemSection(info).find(u"  OS: "), std::u16string::npos);
}

}  // namespace
}  // namespace qz::platform
