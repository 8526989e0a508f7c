#pragma once
// Small member readers shared by the graphic record readers
// (graphic_reader.cpp, graphic_node_reader.cpp, graphic_definition_reader.cpp).
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/curve.h"
#include "foundation/json.h"
#include "project/document_values.h"

namespace pn::project::graphic_reading {

using qz::platform::Json;

// The member under `key`, or null when the object has no such key (a member
// holding JSON null is present). Json::Member cannot tell the two apart.
inline const Json* Find(const Json* object, std::string_view key) {
  return Json::Contains(object, key) ? Json::Member(object, key) : nullptr;
}

// A required curve member; a failure keeps the curve reader's message.
inline bool CurveMember(const Json* object, std::string_view key, qz::Curve* out, std::string* error) {
  return ReadCurve(Json::Member(object, key), out, error);
}

// A curve member read only when the key is present (whatever its value);
// absent keeps `out` as it is.
inline bool OptionalCurveMember(const Json* object, std::string_view key, qz::Curve* out, std::string* error) {
  const Json* member = Find(object, key);
  return !member || ReadCurve(member, out, error);
}

// The word of a string member; none when absent, not a string or no word.
template <std::size_t N>
std::optional<std::int32_t> WordMember(const Json* member, const std::array<std::string_view, N>& words) {
  if (!member || !member->IsString()) return std::nullopt;
  return ValueOfWord(words, Json::StringView(member));
}

// A JSON number as whole ticks (a double rounded half away from zero). False
// for anything else, and for numbers that no signed 64-bit tick can hold.
inline bool TickValue(const Json* value, std::int64_t* out) {
  if (!Json::IsNumber(value)) return false;
  if (value->kind() == Json::Kind::UInt64 &&
      Json::UInt64Or(value, 0) > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return false;
  if (value->kind() == Json::Kind::Double) {
    const double d = Json::DoubleOr(value, 0.0);
    if (!std::isfinite(d) || std::fabs(d) >= 9223372036854775807.0) return false;
  }
  *out = Json::Int64Or(value, 0);
  return true;
}

}  // namespace pn::project::graphic_reading
