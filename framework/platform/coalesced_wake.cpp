#include "platform/coalesced_wake.h"

namespace qz::platform {

void CoalescedWake::SetCallback(std::function<bool()> callback) {
  std::lock_guard lock(state_->mutex);
  if (state_->closed) return;
  state_->callback = std::move(callback);
  if (state_->pending && state_->callback && !state_->callback()) state_->pending = false;
}

void CoalescedWake::Close() {
  std::function<bool()> dropped;
  {
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
    state_->pending = false;
    dropped = std::move(state_->callback);
    state_->callback = nullptr;
  }
  // Destroyed outside the lock: what it captured may take locks of its own.
}

bool CoalescedWake::TakePending() {
  std::lock_guard lock(state_->mutex);
  if (state_->closed || !state_->pending) return false;
  state_->pending = false;
  return true;
}

bool CoalescedWake::Request() const {
  std::lock_guard lock(state_->mutex);
  if (state_->closed) return false;
  if (state_->pending) return true;
  state_->pending = true;
  // Without a callback yet the request waits for SetCallback.
  if (state_->callback && !state_->callback()) {
    state_->pending = false;
    return false;
  }
  return true;
}

bool CoalescedWake::IsClosed() const {
  std::lock_guard lock(state_->mutex);
  return state_->closed;
}

}  // namespace qz::platform
