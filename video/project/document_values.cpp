#include "project/document_values.h"

#include "project/field_table.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pn::project {

using qz::platform::Json;

std::string_view CurveInterpolationName(qz::Interpolation interpolation) {
  return WordFor(kCurveInterpolationWords, static_cast<std::int64_t>(interpolation), kCurveInterpolationFallback);
}

namespace {

// One key of a curve (its interpolation word is written by code).
enum CurveKeyCode { kCurveKeyInterpolation };
constexpr std::array<Field<qz::CurveKey>, 7> kCurveKeyFields = {
    DoubleField(curve_keys::kInHandleX, &qz::CurveKey::inHandleX, 0.33),
    DoubleField(curve_keys::kInHandleY, &qz::CurveKey::inHandleY),
    SpecialField<qz::CurveKey>(curve_keys::kInterpolation, kCurveKeyInterpolation),
    DoubleField(curve_keys::kOutHandleX, &qz::CurveKey::outHandleX, 0.33),
    DoubleField(curve_keys::kOutHandleY, &qz::CurveKey::outHandleY),
    Int64Field(curve_keys::kTime, &qz::CurveKey::time),
    DoubleField(curve_keys::kValue, &qz::CurveKey::value),
};
static_assert(KeysAscending(kCurveKeyFields));

}  // namespace

