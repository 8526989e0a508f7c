#include "platform/system/crash_handlers.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elfutils/libdwfl.h>
#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>
#include <typeinfo>

#include "foundation/file_io.h"
#include "foundation/utf.h"
#include "platform/system/crash_files.h"
#include "platform/system/crash_report_text.h"
#include "platform/system/crash_reporter.h"

namespace qz::platform {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kAlternateStackBytes = 65536;

// Written once at installation, read by the handlers: no allocation, no lock.
char gAppName[256];
alignas(16) char gAlternateStack[kAlternateStackBytes];

// Appends `text` to `out` (capacity `size`, always terminated); async-signal-safe.
void Append(char* out, std::size_t size, const char* text) {
  std::size_t at = ::strnlen(out, size);
  while (*text && at + 1 < size) out[at++] = *text++;
  out[at] = '\0';
}

void AppendHex(char* out, std::size_t size, std::uintptr_t value) {
  char digits[19] = "0x";
  for (int i = 0; i < 16; ++i) digits[2 + i] = "0123456789ABCDEF"[(value >> (60 - 4 * i)) & 0xF];
  digits[18] = '\0';
  Append(out, size, digits);
}

// "<app> crashed: <kind>[, <details>]\n" to standard error in one write.
void WriteCrashLine(const char* kind, const char* details) {
  char line[1024] = "";
  Append(line, sizeof line, gAppName);
  Append(line, sizeof line, " crashed: ");
  Append(line, sizeof line, kind);
  if (details && *details) {
    Append(line, sizeof line, ", ");
    Append(line, sizeof line, details);
  }
  Append(line, sizeof line, "\n");
  (void)!::write(STDERR_FILENO, line, ::strlen(line));
}

[[noreturn]] void DieBySignal(int signal) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);
  // The signal is blocked while its handler runs: it arrives as the handler
  // returns, before the faulting instruction could run again. Elsewhere it
  // may still be blocked: unblock it, and end the process if even that
  // leaves it undelivered.
  ::sigset_t unblock;
  ::sigemptyset(&unblock);
  ::sigaddset(&unblock, signal);
  ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  ::_exit(128 + signal);
}

// What the handler saves for the report thread: plain data in static
// storage, written before the thread is woken.
constexpr int kMaxFrames = 64;
// How long a handler waits for the report before it dies anyway: a report
// thread stuck on a lock the crashed thread held must not hang the crash.
std::atomic<int> gReportWatchdogMs{kDefaultReportWatchdogMs};

struct RawCrash {
  char kind[160];
  char details[640];
  std::uint64_t threadId;
  void* frames[kMaxFrames];
  int frameCount;
  int skipFrames;  // the handler's own frames
  bool haveContext;
  ucontext_t context;
};
RawCrash gRaw;
int gWakePipe[2] = {-1, -1};
int gDonePipe[2] = {-1, -1};

// Hands the saved crash to the report thread and waits for it, at most the
// watchdog's time; false when no report came.
bool ReportAndWait() {
  if (gWakePipe[1] < 0) return false;
  const char wake = 1;
  if (::write(gWakePipe[1], &wake, 1) != 1) return false;
  pollfd done{gDonePipe[0], POLLIN, 0};
  int ready = -1;
  do {
    ready = ::poll(&done, 1, gReportWatchdogMs.load(std::memory_order_relaxed));
  } while (ready < 0 && errno == EINTR);
  return ready == 1;
}

__attribute__((noinline)) void SaveCrash(const char* kind, const char* details, int skipFrames, const void* context) {
  gRaw.kind[0] = gRaw.details[0] = '\0';
  Append(gRaw.kind, sizeof gRaw.kind, kind);
  Append(gRaw.details, sizeof gRaw.details, details);
  gRaw.threadId = CurrentCrashThreadId();
  // backtrace was run once at installation, so its unwinder is loaded and
  // it does not allocate here.
  gRaw.frameCount = ::backtrace(gRaw.frames, kMaxFrames);
  gRaw.skipFrames = skipFrames;
  gRaw.haveContext = context != nullptr;
  if (context) std::memcpy(&gRaw.context, context, sizeof gRaw.context);
}

void OnFatalSignal(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  if (!ClaimCrashHandling(CurrentCrashThreadId())) DieBySignal(signal);  // crashed while reporting
  const FatalSignalName name = NameOfFatalSignal(signal);
  char details[96] = "";
  if (signal == SIGABRT) {
    Append(details, sizeof details, name.details);
  } else {
    Append(details, sizeof details, "address ");
    AppendHex(details, sizeof details, reinterpret_cast<std::uintptr_t>(info ? info->si_addr : nullptr));
  }
  SaveCrash(name.kind, details, 3, context);  // SaveCrash, this handler and the signal frame
  if (!ReportAndWait()) WriteCrashLine(name.kind, details);
  errno = savedErrno;
  DieBySignal(signal);
}

