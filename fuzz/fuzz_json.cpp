// Reader fuzz target: any bytes either fail cleanly or parse into a value
// whose text form reads back to the same value.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/json.h"

namespace {

using qz::platform::Json;

// Equal as values; a double with an integral value may come back as an
// integer kind, since the writer prints 2.0 as 2.
bool SameValue(const Json& a, const Json& b) {
  if (Json::IsNumber(&a) && Json::IsNumber(&b)) {
    if (a.kind() == b.kind()) return a == b;
    return Json::DoubleOr(&a, 0) == Json::DoubleOr(&b, 1);
  }
  if (a.kind() != b.kind()) return false;
  if (a.IsArray()) {
    auto x = Json::Elements(&a);
    auto y = Json::Elements(&b);
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
      if (!SameValue(x[i], y[i])) return false;
    return true;
  }
  if (a.IsObject()) {
    auto x = Json::Members(&a);
    auto y = Json::Members(&b);
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
      if (x[i].Key() != y[i].Key() || !SameValue(x[i].Value(), y[i].Value())) return false;
    return true;
  }
  return a == b;
}

// Keys strictly ascending at every level, each found by lookup.
bool Ordered(const Json& v) {
  if (v.IsObject()) {
    const auto members = Json::Members(&v);
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (i && !(members[i - 1].Key() < members[i].Key())) return false;
      if (Json::Member(&v, members[i].Key()) != &members[i].Value()) return false;
      if (!Ordered(members[i].Value())) return false;
    }
  }
  for (const Json& e : Json::Elements(&v))
    if (!Ordered(e)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the reader's options.
  const std::uint8_t flags = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  int calls = 0;
  Json::CancelFn cancel;
  if (flags & 1) cancel = [&] { return ++calls > static_cast<int>(flags >> 4); };
  std::uint64_t budget = 0;
  Json::AdmitFn admit;
  if (flags & 2) admit = [&](std::uint64_t bytes) { return (budget += bytes) < (std::uint64_t{1} << 20); };
  Json value;
  const qz::Status parsed = Json::Parse(text, &value, cancel, admit, (flags & 4) != 0);
  if (!parsed) {
    if (parsed.message().empty()) std::abort();
    // Only a stop the caller asked for is reported as one.
    if (parsed.code() == qz::ErrorCode::Canceled && calls <= static_cast<int>(flags >> 4)) std::abort();
    return 0;
  }
  if (!Ordered(value)) std::abort();
  for (int indent : {0, 2}) {
    const std::string written = Json::ToString(value, indent);
    Json back;
    if (!Json::Parse(written, &back)) std::abort();
    if (!SameValue(value, back)) std::abort();
    // Integral doubles change kind once; after that the text is stable.
    const std::string again = Json::ToString(back, indent);
    Json third;
    if (!Json::Parse(again, &third) || Json::ToString(third, indent) != again) std::abort();
  }
  Json copy = value;
  if (!(copy == value)) std::abort();
  return 0;
}
