#pragma once
// Checked invariants and thread rules.
//
// QZ_ASSERT(condition, "why") states something that must hold; when it does
// not, the process prints the place, the condition and the reason to standard
// error and aborts, so a broken invariant stops at its cause instead of
// corrupting a document later. QZ_UNREACHABLE() marks a branch that cannot be
// taken. Both are active when QZ_CHECKS is 1 (debug and sanitizer builds, and
// the development build; see the root CMakeLists.txt); otherwise the condition
// is not evaluated and QZ_UNREACHABLE() only tells the compiler.
//
// Thread rules: a ThreadAffinity remembers the thread that made its owner;
// QZ_ASSERT_THREAD(affinity) checks that the caller is that thread. Every UI
// thread (one that creates windows and runs a message loop) calls
// MarkUiThread() once; QZ_ASSERT_UI_THREAD() then checks entry points that
// belong to some UI thread.
#include <thread>

#ifndef QZ_CHECKS
#define QZ_CHECKS 0
#endif

namespace qz {

// Prints "file:line: check failed: condition (why)" and aborts.
[[noreturn]] void CheckFailed(const char* file, int line, const char* condition, const char* why) noexcept;

// Marks the calling thread as a UI thread for the rest of its life.
void MarkUiThread() noexcept;
// True on a thread that called MarkUiThread.
bool IsUiThread() noexcept;

// The thread an object belongs to: the one that constructed it, or the one
// that last called Rebind.
class ThreadAffinity {
 public:
  ThreadAffinity() noexcept : owner_(std::this_thread::get_id()) {}
  bool IsCurrent() const noexcept { return owner_ == std::this_thread::get_id(); }
  void Rebind() noexcept { owner_ = std::this_thread::get_id(); }

 private:
  std::thread::id owner_;
};

}  // namespace qz

#if QZ_CHECKS
#define QZ_ASSERT(condition, why) \
  ((condition) ? static_cast<void>(0) : ::qz::CheckFailed(__FILE__, __LINE__, #condition, why))
#define QZ_UNREACHABLE() ::qz::CheckFailed(__FILE__, __LINE__, "unreachable", "a branch that cannot be taken was taken")
#else
// Unevaluated, so variables used only in checks stay "used".
#define QZ_ASSERT(condition, why) static_cast<void>(sizeof(!(condition)))
#define QZ_UNREACHABLE() __builtin_unreachable()
#endif

#define QZ_ASSERT_UI_THREAD() QZ_ASSERT(::qz::IsUiThread(), "called off the UI thread")
#define QZ_ASSERT_THREAD(affinity) QZ_ASSERT((affinity).IsCurrent(), "called off the thread that owns this object")