void OnTerminate() {
  if (ClaimCrashHandling(CurrentCrashThreadId())) {
    const TerminateReason reason = DescribeTerminate();
    SaveCrash(reason.kind.c_str(), reason.details.c_str(), 2, nullptr);  // SaveCrash and this handler
    if (!ReportAndWait()) WriteCrashLine(reason.kind.c_str(), reason.details.c_str());
  }
  DieBySignal(SIGABRT);
}

// ---- The report thread: started at installation, it sleeps until a
// handler wakes it, then symbolises the stack and writes the files.

std::u16string Hex(std::uintptr_t value) {
  char text[24] = "";
  AppendHex(text, sizeof text, value);
  return Utf8ToWide(text);
}

// Names code addresses from the process's modules and their debug
// information (libdw): "function + 0x1a (file.cpp:123)".
class Symbolizer {
 public:
  Symbolizer() {
    static char* debuginfoPath = nullptr;
    static const Dwfl_Callbacks callbacks = {dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr,
                                             &debuginfoPath};
    dwfl_ = dwfl_begin(&callbacks);
    if (dwfl_ && (dwfl_linux_proc_report(dwfl_, ::getpid()) != 0 || dwfl_report_end(dwfl_, nullptr, nullptr) != 0)) {
      dwfl_end(dwfl_);
      dwfl_ = nullptr;
    }
  }
  ~Symbolizer() {
    if (dwfl_) dwfl_end(dwfl_);
  }
  Symbolizer(const Symbolizer&) = delete;
  Symbolizer& operator=(const Symbolizer&) = delete;

  // Empty when the address lies in no known function.
  std::string Describe(std::uintptr_t address) const {
    if (!dwfl_) return {};
    Dwfl_Module* module = dwfl_addrmodule(dwfl_, address);
    if (!module) return {};
    GElf_Off offset = 0;
    GElf_Sym symbol{};
    const char* name = dwfl_module_addrinfo(module, address, &offset, &symbol, nullptr, nullptr, nullptr);
    if (!name) return {};
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string text = status == 0 && readable ? readable : name;
    std::free(readable);
    char hex[24];
    const auto end = std::to_chars(hex, hex + sizeof hex, static_cast<std::uint64_t>(offset), 16).ptr;
    text += " + 0x" + std::string(hex, end);
    if (Dwfl_Line* line = dwfl_module_getsrc(module, address)) {
      int lineNumber = 0;
      if (const char* file = dwfl_lineinfo(line, nullptr, &lineNumber, nullptr, nullptr, nullptr)) {
        text += " (" + std::filesystem::path(file).filename().string() + ":" + std::to_string(lineNumber) + ")";
      }
    }
    return text;
  }

 private:
  Dwfl* dwfl_ = nullptr;
};

// The frames, symbolised where debug information allows ("function + 0x1a
// (file.cpp:123) in module", else "module(+offset) [address]"), and the
// modules they lie in, in order of first appearance.
void DescribeFrames(CrashInfo& info) {
  const int first = std::min(gRaw.skipFrames, gRaw.frameCount);
  const int count = gRaw.frameCount - first;
  if (count <= 0) return;
  const Symbolizer symbolizer;
  char** symbols = ::backtrace_symbols(gRaw.frames + first, count);
  for (int i = 0; i < count; ++i) {
    const auto address = reinterpret_cast<std::uintptr_t>(gRaw.frames[first + i]);
    // A return address points after its call: look up the call itself,
    // except in the faulting frame of a signal.
    const bool faulting = i == 0 && gRaw.haveContext;
    std::string text = symbolizer.Describe(faulting ? address : address - 1);
    Dl_info where{};
    const bool known = ::dladdr(gRaw.frames[first + i], &where) && where.dli_fname;
    if (!text.empty() && known)
      text += std::string(" in ") + std::filesystem::path(where.dli_fname).filename().string();
    if (text.empty()) text = symbols ? symbols[i] : std::string();
    info.stack.push_back(text.empty() ? Hex(address) : Utf8ToWide(text));
    if (known) {
      std::u16string module =
          Utf8ToWide(where.dli_fname) + u" at " + Hex(reinterpret_cast<std::uintptr_t>(where.dli_fbase));
      if (std::find(info.modules.begin(), info.modules.end(), module) == info.modules.end()) {
        info.modules.push_back(std::move(module));
      }
    }
  }
  if (!info.stack.empty()) info.location = info.stack.front();
  std::free(symbols);
}

void AppendLine(std::string& out, std::string_view label, std::uint64_t value) {
  char text[24] = "";
  AppendHex(text, sizeof text, value);
  out.append("  ").append(label).append(": ").append(text).push_back('\n');
}

