#pragma once
// Ids of a project: unsigned 64-bit, 1 to kMaxProjectId, 0 meaning none. One
// counter per project hands them out for every kind of entity.
#include <cstdint>

namespace pn::project {

// 2^48: the largest id a project can hold.
inline constexpr std::uint64_t kMaxProjectId = std::uint64_t{1} << 48;

inline constexpr bool IsValidProjectId(std::uint64_t id) { return id != 0 && id <= kMaxProjectId; }

}  // namespace pn::project
