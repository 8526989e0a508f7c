// The zip writer against a plain write of the same bytes to disk: 64 MiB in
// one entry, published with its CRC, directory and atomic rename, against
// open, write and fsync. Files go to $QZ_BENCH_DIR, else the system's
// temporary folder (use a disk folder: on tmpfs fsync costs nothing).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/zip_writer.h"

namespace {

constexpr std::size_t kBytes = 64u << 20;

std::filesystem::path BenchFolder() {
  const char* chosen = std::getenv("QZ_BENCH_DIR");
  return chosen && *chosen ? std::filesystem::path(chosen) : std::filesystem::temp_directory_path();
}

const std::vector<qz::platform::ZipEntry>& Entries() {
  static const std::vector<qz::platform::ZipEntry> entries = [] {
    std::vector<std::uint8_t> data(kBytes);
    std::uint32_t seed = 1;
    for (std::uint8_t& b : data) b = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    return std::vector<qz::platform::ZipEntry>{{"payload.bin", std::move(data)}};
  }();
  return entries;
}

void BM_WriteZip(benchmark::State& state) {
  const auto target = BenchFolder() / "qz_zip_bench.zip";
  for (auto _ : state) {
    if (!qz::platform::WriteZip(target, Entries())) state.SkipWithError("WriteZip failed");
  }
  std::filesystem::remove(target);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_WriteZip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainWriteFsync(benchmark::State& state) {
  const auto target = BenchFolder() / "qz_zip_bench.bin";
  const std::vector<std::uint8_t>& data = Entries()[0].data;
  for (auto _ : state) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    for (std::size_t at = 0; ok && at < data.size();) {
      const ssize_t n = ::write(fd, data.data() + at, data.size() - at);
      ok = n > 0;
      if (ok) at += static_cast<std::size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok) state.SkipWithError("write failed");
  }
  std::filesystem::remove(target);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_PlainWriteFsync)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
