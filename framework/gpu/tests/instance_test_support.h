#pragma once
// Instances made in code for the tests of the bounds, regions and damage.
#include <vector>

#include "ui/render/instance_builder.h"

namespace qz::ui::render {

inline std::vector<MatrixRecord> IdentityMatrices() {
  MatrixRecord m;
  m.m = {1, 0, 0, 1, 0, 0};
  return {m};
}

// A filled rectangle under matrix 0, unclipped.
inline InstanceRecord RectInstance(float x, float y, float width, float height, std::uint32_t color = 0xFF000000u) {
  InstanceRecord instance;
  instance.geometry = {x, y, width, height};
  instance.clip = {-1e7f, -1e7f, 1e7f, 1e7f};
  instance.color = color;
  return instance;
}

}  // namespace qz::ui::render
