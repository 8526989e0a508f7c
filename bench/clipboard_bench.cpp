// A 32 MiB image/png clipboard read from another process of ours: our
// reader against `xclip -o`, both reading the same owner (a child of this
// benchmark, forked before anything touches Xlib). Run it under an X
// server (xvfb-run).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_clipboard.h"

extern char** environ;

namespace {

constexpr std::size_t kBytes = 32u << 20;

std::vector<std::uint8_t> Payload() {
  std::vector<std::uint8_t> data(kBytes);
  std::uint32_t seed = 7;
  for (std::uint8_t& b : data) b = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
  return data;
}

void BM_ReadClipboardPng(benchmark::State& state) {
  const std::shared_ptr<qz::platform::ClipboardService> clipboard = qz::platform::OpenX11Clipboard();
  if (!clipboard) {
    state.SkipWithError("no X server");
    return;
  }
  for (auto _ : state) {
    const auto bytes = clipboard->Read("image/png", std::size_t{512} << 20);
    if (!bytes || bytes->size() != kBytes) state.SkipWithError("read failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_ReadClipboardPng)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XclipReadPng(benchmark::State& state) {
  for (auto _ : state) {
    int out[2];
    if (::pipe(out) != 0) state.SkipWithError("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>("xclip"),
                    const_cast<char*>("-o"),
                    const_cast<char*>("-selection"),
                    const_cast<char*>("clipboard"),
                    const_cast<char*>("-t"),
                    const_cast<char*>("image/png"),
                    nullptr};
    pid_t pid = -1;
    const bool spawned = posix_spawnp(&pid, "xclip", &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::size_t total = 0;
    static std::vector<char> buffer(1 << 20);
    for (ssize_t n; (n = ::read(out[0], buffer.data(), buffer.size())) > 0;) total += static_cast<std::size_t>(n);
    ::close(out[0]);
    if (spawned) ::waitpid(pid, nullptr, 0);
    if (!spawned || total != kBytes) state.SkipWithError("xclip failed (installed by scripts/setup)");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}
BENCHMARK(BM_XclipReadPng)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The owner: a child that owns the clipboard until this process ends.
  int ready[2], quit[2];
  if (::pipe(ready) != 0 || ::pipe(quit) != 0) return 1;
  const pid_t owner = ::fork();
  if (owner == 0) {
    ::close(ready[0]);
    ::close(quit[1]);
    qz::platform::InitializeXThreads();
    const auto clipboard = qz::platform::OpenX11Clipboard();
    const bool owned = clipboard && clipboard->Write({{"image/png", Payload()}});
    const char answer = owned ? '1' : '0';
    (void)!::write(ready[1], &answer, 1);
    char byte;
    (void)!::read(quit[0], &byte, 1);
    _exit(0);
  }
  ::close(ready[1]);
  ::close(quit[0]);
  char answer = '0';
  if (::read(ready[0], &answer, 1) != 1 || answer != '1') {
    std::fprintf(stderr, "clipboard_bench: the owner could not take the clipboard (no X server?)\n");
    return 1;
  }
  qz::platform::InitializeXThreads();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ::close(quit[1]);
  ::waitpid(owner, nullptr, 0);
  return 0;
}
