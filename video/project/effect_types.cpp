#include "project/effect_types.h"

#include "project/backdrop_designs.h"

#include <array>
#include <iterator>

#include "project/post_effects.h"

namespace pn::project {

namespace {

using Category = EffectProcessingCategory;

constexpr std::u16string_view kGeometry = u"Geometry";
constexpr std::u16string_view kDetail = u"Detail";
constexpr std::u16string_view kColor = u"Color";
constexpr std::u16string_view kKeying = u"Keying";
constexpr std::u16string_view kTime = u"Time";
constexpr std::u16string_view kAnalog = u"Analog";
constexpr std::u16string_view kStylize = u"Stylize";
constexpr std::u16string_view kOverlay = u"Overlay";
constexpr std::u16string_view kGenerate = u"Generate";
constexpr std::u16string_view kLevels = u"Levels";
constexpr std::u16string_view kFilters = u"Filters";
constexpr std::u16string_view kDynamics = u"Dynamics";
constexpr std::u16string_view kBackdrop = u"Backdrop";
constexpr std::u16string_view kRestoration = u"Restoration";
constexpr std::u16string_view kLens = u"Lens";
constexpr std::u16string_view kPostFx = u"Post FX";
constexpr std::u16string_view kFraming = u"Framing";

// The catalog by id ranges, in id order without gaps.
struct TypeRange {
  EffectType first;
  EffectType last;
  std::u16string_view browserCategory;
  Category category;
  bool mixIsTreatmentBlend;
};

constexpr TypeRange kTypeRanges[] = {
    {0, 0, kGeometry, Category::VideoPixels, false},     {1, 1, kDetail, Category::VideoPixels, true},
    {2, 3, kColor, Category::VideoPixels, true},         {4, 5, kKeying, Category::VideoPixels, true},
    {6, 6, kDetail, Category::VideoPixels, false},       {7, 7, kDetail, Category::VideoPixels, true},
    {8, 8, kDetail, Category::VideoPixels, false},       {9, 9, kTime, Category::TemporalBlend, true},
    {10, 11, kTime, Category::FrameSelection, false},    {12, 12, kTime, Category::VideoPixels, false},
    {13, 17, kAnalog, Category::VideoPixels, true},      {18, 18, kColor, Category::VideoPixels, false},
    {19, 30, kStylize, Category::VideoPixels, true},     {31, 38, kOverlay, Category::VideoPixels, false},
    {39, 40, kGenerate, Category::VideoPixels, false},   {41, 41, kDetail, Category::Placement, false},
    {42, 42, kLevels, Category::Audio, false},           {43, 44, kFilters, Category::Audio, false},
    {45, 45, kDynamics, Category::Audio, false},         {46, 69, kBackdrop, Category::VideoPixels, false},
    {70, 70, kKeying, Category::VideoPixels, true},      {71, 71, kRestoration, Category::Audio, false},
    {72, 77, kBackdrop, Category::VideoPixels, false},   {78, 78, kDetail, Category::Placement, false},
    {79, 83, kLens, Category::VideoPixels, true},        {84, 85, kOverlay, Category::VideoPixels, false},
    {86, 92, kBackdrop, Category::VideoPixels, false},   {93, 122, kPostFx, Category::VideoPixels, true},
    {123, 123, kFraming, Category::Placement, false},    {124, 124, kAnalog, Category::VideoPixels, true},
    {125, 125, kGenerate, Category::VideoPixels, false}, {126, 171, kBackdrop, Category::VideoPixels, false},
    {172, 172, kColor, Category::VideoPixels, true},     {173, 173, kAnalog, Category::VideoPixels, true},
    {174, 174, kPostFx, Category::VideoPixels, true},    {175, 175, kAnalog, Category::VideoPixels, true},
    {176, 176, kLens, Category::VideoPixels, true},
};

// What an id outside the catalog reads as.
constexpr TypeRange kUnknownType = {-1, -1, kGeometry, Category::VideoPixels, false};

// One row per id, expanded from the ranges at compile time.
constexpr std::array<TypeRange, kLastEffectType + 1> kTypeRows = [] {
  std::array<TypeRange, kLastEffectType + 1> rows{};
  for (const TypeRange& range : kTypeRanges)
    for (EffectType id = range.first; id <= range.last; ++id) rows[static_cast<std::size_t>(id)] = range;
  return rows;
}();

const TypeRange& RowOf(EffectType type) {
  if (type < 0 || type > kLastEffectType) return kUnknownType;
  return kTypeRows[static_cast<std::size_t>(type)];
}

constexpr std::u16string_view kStylizeNames[] = {
    u"Cel Shade", u"Ink Bleed",    u"Paint Drip", u"CRT Scanlines", u"Pixel Grid",   u"Signal Tear",
    u"Neon Edge", u"Plasma Bloom", u"Prism Spin", u"Thermal Scan",  u"Heat Shimmer", u"X-Ray Pulse",
};
constexpr std::u16string_view kOverlayNames[] = {
    u"Film Grain", u"Dither",        u"Halftone",   u"Bokeh",         u"Dust and Scratches",
    u"Light Leak", u"Gradient Wash", u"Soft Noise", u"Paper Texture", u"Shadow Pattern",
};
constexpr std::u16string_view kAnalogNames[] = {u"VHS", u"Old Film", u"Film Burn", u"Night Scope", u"Toy Camera"};
constexpr std::u16string_view kLensNames[] = {u"Anamorphic", u"Swirl Lens", u"Mist Filter", u"Old Glass",
                                              u"Tilt Shift"};

struct NamedId {
  EffectType type;
  std::u16string_view text;
};

// The ids that belong to no named run.
constexpr NamedId kSingleNames[] = {
    {0, u"Transform"},
    {1, u"Gaussian Blur"},
    {2, u"Brightness Contrast"},
    {3, u"Color Adjust"},
    {4, u"Luma Key"},
    {5, u"Chroma Key"},
    {6, u"Drop Shadow"},
    {7, u"Sharpen"},
    {8, u"Stabilize"},
    {9, u"Slow Shutter"},
    {10, u"Step Rate"},
    {11, u"Frame Hold"},
    {12, u"Timecode"},
    {18, u"Look"},
    {39, u"Particle System"},
    {40, u"Music Visualization"},
    {41, u"Border"},
    {42, u"Gain"},
    {43, u"High Pass"},
    {44, u"Low Pass"},
    {45, u"Compressor"},
    {70, u"Cutout"},
    {71, u"Denoise"},
    {78, u"Follow"},
    {123, u"Aperture"},
    {124, u"Analog TV"},
    {125, u"Captions"},
    {172, u"Analog Finish"},
    {173, u"Receiver"},
    {174, u"Chromatic Zoom"},
    {175, u"Picture Tube"},
    {176, u"Swirl Bokeh"},
};

constexpr NamedId kDescriptions[] = {
    {6,
     u"Shadows transparent edges on titles, graphics, and keyed footage. It has no visible result on an opaque "
     u"picture; use Border for that."},
    {41,
     u"Frames an opaque placed picture and can cast a rectangular shadow. For a shadow that follows "
     u"transparent edges, use Drop Shadow."},
    {78,
     u"Pans and zooms so a marked target stays framed. Mark the target in the Output Viewer, then analyze the "
     u"source once; the framing knobs are instant after that. Zoom must be above 100 percent for there to be "
     u"any room to pan."},
    {125,
     u"Draws a Transcript track on this clip. Use a transparent Blank clip for captions on their own video "
     u"layer."},
    {172,
     u"Apply film color, grain, and halation. Keep Input Encoding at Project Managed for converted footage; "
     u"select a camera profile for unconverted camera footage."},
    {173,
     u"A television tuner and a tape deck failing together. Snow, roll, tear, hum, tracking, and dropouts "
     u"come out of how those circuits respond. Every control starts healthy, so the picture does not change "
     u"until one is turned."},
    {174,
     u"A zoom streak whose color channels travel different distances, with grain and vibrance on the same "
     u"pass. Every control starts at rest, so the picture does not change until one is turned."},
    {175,
     u"Draws the picture on curved glass, with scanlines, a shadow mask, and phosphor glow. Every control "
     u"starts at rest, so the picture does not change until one is turned."},
    {176,
     u"Spreads highlights into aperture-shaped discs that curl into arcs toward the corners. Size starts at "
     u"rest, so the picture does not change until it is turned up."},
};

std::u16string_view FindIn(const NamedId* begin, const NamedId* end, EffectType type) {
  for (const NamedId* it = begin; it != end; ++it)
    if (it->type == type) return it->text;
  return {};
}

}  // namespace

std::u16string_view EffectTypeName(EffectType type) {
  // The Post FX rows carry their own names and descriptions.
  if (const PostEffectRow* row = FindPostEffectRow(type)) return row->name;
  if (IsCatalogEffectType(type)) return BackdropDesignName(type);
  if (const int i = StylizeEffectIndex(type); i >= 0) return kStylizeNames[i];
  if (const int i = OverlayEffectIndex(type); i >= 0) return kOverlayNames[i];
  if (const int i = AnalogFamilyIndex(type); i >= 0) return kAnalogNames[i];
  if (const int i = LensEffectIndex(type); i >= 0) return kLensNames[i];
  const std::u16string_view single = FindIn(std::begin(kSingleNames), std::end(kSingleNames), type);
  return single.empty() ? std::u16string_view(u"Effect") : single;
}

std::u16string_view EffectCategoryName(EffectType type) { return RowOf(type).browserCategory; }

std::u16string_view EffectTypeDescription(EffectType type) {
  if (const PostEffectRow* row = FindPostEffectRow(type)) return row->description;
  return FindIn(std::begin(kDescriptions), std::end(kDescriptions), type);
}

EffectProcessingCategory EffectCategoryOf(EffectType type) { return RowOf(type).category; }

bool IsAudioEffectType(EffectType type) { return RowOf(type).category == Category::Audio; }

bool MixIsTreatmentBlend(EffectType type) { return RowOf(type).mixIsTreatmentBlend; }

bool IsAnalogFamilyEffectType(EffectType type) { return type >= 13 && type <= 17; }
int AnalogFamilyIndex(EffectType type) { return IsAnalogFamilyEffectType(type) ? type - 13 : -1; }

bool IsStylizeEffectType(EffectType type) { return type >= 19 && type <= 30; }
int StylizeEffectIndex(EffectType type) { return IsStylizeEffectType(type) ? type - 19 : -1; }

bool IsOverlayEffectType(EffectType type) { return OverlayEffectIndex(type) >= 0; }
int OverlayEffectIndex(EffectType type) {
  if (type >= 31 && type <= 38) return type - 31;
  if (type == 84) return 8;
  if (type == 85) return 9;
  return -1;
}

bool IsLensEffectType(EffectType type) { return type >= 79 && type <= 83; }
int LensEffectIndex(EffectType type) { return IsLensEffectType(type) ? type - 79 : -1; }

bool IsCatalogEffectType(EffectType type) { return BackdropSlot(type) >= 0; }

const std::vector<EffectType>& OrderedEffectTypes() {
  static const std::vector<EffectType> order = [] {
    std::vector<EffectType> list = {0,  2,  3,  18, 172, 1,   7,  8,  78, 6, 41, 9,  10,  11,  12,  13, 14,
                                    15, 16, 17, 79, 80,  176, 81, 82, 83, 4, 5,  70, 123, 124, 173, 175};
    for (EffectType t = 93; t <= 122; ++t) list.push_back(t);
    // Chromatic Zoom sits with the blurs, directly after Zoom Blur.
    bool placed = false;
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (*it == 100) {
        list.insert(it + 1, 174);
        placed = true;
        break;
      }
    }
    if (!placed) list.push_back(174);
    for (EffectType t = 31; t <= 38; ++t) list.push_back(t);
    list.insert(list.end(), {84, 85, 40, 125});
    for (EffectType t = 19; t <= 30; ++t) list.push_back(t);
    list.insert(list.end(), {42, 43, 44, 45, 71});
    return list;
  }();
  return order;
}

bool IsStylizeOrBackdropCategory(std::u16string_view category) { return category == kStylize || category == kBackdrop; }

}  // namespace pn::project