template <class Out>
void WriteCurve(Out& out, const qz::Curve& curve) {
  out.BeginObject();
  out.Key(curve_keys::kConstant);
  out.Double(curve.baseValue);
  out.Key(curve_keys::kKeys);
  out.BeginArray();
  for (const qz::CurveKey& key : curve.keys) {
    out.BeginObject();
    WriteFields(out, key, kCurveKeyFields, [&](const Field<qz::CurveKey>& f) {
      out.Key(f.key);
      out.String(CurveInterpolationName(key.interpolation));
    });
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
}

Json WriteCurve(const qz::Curve& curve) {
  return BuildJson([&](auto& out) { WriteCurve(out, curve); });
}

template <class Out>
void WriteColor(Out& out, const qz::Color& color) {
  out.BeginObject();
  out.Key(color_keys::kAlpha);
  out.Float(color.a);
  out.Key(color_keys::kBlue);
  out.Float(color.b);
  out.Key(color_keys::kGreen);
  out.Float(color.g);
  out.Key(color_keys::kRed);
  out.Float(color.r);
  out.EndObject();
}

Json WriteColor(const qz::Color& color) {
  return BuildJson([&](auto& out) { WriteColor(out, color); });
}

Json WriteGraphicColor(const GraphicColor& color) {
  Json out = Json::Object();
  SetMember(out, graphic_color_keys::kRed, WriteCurve(color.red));
  SetMember(out, graphic_color_keys::kGreen, WriteCurve(color.green));
  SetMember(out, graphic_color_keys::kBlue, WriteCurve(color.blue));
  SetMember(out, graphic_color_keys::kAlpha, WriteCurve(color.alpha));
  return out;
}

template <class Out>
void WriteRational(Out& out, qz::Rational rational) {
  out.BeginObject();
  out.Key(rational_keys::kDenominator);
  out.Int(rational.denominator);
  out.Key(rational_keys::kNumerator);
  out.Int(rational.numerator);
  out.EndObject();
}

Json WriteRational(qz::Rational rational) {
  return BuildJson([&](auto& out) { WriteRational(out, rational); });
}

template void WriteCurve(qz::platform::JsonWriter&, const qz::Curve&);
template void WriteCurve(qz::platform::JsonTreeWriter&, const qz::Curve&);
template void WriteColor(qz::platform::JsonWriter&, const qz::Color&);
template void WriteColor(qz::platform::JsonTreeWriter&, const qz::Color&);
template void WriteRational(qz::platform::JsonWriter&, qz::Rational);
template void WriteRational(qz::platform::JsonTreeWriter&, qz::Rational);

// --- reading -----------------------------------------------------------------

namespace {

bool Finite(double v) { return std::isfinite(v); }

std::uint64_t Magnitude(std::int64_t v) {
  return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

}  // namespace

bool ReadColor(const Json* value, qz::Color* out, std::string* error) {
  if (!value || !value->IsObject() || !out) return ReportDocumentError(error, "Expected a color object.");
  double c[4] = {Json::DoubleOr(Json::Member(value, color_keys::kRed), 0.0),
                 Json::DoubleOr(Json::Member(value, color_keys::kGreen), 0.0),
                 Json::DoubleOr(Json::Member(value, color_keys::kBlue), 0.0),
                 Json::DoubleOr(Json::Member(value, color_keys::kAlpha), 1.0)};
  for (double& v : c) {
    if (!Finite(v)) return ReportDocumentError(error, "A color contains a non-finite component.");
    v = std::max(std::min(v, 1.0), 0.0);
  }
  *out =
      qz::Color{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), static_cast<float>(c[3])};
  return true;
}

bool ReadCurve(const Json* value, qz::Curve* out, std::string* error) {
  if (!value || !value->IsObject() || !out) return ReportDocumentError(error, "Expected a curve object.");
  const double constant = Json::DoubleOr(Json::Member(value, curve_keys::kConstant), 0.0);
  if (!Finite(constant)) return ReportDocumentError(error, "A curve constant is not finite.");
  qz::Curve curve(constant);
  const Json* keys = Json::Member(value, curve_keys::kKeys);
  if (keys && !keys->IsNull()) {
    if (!keys->IsArray()) return ReportDocumentError(error, "Curve keys must be an array.");
    for (const Json& k : Json::Elements(keys)) {
      if (!k.IsObject()) return ReportDocumentError(error, "A curve key is not an object.");
      qz::CurveKey key;
      static_cast<void>(ReadFields(&k, key, kCurveKeyFields, nullptr));  // no Id row: cannot fail
      const Json* word = Json::Member(&k, curve_keys::kInterpolation);
      const std::string_view name = word && word->IsString() ? Json::StringView(word) : std::string_view("linear");
      const std::optional<std::int32_t> interpolation = ValueOfWord(kCurveInterpolationWords, name);
      if (!interpolation) return ReportDocumentError(error, "A curve key has an unknown interpolation.");
      key.interpolation = static_cast<qz::Interpolation>(*interpolation);
      if (!Finite(key.value) || !Finite(key.outHandleX) || !Finite(key.outHandleY) || !Finite(key.inHandleX) ||
          !Finite(key.inHandleY))
        return ReportDocumentError(error, "A curve key contains a non-finite value.");
      curve.InsertKey(key);
    }
  }
  *out = std::move(curve);
  return true;
}

bool ReadId(const Json* value, std::string_view noun, std::uint64_t* out, std::string* error) {
  if (Json::Int64Or(value, 0) < 0) {
    if (error) *error = std::string("A ").append(noun).append(" has a negative id, which is not an id.");
    return false;
  }
  const std::uint64_t id = Json::UInt64Or(value, 0);
  if (id > kMaxProjectId) {
    if (error) *error = std::string("A ").append(noun).append(" has an id outside the range a project can hold.");
    return false;
  }
  if (out) *out = id;
  return true;
}

bool ReadRational(const Json* value, qz::Rational* out, std::string* error) {
  if (!value || !value->IsObject()) return ReportDocumentError(error, "Expected a rational object.");
  std::int64_t num = Json::Int64Or(Json::Member(value, rational_keys::kNumerator), 0);
  std::int64_t den = Json::Int64Or(Json::Member(value, rational_keys::kDenominator), 1);
  if (den == 0) return ReportDocumentError(error, "A rational denominator is zero.");
  // Reduce on magnitudes so that INT64_MIN cannot overflow a negation.
  const bool negative = (num < 0) != (den < 0);
  std::uint64_t n = Magnitude(num), d = Magnitude(den);
  if (n == 0) {
    d = 1;
  } else {
    std::uint64_t a = n, b = d;
    while (b != 0) {
      const std::uint64_t t = a % b;
      a = b;
      b = t;
    }
    n /= a;
    d /= a;
  }
  // A magnitude of 2^63 has no positive signed form; such a value cannot be
  // a real rate or time base, so it saturates rather than wraps.
  constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (d > kMax) d = kMax;
  qz::Rational r;
  if (negative)
    r.numerator = n > kMax ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(n);
  else
    r.numerator = static_cast<std::int64_t>(std::min(n, kMax));
  r.denominator = static_cast<std::int64_t>(d);
  if (out) *out = r;
  return true;
}

void ReadOptionalRational(const Json* object, std::string_view key, qz::Rational* out) {
  if (!out) return;
  const Json* member = Json::Member(object, key);
  if (!member) return;
  qz::Rational r;
  if (ReadRational(member, &r, nullptr)) *out = r;
}

float ReadFloat(const Json* value) {
  const double number = Json::DoubleOr(value, 0);
  if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) return 0.0f;
  return static_cast<float>(number);
}

std::int64_t SaturatingInt64Or(const Json* value, std::int64_t fallback) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  if (!value) return fallback;
  if (value->kind() == Json::Kind::UInt64) {
    const std::uint64_t u = Json::UInt64Or(value, 0);
    return u > static_cast<std::uint64_t>(kMax) ? kMax : static_cast<std::int64_t>(u);
  }
  if (value->kind() == Json::Kind::Double) {
    const double d = Json::DoubleOr(value, 0);
    if (std::isnan(d)) return fallback;
    if (d >= 9223372036854775807.0) return kMax;
    if (d <= -9223372036854775808.0) return kMin;
  }
  return Json::Int64Or(value, fallback);
}

}  // namespace pn::project
