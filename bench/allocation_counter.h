#pragma once
// Counts every heap allocation made through the global operator new, on any
// thread, for the benchmarks that report allocations per frame. Linking
// this file replaces the program's operator new and delete (through malloc
// and free); allocations of C code (malloc itself) are not counted.
#include <cstdint>

namespace qz::bench {

// Allocations through operator new since the program started.
std::uint64_t Allocations();

}  // namespace qz::bench