// The ".dmp" companion: registers, the raw stack, the threads and the
// mappings of the process, as text.
std::string DumpText() {
  std::string out = "Crash dump\n\nRegisters\n";
#if defined(__x86_64__)
  if (gRaw.haveContext) {
    static constexpr std::pair<const char*, int> kRegisters[] = {
        {"RIP", REG_RIP}, {"RSP", REG_RSP}, {"RBP", REG_RBP}, {"RAX", REG_RAX}, {"RBX", REG_RBX}, {"RCX", REG_RCX},
        {"RDX", REG_RDX}, {"RSI", REG_RSI}, {"RDI", REG_RDI}, {"R8", REG_R8},   {"R9", REG_R9},   {"R10", REG_R10},
        {"R11", REG_R11}, {"R12", REG_R12}, {"R13", REG_R13}, {"R14", REG_R14}, {"R15", REG_R15}, {"EFL", REG_EFL}};
    for (const auto& [name, index] : kRegisters) {
      AppendLine(out, name, static_cast<std::uint64_t>(gRaw.context.uc_mcontext.gregs[index]));
    }
  }
#endif
  if (!gRaw.haveContext) out += "  (not captured)\n";
  out += "\nStack\n";
  for (int i = 0; i < gRaw.frameCount; ++i)
    AppendLine(out, std::to_string(i), reinterpret_cast<std::uintptr_t>(gRaw.frames[i]));
  out += "\nThreads\n";
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec)) {
    Result<std::string> name = ReadWholeFile(it->path() / "comm", 4096);
    std::string comm = name ? name.value() : std::string();
    while (!comm.empty() && comm.back() == '\n') comm.pop_back();
    out += "  " + it->path().filename().string() + " " + comm + "\n";
  }
  out += "\nMappings\n";
  Result<std::string> maps = ReadWholeFile("/proc/self/maps", 4 << 20);
  if (maps) out += maps.value();
  return out;
}

void WriteReportFiles() {
  CrashInfo info;
  info.kind = Utf8ToWide(gRaw.kind);
  info.details = Utf8ToWide(gRaw.details);
  info.threadId = gRaw.threadId;
  DescribeFrames(info);
  const std::filesystem::path dump = CrashFilePath("dmp");
  if (WriteCrashReportFile(dump, Utf8ToWide(DumpText()))) info.attachmentFiles.push_back(Utf8ToWide(dump.string()));
  (void)info.WriteReport();  // a failed write is told on standard error
}

void RunReportThread() {
  for (;;) {
    char wake = 0;
    const ssize_t n = ::read(gWakePipe[0], &wake, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n != 1) return;
    WriteReportFiles();
    const char done = 1;
    (void)!::write(gDonePipe[1], &done, 1);
  }
}

}  // namespace

FatalSignalName NameOfFatalSignal(int signal) {
  switch (signal) {
    case SIGSEGV:
      return {"Access violation", ""};
    case SIGBUS:
      return {"Bus error", ""};
    case SIGILL:
      return {"Illegal instruction", ""};
    case SIGFPE:
      return {"Arithmetic error", ""};
    case SIGABRT:
      return {"abort() was called", "a failed assertion or a runtime check ended the process"};
    default:
      return {};
  }
}

TerminateReason DescribeTerminate() {
  const std::exception_ptr current = std::current_exception();
  if (!current) return {"std::terminate was called", ""};
  std::string type;
  if (const std::type_info* info = abi::__cxa_current_exception_type()) {
    int status = 0;
    char* readable = abi::__cxa_demangle(info->name(), nullptr, nullptr, &status);
    type = status == 0 && readable ? readable : info->name();
    std::free(readable);
  }
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& e) {
    return {"Unhandled C++ exception (" + type + ")", e.what()};
  } catch (...) {
    return {type.empty() ? "Unhandled C++ exception" : "Unhandled C++ exception (" + type + ")",
            "the exception is not derived from std::exception"};
  }
}

void SetReportWatchdogMs(int milliseconds) { gReportWatchdogMs = milliseconds; }

void InstallFatalErrorHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    {
      CrashReporterState& state = CrashReporterStateInstance();
      std::lock_guard lock(state.mutex);
      gAppName[0] = '\0';
      Append(gAppName, sizeof gAppName, WideToUtf8(state.appName).c_str());
    }
    // Loads the unwinder now: the first backtrace may allocate, later ones
    // (in a handler) do not.
    void* primer[4];
    (void)::backtrace(primer, 4);
    // Should the report thread itself crash, its claim parks it and the
    // handler's watchdog ends the wait.
    if (::pipe2(gWakePipe, O_CLOEXEC) == 0 && ::pipe2(gDonePipe, O_CLOEXEC) == 0) {
      std::thread(RunReportThread).detach();
    }
    stack_t stack{};
    stack.ss_sp = gAlternateStack;
    stack.ss_size = sizeof gAlternateStack;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals) ::sigaction(signal, &action, nullptr);
    std::set_terminate(OnTerminate);
  });
}

}  // namespace qz::platform
