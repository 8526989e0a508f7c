#pragma once
// Wakes a window's UI thread from any thread, coalescing any number of
// requests into one delivery: the first request calls the callback (which
// signals the UI thread's loop), later ones only find `pending` already set
// until the UI thread takes it.
//
// A CoalescedWake is a handle: copies share one state, so the window keeps
// one and hands copies to the threads that want to wake it. The state
// outlives the window when a copy does; after Close every request is
// ignored.
#include <functional>
#include <memory>
#include <mutex>

namespace qz::platform {

class CoalescedWake {
 public:
  struct State {
    std::mutex mutex;
    std::function<bool()> callback;
    bool pending = false;
    bool closed = false;
  };

  CoalescedWake() : state_(std::make_shared<State>()) {}

  // Owner (UI thread). Replaces the callback unless closed; a request that
  // arrived before is delivered at once, and stays pending for the next
  // request when the callback reports failure.
  void SetCallback(std::function<bool()> callback);
  // Owner: no further delivery; the callback is destroyed.
  void Close();
  // Owner: takes the pending request (false when none, or closed).
  bool TakePending();

  // Any thread: asks for a wake. Calls the callback only when no request is
  // pending yet; when it reports failure the request is dropped so that the
  // next one tries again. False when closed or the callback failed.
  [[nodiscard]] bool Request() const;

  bool IsClosed() const;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace qz::platform
