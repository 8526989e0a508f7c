#pragma once
// Small JSON helpers for the record reader tests: parse text, serialise and
// parse again, and set or remove a member at a dotted path ("speed.rate").
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.h"

namespace pn::project::test {

using qz::platform::Json;

inline Json ParseJson(std::string_view text) {
  Json value;
  std::string error;
  EXPECT_TRUE(Json::Parse(text, &value, &error)) << error << " in " << text;
  return value;
}

// Through the text form, as a saved document travels.
inline Json ThroughText(const Json& value) { return ParseJson(Json::ToString(value)); }

inline Json WithoutMember(const Json& object, std::string_view key) {
  Json out = Json::Object();
  for (const auto& [name, member] : Json::Members(&object)) {
    if (name != key) out.Set(name, member);
  }
  return out;
}

// Sets the member at the path (objects made on the way); a null
// `replacement` removes it instead.
inline void SetPath(Json& root, std::string_view path, const Json* replacement) {
  const std::size_t dot = path.find('.');
  if (dot == std::string_view::npos) {
    if (replacement) {
      root.Set(path, *replacement);
    } else {
      root = WithoutMember(root, path);
    }
    return;
  }
  const std::string_view head = path.substr(0, dot);
  Json* child = Json::FindMutable(&root, head);
  if (!child) {
    root.Set(head, Json::Object());
    child = Json::FindMutable(&root, head);
  }
  SetPath(*child, path.substr(dot + 1), replacement);
}

// One change of a document object: JSON text for the path's new value, or
// null to remove the member.
struct Patch {
  const char* path;
  const char* json;
};

inline Json Patched(Json object, const std::vector<Patch>& patches) {
  for (const Patch& patch : patches) {
    if (patch.json) {
      const Json value = ParseJson(patch.json);
      SetPath(object, patch.path, &value);
    } else {
      SetPath(object, patch.path, nullptr);
    }
  }
  return object;
}

}  // namespace pn::project::test
