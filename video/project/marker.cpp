#include "project/marker.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "project/document_values.h"
#include "project/field_table.h"

namespace pn::project {

namespace {

enum MarkerCode { kMarkerColor, kMarkerKind };

// "id" reads as 0 when absent or null (a fresh id is given later); "time"
// and "duration" saturate so that a huge one fails the range check.
constexpr std::array<Field<Marker>, 7> kMarkerFields = {
    SpecialField<Marker>(marker_keys::kColor, kMarkerColor),
    WideTextField(marker_keys::kComment, &Marker::comment),
    Int64Field(marker_keys::kDuration, &Marker::duration, Written::Always, Clamp::Saturating),
    IdField(marker_keys::kId, &Marker::id, "marker"),
    SpecialField<Marker>(marker_keys::kKind, kMarkerKind),
    WideTextField(marker_keys::kName, &Marker::name),
    Int64Field(marker_keys::kTime, &Marker::time, Written::Always, Clamp::Saturating),
};
static_assert(KeysAscending(kMarkerFields));

}  // namespace

template <class Out>
void WriteMarker(Out& out, const Marker& marker) {
  out.BeginObject();
  WriteFields(out, marker, kMarkerFields, [&](const Field<Marker>& f) {
    switch (f.special) {
      case kMarkerColor:
        out.Key(f.key);
        out.Int(marker.color);
        break;
      case kMarkerKind:
        // Only beat markers name their kind.
        if (marker.kind == kMarkerBeat) out.Member(f.key, marker_keys::kBeatKind);
        break;
    }
  });
  out.EndObject();
}

qz::platform::Json WriteMarkerJson(const Marker& marker) {
  return BuildJson([&](auto& out) { WriteMarker(out, marker); });
}

template void WriteMarker(qz::platform::JsonWriter&, const Marker&);
template void WriteMarker(qz::platform::JsonTreeWriter&, const Marker&);

namespace {

using qz::platform::Json;

// The low 32 bits of an integer colour value (of either integer kind).
std::int32_t LowColorBits(const Json* value) {
  const std::uint64_t bits = value && value->kind() == Json::Kind::UInt64
                                 ? Json::UInt64Or(value, 0)
                                 : static_cast<std::uint64_t>(Json::Int64Or(value, 0));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
}

}  // namespace

bool ReadMarker(const Json* value, Marker* out, std::string* error) {
  namespace keys = marker_keys;
  if (!out) return ReportDocumentError(error, "A marker has no destination.");
  if (!value || !value->IsObject()) return ReportDocumentError(error, "Expected a marker object.");
  Marker marker;
  if (!ReadFields(value, marker, kMarkerFields, error)) return false;
  marker.color = LowColorBits(Json::Member(value, keys::kColor));
  const Json* kind = Json::Member(value, keys::kKind);
  marker.kind = kind && kind->IsString() && Json::StringView(kind) == keys::kBeatKind ? kMarkerBeat : kMarkerNote;
  if (marker.time < 0 || marker.duration < 0)
    return ReportDocumentError(error, "A marker contains an invalid time range.");
  *out = std::move(marker);
  return true;
}

}  // namespace pn::project
