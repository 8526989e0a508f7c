#pragma once
// Large JSON documents that live only to be written out or read once: a
// per-thread arena for their blocks, and compact text written in pieces
// rather than into one string.
//
// A project document of a few thousand clips is a tree of half a million
// blocks. From the general heap they scatter, so writing the tree out walks
// memory at random and freeing it costs as much again; from an arena they lie
// in building order, the walk streams, and freeing is a few chunk releases.
#include <cstddef>
#include <functional>
#include <string_view>

#include "foundation/json.h"

namespace qz::platform {

// While an arena is alive, every block that Json values allocate on this
// thread comes from its chunks. Blocks freed meanwhile are reused by the
// arena; the chunks return to the system when it ends.
//
// Contract: every Json value built on this thread while the arena lives must
// be destroyed before the arena is. Build the document, use it, let it go,
// all inside the arena's scope; never let such a value escape into a cache, a
// static or another thread. Values made before the arena may be read, copied
// and destroyed meanwhile, but not changed (a new member would come from the
// arena). Arenas nest: the innermost serves, and each takes back its own
// blocks. Made and destroyed on one thread; not movable.
class JsonBuildArena {
 public:
  JsonBuildArena();
  ~JsonBuildArena();
  JsonBuildArena(const JsonBuildArena&) = delete;
  JsonBuildArena& operator=(const JsonBuildArena&) = delete;

  // Bytes the arena holds from the system (its chunks).
  std::size_t ReservedBytes() const noexcept;

  // Lets go of `value` at once: it becomes null without its blocks being
  // handed back one by one, and all of the arena's memory is free again for
  // what is built next (its largest chunk is kept, the others returned).
  // Only for a value built wholly inside this arena, and only when nothing
  // else built in the arena is still alive.
  void Recycle(Json& value) noexcept;

 private:
  void* state_;
};

// Receives one piece of text; false stops the writing.
using JsonTextSink = std::function<bool(std::string_view piece)>;

// The compact text of `value` (exactly Json::ToString(value)), handed to
// `sink` in pieces of about `pieceBytes` (a long string may make one piece
// longer; the last is shorter). The pieces are valid only during the call.
// False when the sink stopped the writing.
[[nodiscard]] bool WriteJsonText(const Json& value, const JsonTextSink& sink,
                                 std::size_t pieceBytes = std::size_t{1} << 20);
// The same, and `notFinite` tells whether the value held a number that is not
// finite (a NaN or an infinity has no JSON form: it is written as 0), so that
// a writer that must not store a wrong number needs no walk of its own.
[[nodiscard]] bool WriteJsonText(const Json& value, const JsonTextSink& sink, std::size_t pieceBytes, bool& notFinite);

}  // namespace qz::platform
