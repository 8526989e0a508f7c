#pragma once
// The fatal error handlers: signal handlers for SIGSEGV, SIGBUS, SIGILL,
// SIGFPE and SIGABRT on an alternate stack, and a terminate handler
// (uncaught exceptions, pure virtual calls). A handler claims the crash
// (one thread reports, later ones wait), names it from a signal table,
// saves the registers and the raw stack (backtrace, primed at installation)
// and wakes the report thread started at installation, which symbolises the
// stack and writes the ".log" report and its ".dmp" companion (registers,
// stack, threads, mappings as text) under one stem. The handler waits for
// it at most ten seconds (a watchdog: the report thread may block on a lock
// the crashed thread held), then restores the default action and raises the
// signal again: the process dies by the signal, never by returning into the
// faulting instruction. The signal handler does only async-signal-safe
// work.
#include <cstdint>
#include <string>

namespace qz::platform {

// The kind and details of a fatal signal ("Access violation", "address
// 0x0000000000000010"); the kind is empty for a signal not handled here.
struct FatalSignalName {
  const char* kind = "";
  const char* details = "";
};
[[nodiscard]] FatalSignalName NameOfFatalSignal(int signal);

// The kind and details of std::terminate with the current exception, if
// any ("Unhandled C++ exception (std::runtime_error)", its what()).
struct TerminateReason {
  std::string kind;
  std::string details;
};
[[nodiscard]] TerminateReason DescribeTerminate();

// How long a handler waits for the report thread (ten seconds); tests of
// the watchdog shorten it. Any thread.
inline constexpr int kDefaultReportWatchdogMs = 10000;
void SetReportWatchdogMs(int milliseconds);

// Installs the handlers once per process (later calls do nothing); the
// calling thread gets the alternate stack. The app name of the crash line
// is the crash reporter's.
void InstallFatalErrorHandlers();

}  // namespace qz::platform
