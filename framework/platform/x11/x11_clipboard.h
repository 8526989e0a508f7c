#pragma once
// The desktop clipboard on X11: the CLIPBOARD selection, read and owned by
// selection code of our own on private connections to the X server.
//
// - Reading (any thread, one read at a time): the owner's TARGETS, then one
//   target, through a window of the reading connection; INCR transfers for
//   large data; every size is checked against the caller's limit before it
//   is allocated, and a transfer that makes no progress for two seconds
//   fails.
// - Owning: a thread of its own serves the offers of our last write
//   (TARGETS, TIMESTAMP, each offer, INCR above 256 KiB) until another
//   program takes the clipboard; at exit a running clipboard manager is asked
//   to keep the content (SAVE_TARGETS), so what we copied outlives us.
// - The sequence number counts the XFixes selection events of other owners
//   and our own writes.
//
// Public header free of Xlib.
#include <memory>

#include "platform/clipboard.h"

namespace qz::platform {

// A clipboard on new connections to the X server of DISPLAY; null when
// there is none (or it lacks XFixes).
[[nodiscard]] std::shared_ptr<ClipboardService> OpenX11Clipboard();

// Makes the X11 clipboard the process's service, opened when first used
// (InstallX11Backend does it).
void InstallX11Clipboard();

}  // namespace qz::platform
