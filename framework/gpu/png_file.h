#pragma once
// PNG snapshots of 32-bit images held in memory: saved frames, screenshots,
// recorded motion frames and still exports. The file is published whole
// (a reader sees the old file or the new one, never a mix) and a second
// writer of the same path at the same moment is refused.
//
// Any thread. Failures are reported by the result only.
#include <cstdint>
#include <filesystem>

namespace qz::ui {

// `pixels`: rows top to bottom, each `width` pixels of B, G, R, A bytes,
// rows directly after each other. `premultiplied`: the colour channels are
// already multiplied by alpha (they are divided out again: PNG stores
// straight alpha). False for an empty path, no pixels, a size below 1, an
// image too large for PNG, or a failed encode or publish (the target is
// then untouched).
[[nodiscard]] bool SavePngFile(const std::filesystem::path& path, const std::uint8_t* pixels, int width, int height,
                               bool premultiplied);

// The encoding step: writes the PNG to `path` directly (no publishing).
[[nodiscard]] bool WritePngStream(const std::filesystem::path& path, const std::uint8_t* pixels, int width, int height,
                                  bool premultiplied);

}  // namespace qz::ui
