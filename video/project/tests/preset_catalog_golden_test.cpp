// The built-in preset catalogs (looks, film presets, particle presets), every
// field of every entry written out as canonical text and compared with the
// golden files under tests/data. A change to a catalog's contents, however it
// is stored, shows here as the first entry that differs; a deliberate change
// is accepted by copying the actual text the failure names over the golden
// file.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/utf.h"
#include "project/film_presets.h"
#include "project/look_presets.h"
#include "project/particles.h"
#include "testing/test_support.h"

namespace pn::project {
namespace {

// Shortest text that reads back as the same double.
std::string NumberText(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  EXPECT_EQ(error, std::errc());
  return std::string(buffer, end);
}

class Writer {
 public:
  void Line(int depth, std::string_view label, std::string_view value) {
    text_.append(static_cast<std::size_t>(depth) * 2, ' ');
    text_ += label;
    text_ += ": ";
    text_ += value;
    text_ += '\n';
  }
  void Text(int depth, std::string_view label, std::u16string_view value) { Line(depth, label, qz::WideToUtf8(value)); }
  void Value(int depth, std::string_view label, double value) { Line(depth, label, NumberText(value)); }

  void Curve(int depth, std::string_view label, const qz::Curve& curve) {
    Value(depth, label, curve.baseValue);
    for (const qz::CurveKey& key : curve.keys) {
      Line(depth + 1, "key",
           std::to_string(key.time) + " " + NumberText(key.value) + " " +
               std::to_string(static_cast<int>(key.interpolation)) + " out " + NumberText(key.outHandleX) + " " +
               NumberText(key.outHandleY) + " in " + NumberText(key.inHandleX) + " " + NumberText(key.inHandleY));
    }
  }

  void Ramp(int depth, const qz::color::GradientRamp& ramp) {
    Value(depth, "shape", ramp.shape);
    Value(depth, "repeat", ramp.repeat);
    Value(depth, "space", ramp.space);
    Value(depth, "reverse", ramp.reverse);
    Value(depth, "dither", ramp.dither);
    Curve(depth, "angle", ramp.angle);
    Curve(depth, "centerX", ramp.centerX);
    Curve(depth, "centerY", ramp.centerY);
    Curve(depth, "scale", ramp.scale);
    Curve(depth, "aspect", ramp.aspect);
    Value(depth, "color stops", static_cast<double>(ramp.colorStops.size()));
    for (const qz::color::GradientColorStop& stop : ramp.colorStops) {
      Value(depth + 1, "id", static_cast<double>(stop.id));
      Curve(depth + 2, "offset", stop.offset);
      Curve(depth + 2, "red", stop.red);
      Curve(depth + 2, "green", stop.green);
      Curve(depth + 2, "blue", stop.blue);
      Curve(depth + 2, "midpoint", stop.midpoint);
      Value(depth + 2, "interpolation", stop.interpolation);
    }
    Value(depth, "opacity stops", static_cast<double>(ramp.opacityStops.size()));
    for (const qz::color::GradientOpacityStop& stop : ramp.opacityStops) {
      Value(depth + 1, "id", static_cast<double>(stop.id));
      Curve(depth + 2, "offset", stop.offset);
      Curve(depth + 2, "alpha", stop.alpha);
      Curve(depth + 2, "midpoint", stop.midpoint);
      Value(depth + 2, "interpolation", stop.interpolation);
    }
  }

