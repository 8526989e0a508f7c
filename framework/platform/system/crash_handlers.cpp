#include "platform/system/crash_handlers.h"

#include <cxxabi.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <mutex>
#include <typeinfo>

#include "foundation/utf.h"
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
  // returns, before the faulting instruction could run again. A signal that
  // cannot be delivered (SIGABRT raised with it blocked elsewhere) ends the
  // process here.
  ::sigset_t unblock;
  ::sigemptyset(&unblock);
  ::sigaddset(&unblock, signal);
  ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  ::_exit(128 + signal);
}

void OnFatalSignal(int signal, siginfo_t* info, void*) {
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
  WriteCrashLine(name.kind, details);
  errno = savedErrno;
  DieBySignal(signal);
}

void OnTerminate() {
  if (ClaimCrashHandling(CurrentCrashThreadId())) {
    const TerminateReason reason = DescribeTerminate();
    WriteCrashLine(reason.kind.c_str(), reason.details.c_str());
  }
  DieBySignal(SIGABRT);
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

void InstallFatalErrorHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    {
      CrashReporterState& state = CrashReporterStateInstance();
      std::lock_guard lock(state.mutex);
      gAppName[0] = '\0';
      Append(gAppName, sizeof gAppName, WideToUtf8(state.appName).c_str());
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
