#pragma once
// Small JSON helpers for the record reader and writer tests: parse and print
// text, serialise and parse again, member names, and set or remove a member
// at a dotted path ("speed.rate").
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/json.h"

namespace pn::project::test {

using qz::platform::Json;

inline Json Parse(std::string_view text) {
  Json value;
  std::string error;
  EXPECT_TRUE(Json::Parse(text, &value, &error)) << error << " in " << text;
  return value;
}

// Compact JSON text of a value.
inline std::string Text(const Json& value) { return Json::ToString(value); }

// Through the text form, as a saved document travels.
inline Json ThroughText(const Json& value) { return Parse(Json::ToString(value)); }

// `object` with `key` set to `value`.
inline Json With(Json object, std::string_view key, Json value) {
  object.Set(key, std::move(value));
  return object;
}

// `object` without `key`.
inline Json Without(const Json& object, std::string_view key) {
  Json out = Json::Object();
  for (const auto& [name, member] : Json::Members(&object)) {
    if (name != key) out.Set(name, member);
  }
  return out;
}

// The member names of an object.
inline std::set<std::string> Keys(const Json& object) {
  std::set<std::string> keys;
  for (const auto& [key, value] : Json::Members(&object)) keys.insert(std::string(key));
  return keys;
}

// The text of a curve that holds `value` and has no keys.
inline std::string C(const char* value) { return std::string(R"({"constant":)") + value + R"(,"keys":[]})"; }

// Sets the member at the path (objects made on the way); a null
// `replacement` removes it instead.
inline void SetPath(Json& root, std::string_view path, const Json* replacement) {
  const std::size_t dot = path.find('.');
  if (dot == std::string_view::npos) {
    if (replacement) {
      root.Set(path, *replacement);
    } else {
      root = Without(root, path);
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
      const Json value = Parse(patch.json);
      SetPath(object, patch.path, &value);
    } else {
      SetPath(object, patch.path, nullptr);
    }
  }
  return object;
}

}  // namespace pn::project::test