  template <typename Entry>
  void Values(int depth, std::string_view label, const Entry& values) {
    Value(depth, label, static_cast<double>(values.size()));
    for (const auto& entry : values) Line(depth + 1, qz::WideToUtf8(entry.parameter), NumberText(entry.value));
  }

  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

std::string LookPresetsText() {
  Writer out;
  const std::vector<LookPreset>& looks = BuiltinLookPresets();
  out.Value(0, "looks", static_cast<double>(looks.size()));
  for (std::size_t i = 0; i < looks.size(); ++i) {
    const LookPreset& look = looks[i];
    out.Value(0, "look", static_cast<double>(i));
    out.Text(1, "name", look.name);
    out.Text(1, "category", look.category);
    out.Text(1, "description", look.description);
    out.Values(1, "recipe", look.recipe);
  }
  return out.Take();
}

std::string FilmPresetsText() {
  Writer out;
  const std::vector<FilmLookPreset>& presets = FilmLookPresets();
  out.Value(0, "film presets", static_cast<double>(presets.size()));
  for (std::size_t i = 0; i < presets.size(); ++i) {
    const FilmLookPreset& preset = presets[i];
    out.Value(0, "film preset", static_cast<double>(i));
    out.Line(1, "id", preset.id);
    out.Value(1, "revision", preset.revision);
    out.Text(1, "name", preset.name);
    out.Text(1, "description", preset.description);
    out.Value(1, "effect type", preset.effectType);
    out.Values(1, "values", preset.values);
    out.Text(1, "strength", preset.strength);
    out.Line(1, "ramp", preset.makeRamp ? "yes" : "no");
    if (preset.makeRamp) out.Ramp(2, preset.makeRamp());
  }
  return out.Take();
}

std::string ParticlePresetsText() {
  Writer out;
  const std::vector<ParticlePreset>& presets = BuiltinParticlePresets();
  out.Value(0, "particle presets", static_cast<double>(presets.size()));
  for (std::size_t i = 0; i < presets.size(); ++i) {
    const ParticlePreset& preset = presets[i];
    out.Value(0, "particle preset", static_cast<double>(i));
    out.Text(1, "name", preset.name);
    out.Text(1, "description", preset.description);
    out.Text(1, "category", preset.category);
    out.Text(1, "keywords", preset.keywords);
    out.Values(1, "values", preset.values);
    out.Line(1, "ramp", preset.makeRamp ? "yes" : "no");
    if (preset.makeRamp) out.Ramp(2, preset.makeRamp());
  }
  return out.Take();
}

// Line `index` (from 0) of the text, without its end.
std::string_view LineAt(std::string_view text, std::size_t index) {
  for (; index > 0; --index) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return {};
    text.remove_prefix(end + 1);
  }
  return text.substr(0, text.find('\n'));
}

// The unindented line that starts the entry holding line `index`.
std::string_view EntryOf(std::string_view text, std::size_t index) {
  for (std::size_t i = index + 1; i-- > 0;) {
    const std::string_view line = LineAt(text, i);
    if (!line.empty() && line[0] != ' ') return line;
  }
  return {};
}

struct Catalog {
  const char* golden;  // file name under tests/data
  std::string (*text)();
};

void PrintTo(const Catalog& catalog, std::ostream* out) { *out << catalog.golden; }

class PresetCatalogGolden : public ::testing::TestWithParam<Catalog> {};

TEST_P(PresetCatalogGolden, EveryEntryIsUnchanged) {
  const Catalog& catalog = GetParam();
  const std::filesystem::path golden = std::filesystem::path(QZ_TESTDATA_DIR) / catalog.golden;
  const std::string expected = qz::test::ReadFileBytes(golden);
  const std::string actual = catalog.text();
  if (!expected.empty() && actual == expected) return;

  const std::filesystem::path written = std::filesystem::path(::testing::TempDir()) / catalog.golden;
  const std::string where = (qz::test::WriteFileBytes(written, actual) ? "the actual text is in "
                                                                       : "the actual text could not be written to ") +
                            written.string();
  ASSERT_FALSE(expected.empty()) << "cannot read " << golden << "; " << where;
  // Texts that differ only in their last line ending compare equal line by
  // line; the bound then reports the line after the last.
  const std::size_t lines = static_cast<std::size_t>(
      std::max(std::count(expected.begin(), expected.end(), '\n'), std::count(actual.begin(), actual.end(), '\n')));
  std::size_t line = 0;
  while (line < lines && LineAt(expected, line) == LineAt(actual, line)) ++line;
  ADD_FAILURE() << "first difference at line " << line + 1 << "\n  expected, in " << EntryOf(expected, line) << ": "
                << LineAt(expected, line) << "\n  actual, in " << EntryOf(actual, line) << ": " << LineAt(actual, line)
                << "\n"
                << where;
}

INSTANTIATE_TEST_SUITE_P(Catalogs, PresetCatalogGolden,
                         ::testing::Values(Catalog{"look_presets.golden.txt", &LookPresetsText},
                                           Catalog{"film_presets.golden.txt", &FilmPresetsText},
                                           Catalog{"particle_presets.golden.txt", &ParticlePresetsText}),
                         [](const ::testing::TestParamInfo<Catalog>& info) {
                           const std::string_view name = info.param.golden;
                           // "look_presets.golden.txt" -> "LookPresets"
                           std::string id;
                           bool upper = true;
                           for (char c : name.substr(0, name.find('.'))) {
                             if (c == '_') {
                               upper = true;
                               continue;
                             }
                             id += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
                             upper = false;
                           }
                           return id;
                         });

}  // namespace
}  // namespace pn::project
