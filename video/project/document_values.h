#pragma once
// The value shapes every record of the project document is built from: the
// curve object, the colour object, the animated colour (four curves) and the
// rational object, plus the word tables that name small enumerations.
//
// Each key table below is the one list of member names of its shape: the
// writers here use it, and so does the document reader, so the two cannot
// drift apart. Writers are pure functions of their argument and run on any
// thread. Floats are written in their shortest float form (Json(float)).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/color.h"
#include "foundation/curve.h"
#include "foundation/json.h"
#include "foundation/json_writer.h"
#include "foundation/ticks.h"
#include "project/graphic_instance.h"
#include "project/project_id.h"

namespace pn::project {

// Sets one member of a document object (the object keeps members sorted).
inline void SetMember(qz::platform::Json& object, std::string_view key, qz::platform::Json value) {
  object.Set(key, std::move(value));
}

// --- writing ---------------------------------------------------------------
// A record's writer is one template over its output: a
// qz::platform::JsonWriter (the document's text, straight from the model) or
// a qz::platform::JsonTreeWriter (a tree, for the callers that want one).
// Members are emitted in ascending key order, the order of the tree's
// members, so both give the same text. The templates are instantiated for
// the two outputs in their .cpp files.

// The tree `write(out)` emits.
template <class Write>
qz::platform::Json BuildJson(Write&& write) {
  qz::platform::JsonTreeWriter out;
  write(out);
  return out.Take();
}

// --- reading ---------------------------------------------------------------
// Every reader of the project document has one shape: it takes the JSON value
// to read (null pointer = absent member = JSON null), the record to fill and
// an optional error text. It builds its result in a local value and replaces
// the record only on success; on failure it leaves the record alone, puts one
// English sentence into the error text when given and returns false. A caller
// that passes no error text ignores the failure and keeps its previous value;
// one that passes its own stops at the first failure.

// Stores the message in `error` when given; returns false.
inline bool ReportDocumentError(std::string* error, std::string_view message) {
  if (error) error->assign(message);
  return false;
}

// The colour object: missing r, g, b read 0 and a missing a reads 1; a
// component must be finite and is clamped to 0..1.
[[nodiscard]] bool ReadColor(const qz::platform::Json* value, qz::Color* out, std::string* error);
// The curve object (see the key table below).
[[nodiscard]] bool ReadCurve(const qz::platform::Json* value, qz::Curve* out, std::string* error);
// An id: absent, null or not a number reads 0 (the caller decides whether 0 is
// allowed); a negative id or one above kMaxProjectId is refused with a
// sentence naming `noun` ("clip", "effect", ...).
[[nodiscard]] bool ReadId(const qz::platform::Json* value, std::string_view noun, std::uint64_t* out,
                          std::string* error);
// The rational object, reduced, with a positive denominator; "den" of 0 is
// refused.
[[nodiscard]] bool ReadRational(const qz::platform::Json* value, qz::Rational* out, std::string* error);
// The rational under `key` when `object` holds it and it reads; otherwise
// `out` is left alone.
void ReadOptionalRational(const qz::platform::Json* object, std::string_view key, qz::Rational* out);

// A float member: a number that is no finite 32-bit float reads as 0.
float ReadFloat(const qz::platform::Json* value);

// A signed integer as Json::Int64Or reads it, except that a number beyond
// the 64-bit range saturates instead of reading as `fallback`: a huge count
// or time must fail the caller's range check, not pass as the default.
std::int64_t SaturatingInt64Or(const qz::platform::Json* value, std::int64_t fallback);

// --- word tables -----------------------------------------------------------
// A word table lists the document word of each value 0..N-1 of an
// enumeration. Words compare exactly (case included).

// The word of `value`; a value outside the table gives the word of `fallback`.
template <std::size_t N>
constexpr std::string_view WordFor(const std::array<std::string_view, N>& words, std::int64_t value,
                                   std::size_t fallback) {
  return value >= 0 && static_cast<std::uint64_t>(value) < N ? words[static_cast<std::size_t>(value)] : words[fallback];
}

// The first value whose word is exactly `word`; none when no entry matches.
template <std::size_t N>
constexpr std::optional<std::int32_t> ValueOfWord(const std::array<std::string_view, N>& words, std::string_view word) {
  for (std::size_t i = 0; i < N; ++i)
    if (words[i] == word) return static_cast<std::int32_t>(i);
  return std::nullopt;
}

// --- curve object ----------------------------------------------------------
// {"constant", "keys": [{"time", "value", "interpolation", "outHandleX",
// "outHandleY", "inHandleX", "inHandleY"}, ...]}; every member always written.
namespace curve_keys {
inline constexpr std::string_view kConstant = "constant";
inline constexpr std::string_view kKeys = "keys";
// Members of one key object.
inline constexpr std::string_view kTime = "time";
inline constexpr std::string_view kValue = "value";
inline constexpr std::string_view kInterpolation = "interpolation";
inline constexpr std::string_view kOutHandleX = "outHandleX";
inline constexpr std::string_view kOutHandleY = "outHandleY";
inline constexpr std::string_view kInHandleX = "inHandleX";
inline constexpr std::string_view kInHandleY = "inHandleY";
}  // namespace curve_keys

// Key interpolation: 0 hold, 1 linear, 2 bezier. Any other value is written
// "linear". Reading: a missing word is linear; a word outside the table
// makes the document invalid.
inline constexpr std::array<std::string_view, 3> kCurveInterpolationWords = {"hold", "linear", "bezier"};
inline constexpr std::size_t kCurveInterpolationFallback = 1;

std::string_view CurveInterpolationName(qz::Interpolation interpolation);

// The curve object. Reading (document reader): missing "constant" 0, missing
// "keys" none, missing key members: time 0, value 0, handles 0.33 / 0; every
// number finite; keys inserted one by one in time order, a later key at an
// equal time replacing the earlier one.
qz::platform::Json WriteCurve(const qz::Curve& curve);
template <class Out>
void WriteCurve(Out& out, const qz::Curve& curve);
// A member holding a curve object.
template <class Out>
void WriteCurveMember(Out& out, std::string_view key, const qz::Curve& curve) {
  out.Key(key);
  WriteCurve(out, curve);
}

// --- colour object ---------------------------------------------------------
// {"r", "g", "b", "a"}, every member always written. Reading: missing r, g, b
// are 0, a missing a is 1; components must be finite and are clamped to 0..1.
namespace color_keys {
inline constexpr std::string_view kRed = "r";
inline constexpr std::string_view kGreen = "g";
inline constexpr std::string_view kBlue = "b";
inline constexpr std::string_view kAlpha = "a";
}  // namespace color_keys

qz::platform::Json WriteColor(const qz::Color& color);
template <class Out>
void WriteColor(Out& out, const qz::Color& color);

// --- animated colour -------------------------------------------------------
// {"red", "green", "blue", "alpha"}: four curves, always written.
namespace graphic_color_keys {
inline constexpr std::string_view kRed = "red";
inline constexpr std::string_view kGreen = "green";
inline constexpr std::string_view kBlue = "blue";
inline constexpr std::string_view kAlpha = "alpha";
}  // namespace graphic_color_keys

qz::platform::Json WriteGraphicColor(const GraphicColor& color);

// --- rational object -------------------------------------------------------
// {"num", "den"}, both signed integers, always written.
namespace rational_keys {
inline constexpr std::string_view kNumerator = "num";
inline constexpr std::string_view kDenominator = "den";
}  // namespace rational_keys

qz::platform::Json WriteRational(qz::Rational rational);
template <class Out>
void WriteRational(Out& out, qz::Rational rational);

}  // namespace pn::project
