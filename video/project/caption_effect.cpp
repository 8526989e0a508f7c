#include "project/caption_effect.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>
#include <utility>
#include <variant>

#include "foundation/ticks.h"
#include "project/clip_retime.h"
#include "project/effect_catalog.h"
#include "project/parameter_lookup.h"

namespace pn::project {

namespace {

constexpr std::u16string_view kSourceTrackRow = u"Source Track";
constexpr std::u16string_view kFontRow = u"Font";
constexpr std::u16string_view kFontMediaRow = u"Font Media";
constexpr std::u16string_view kAnimationRow = u"Animation";
constexpr double kTicksPerSecond = static_cast<double>(qz::kTicksPerSecond);

// How a row's number relates to the field it carries.
enum class Form {
  Number,        // the field itself
  Hundredths,    // the field × 100
  Toggle,        // 1 or 0, on at 0.5 or more
  Choice,        // the field's integer
  Channel,       // one channel of a colour
  Milliseconds,  // ticks shown as milliseconds
  Seconds,       // ticks shown as seconds
};

using FieldRef = std::variant<double*, bool*, std::int32_t*, std::int64_t*, float*>;

struct RowSpec {
  std::u16string name;
  Form form;
  double minimum, maximum;
  std::function<FieldRef(CaptionSettings&)> field;
  std::vector<std::u16string> choices;
};

std::int64_t RoundToTicks(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return std::llround(value);
}

std::int32_t RoundToInt32(double value) {
  const std::int64_t rounded = RoundToTicks(value);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(rounded, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// The row's number for the field's current value.
double RowNumber(const FieldRef& field, Form form) {
  return std::visit(
      [form](auto* p) -> double {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_same_v<T, bool>) {
          return *p ? 1.0 : 0.0;
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          const double ticks = static_cast<double>(*p);
          return form == Form::Milliseconds ? ticks * 1000.0 / kTicksPerSecond : ticks / kTicksPerSecond;
        } else if constexpr (std::is_same_v<T, double>) {
          return form == Form::Hundredths ? *p * 100.0 : *p;
        } else {
          return static_cast<double>(*p);
        }
      },
      field);
}

// Stores a row's (finite, clamped) number into the field.
void StoreRowNumber(const FieldRef& field, Form form, double v) {
  std::visit(
      [form, v](auto* p) {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_same_v<T, bool>) {
          *p = v >= 0.5;
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          *p = RoundToTicks(form == Form::Milliseconds ? v * (kTicksPerSecond / 1000.0) : v * kTicksPerSecond);
        } else if constexpr (std::is_same_v<T, double>) {
          *p = form == Form::Hundredths ? v / 100.0 : v;
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          *p = RoundToInt32(v);
        } else {
          *p = static_cast<float>(v);
        }
      },
      field);
}

void AddColour(std::vector<RowSpec>& specs, std::u16string_view name, qz::Color& (*colour)(CaptionSettings&)) {
  static constexpr std::u16string_view kSuffixes[] = {u"/Red", u"/Green", u"/Blue", u"/Alpha"};
  for (int channel = 0; channel < 4; ++channel) {
    specs.push_back({std::u16string(name) + std::u16string(kSuffixes[channel]),
                     Form::Channel,
                     0,
                     1,
                     [colour, channel](CaptionSettings& s) -> FieldRef {
                       qz::Color& c = colour(s);
                       switch (channel) {
                         case 0:
                           return &c.r;
                         case 1:
                           return &c.g;
                         case 2:
                           return &c.b;
                         default:
                           return &c.a;
                       }
                     },
                     {}});
  }
}

// Rows 3..63: the style. Built once.
const std::vector<RowSpec>& StyleRows() {
  static const std::vector<RowSpec> rows = [] {
    using S = CaptionSettings;
    std::vector<RowSpec> r;
    const auto add = [&r](std::u16string name, Form form, double minimum, double maximum,
                          std::function<FieldRef(S&)> field, std::vector<std::u16string> choices = {}) {
      r.push_back({std::move(name), form, minimum, maximum, std::move(field), std::move(choices)});
    };
    add(u"Size", Form::Hundredths, 0.1, 100, [](S& s) -> FieldRef { return &s.style.fontSizeFraction; });
    add(u"Opacity", Form::Number, 0, 100, [](S& s) -> FieldRef { return &s.style.opacity; });
    add(u"Bold", Form::Toggle, 0, 1, [](S& s) -> FieldRef { return &s.style.look.bold; });
    add(u"Italic", Form::Toggle, 0, 1, [](S& s) -> FieldRef { return &s.style.look.italic; });
    add(u"Tracking", Form::Number, -1000, 1000, [](S& s) -> FieldRef { return &s.style.look.tracking; });
    add(u"Line Height", Form::Number, 0.1, 10, [](S& s) -> FieldRef { return &s.style.look.lineHeight; });
    add(u"Word Wrap", Form::Toggle, 0, 1, [](S& s) -> FieldRef { return &s.style.look.wordWrap; });
    add(u"Alignment", Form::Choice, 0, 3, [](S& s) -> FieldRef { return &s.style.look.align; },
        {u"Left", u"Center", u"Right", u"Justify"});
    add(u"Vertical Alignment", Form::Choice, 0, 2, [](S& s) -> FieldRef { return &s.style.look.verticalAlign; },
        {u"Top", u"Middle", u"Bottom"});
    add(u"Padding Left", Form::Number, 0, 1000, [](S& s) -> FieldRef { return &s.style.look.paddingLeft; });
    add(u"Padding Top", Form::Number, 0, 1000, [](S& s) -> FieldRef { return &s.style.look.paddingTop; });
    add(u"Padding Right", Form::Number, 0, 1000, [](S& s) -> FieldRef { return &s.style.look.paddingRight; });
    add(u"Padding Bottom", Form::Number, 0, 1000, [](S& s) -> FieldRef { return &s.style.look.paddingBottom; });
    AddColour(r, u"Fill", [](S& s) -> qz::Color& { return s.style.look.fill; });
    add(u"Outline", Form::Toggle, 0, 1, [](S& s) -> FieldRef { return &s.style.look.strokeEnabled; });
    add(u"Outline Width", Form::Number, 0, 1000, [](S& s) -> FieldRef { return &s.style.look.strokeWidth; });
    AddColour(r, u"Outline Color", [](S& s) -> qz::Color& { return s.style.look.strokeColor; });
    add(u"Shadow", Form::Toggle, 0, 1, [](S& s) -> FieldRef { return &s.style.look.shadowEnabled; });
    add(u"Shadow X", Form::Number, -2000, 2000, [](S& s) -> FieldRef { return &s.style.look.shadowOffsetX; });
    add(u"Shadow Y", Form::Number, -2000, 2000, [](S& s) -> FieldRef { return &s.style.look.shadowOffsetY; });
    add(u"Shadow Blur", Form::Number, 0, 1000, [](S& s) -> FieldRef { return &s.style.look.shadowBlur; });
    add(u"Shadow Opacity", Form::Number, 0, 100, [](S& s) -> FieldRef { return &s.style.look.shadowOpacity; });
    AddColour(r, u"Shadow Color", [](S& s) -> qz::Color& { return s.style.look.shadowColor; });
    add(u"Background", Form::Toggle, 0, 1, [](S& s) -> FieldRef { return &s.style.look.backgroundEnabled; });
    AddColour(r, u"Background Color", [](S& s) -> qz::Color& { return s.style.look.backgroundColor; });
    add(u"Corner Radius", Form::Number, 0, 1000, [](S& s) -> FieldRef { return &s.style.look.backgroundRadius; });
    add(u"Background Fit", Form::Choice, 0, 2, [](S& s) -> FieldRef { return &s.style.look.backgroundFit; },
        {u"Box", u"Text", u"Lines"});
    add(u"Anchor", Form::Choice, 0, 3, [](S& s) -> FieldRef { return &s.style.placement.anchor; },
        {u"Bottom Center", u"Top Center", u"Lower Left", u"Custom"});
    add(u"Margin", Form::Hundredths, 0, 50, [](S& s) -> FieldRef { return &s.style.placement.marginFraction; });
    add(u"Side Margin", Form::Hundredths, -100, 50,
        [](S& s) -> FieldRef { return &s.style.placement.sideMarginFraction; });
    add(u"Width", Form::Hundredths, 0, 100, [](S& s) -> FieldRef { return &s.style.placement.widthFraction; });
    add(u"Height", Form::Hundredths, 0, 100, [](S& s) -> FieldRef { return &s.style.placement.heightFraction; });
    add(u"Position X", Form::Hundredths, -100, 200, [](S& s) -> FieldRef { return &s.style.placement.customX; });
    add(u"Position Y", Form::Hundredths, -100, 200, [](S& s) -> FieldRef { return &s.style.placement.customY; });
    add(u"Highlight Active Word", Form::Toggle, 0, 1, [](S& s) -> FieldRef { return &s.style.highlight.enabled; });
    AddColour(r, u"Active Word Color", [](S& s) -> qz::Color& { return s.style.highlight.spokenFill; });
    AddColour(r, u"Previous Word Color", [](S& s) -> qz::Color& { return s.style.highlight.saidFill; });
    add(u"Future Word Opacity", Form::Hundredths, 0, 100,
        [](S& s) -> FieldRef { return &s.style.highlight.comingOpacity; });
    add(u"Active Word Scale", Form::Hundredths, 1, 400,
        [](S& s) -> FieldRef { return &s.style.highlight.spokenScale; });
    add(u"Highlight Attack", Form::Milliseconds, 0, 10000, [](S& s) -> FieldRef { return &s.style.highlight.attack; });
    add(u"Display", Form::Choice, 0, 2, [](S& s) -> FieldRef { return &s.style.window; },
        {u"Line", u"Word", u"Rolling Words"});
    add(u"Rolling Words", Form::Number, 2, 8, [](S& s) -> FieldRef { return &s.style.runWords; });
    add(u"Text Case", Form::Choice, 0, 3, [](S& s) -> FieldRef { return &s.style.textCase; },
        {u"As Written", u"Uppercase", u"Title Case", u"Lowercase"});
    return r;
  }();
  return rows;
}

// Rows 65..70: the reading rules. Built once.
const std::vector<RowSpec>& RuleRows() {
  static const std::vector<RowSpec> rows = [] {
    using S = CaptionSettings;
    return std::vector<RowSpec>{
        {u"Characters Per Line", Form::Number, 1, 1000, [](S& s) -> FieldRef { return &s.rules.charsPerLine; }, {}},
        {u"Lines", Form::Number, 1, 100, [](S& s) -> FieldRef { return &s.rules.maxLines; }, {}},
        {u"Minimum Cue Duration", Form::Seconds, 0, 60, [](S& s) -> FieldRef { return &s.rules.minDuration; }, {}},
        {u"Maximum Cue Duration", Form::Seconds, 0.01, 600, [](S& s) -> FieldRef { return &s.rules.maxDuration; }, {}},
        {u"Minimum Cue Gap", Form::Seconds, 0, 60, [](S& s) -> FieldRef { return &s.rules.minGap; }, {}},
        {u"Reading Speed", Form::Number, 1, 1000, [](S& s) -> FieldRef { return &s.rules.charsPerSecond; }, {}},
    };
  }();
  return rows;
}

EffectParameter BuildRow(const RowSpec& spec, CaptionSettings& settings) {
  const double value = RowNumber(spec.field(settings), spec.form);
  switch (spec.form) {
    case Form::Toggle: {
      EffectParameter row = MakeCaptionNumberParameter(spec.name, value, 0, 1);
      row.toggle = true;
      return row;
    }
    case Form::Choice: {
      EffectParameter row = MakeCaptionNumberParameter(spec.name, value, 0, 0);
      row.kind = kParameterChoice;
      row.choices = spec.choices;
      row.maximum = static_cast<double>(spec.choices.size()) - 1;
      return row;
    }
    default:
      return MakeCaptionNumberParameter(spec.name, value, spec.minimum, spec.maximum);
  }
}

EffectParameter MakeKindRow(std::u16string_view name, std::int32_t kind) {
  EffectParameter row;
  row.name = std::u16string(name);
  row.kind = kind;
  return row;
}

// Reads rows by name, trying the row at a moving position first so that an
// effect in the standard order is read without searching.
class RowReader {
 public:
  RowReader(const Effect& effect, std::int64_t time) : effect_(effect), time_(time) {}

  // Stores the row's value into the field; a missing or non-finite row
  // leaves the field as it is.
  void Read(const RowSpec& spec, CaptionSettings& settings) {
    const EffectParameter* row = Next(spec.name);
    if (!row) return;
    double v = row->value.Evaluate(time_);
    if (!std::isfinite(v)) return;
    if (v < row->minimum) v = row->minimum;
    if (v > row->maximum) v = row->maximum;
    StoreRowNumber(spec.field(settings), spec.form, v);
  }

  void Skip() { ++hint_; }

 private:
  const EffectParameter* Next(std::u16string_view name) {
    const EffectParameter* row = nullptr;
    if (hint_ < effect_.params.size() && effect_.params[hint_].name == name) {
      row = &effect_.params[hint_];
    } else {
      row = FindParameter(effect_, name);
    }
    ++hint_;
    return row;
  }

  const Effect& effect_;
  std::int64_t time_;
  std::size_t hint_ = 3;  // "Size", the first style row
};

// Parameter equality with animations compared by TitleAnimationsEqual.
bool SameParameter(const EffectParameter& a, const EffectParameter& b) {
  if (!TitleAnimationsEqual(a.animation, b.animation)) return false;
  if (!a.animation && !b.animation) return a == b;
  EffectParameter x = a;
  EffectParameter y = b;
  x.animation.reset();
  y.animation.reset();
  return x == y;
}

bool IsCaptionsEffect(const Effect& effect) { return effect.type == kCaptionsEffectType; }

bool BindingMatches(const EffectParameter& row, std::uint64_t sequenceId) {
  return row.referenceScope == 0 || row.referenceScope == sequenceId;
}

const CaptionTrackView* FindTrack(const CaptionSequenceView& sequence, std::uint64_t trackId) {
  for (const CaptionTrackView& track : sequence.tracks) {
    if (track.id == trackId) return &track;
  }
  return nullptr;
}

const Clip* FindClip(const CaptionSequenceView& sequence, std::uint64_t clipId) {
  for (const CaptionTrackView& track : sequence.tracks) {
    for (const Clip* clip : track.clips) {
      if (clip && clip->id == clipId) return clip;
    }
  }
  return nullptr;
}

const CaptionTrackView* FindTrackOfClip(const CaptionSequenceView& sequence, std::uint64_t clipId) {
  for (const CaptionTrackView& track : sequence.tracks) {
    for (const Clip* clip : track.clips) {
      if (clip && clip->id == clipId) return &track;
    }
  }
  return nullptr;
}

// The last clip starting at or before the time, when it still covers it.
const Clip* ClipAtTime(const CaptionTrackView& track, std::int64_t time) {
  const auto after = std::upper_bound(track.clips.begin(), track.clips.end(), time,
                                      [](std::int64_t t, const Clip* clip) { return clip && t < clip->timelineStart; });
  if (after == track.clips.begin()) return nullptr;
  const Clip* clip = *(after - 1);
  if (!clip) return nullptr;
  const __int128 end = static_cast<__int128>(clip->timelineStart) + clip->timelineDuration;
  return time < end ? clip : nullptr;
}

std::int64_t SaturatingSub(std::int64_t a, std::int64_t b) {
  std::int64_t difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

}  // namespace

EffectParameter MakeCaptionNumberParameter(std::u16string name, double value, double minimum, double maximum) {
  EffectParameter row;
  row.name = std::move(name);
  row.kind = kParameterNumber;
  row.value = qz::Curve(value);
  row.defaultValue = value;
  row.minimum = minimum;
  row.maximum = maximum;
  row.step = (maximum - minimum) / 500;
  return row;
}

std::vector<EffectParameter> BuildCaptionEffectParameters(const CaptionStyle& style, const ReadingRules& rules) {
  CaptionSettings settings{style, rules};
  std::vector<EffectParameter> rows;
  rows.reserve(71);
  rows.push_back(MakeKindRow(kSourceTrackRow, kParameterReference));
  EffectParameter font = MakeKindRow(kFontRow, kParameterText);
  font.text = style.look.fontFamily;
  rows.push_back(std::move(font));
  EffectParameter fontMedia = MakeKindRow(kFontMediaRow, kParameterReference);
  fontMedia.reference = style.look.fontMediaId;
  rows.push_back(std::move(fontMedia));
  for (const RowSpec& spec : StyleRows()) rows.push_back(BuildRow(spec, settings));
  EffectParameter animation = MakeKindRow(kAnimationRow, kParameterAnimation);
  animation.animation = std::make_shared<const TitleAnimation>(style.look.animation);
  rows.push_back(std::move(animation));
  for (const RowSpec& spec : RuleRows()) rows.push_back(BuildRow(spec, settings));
  return rows;
}

std::vector<EffectParameter> MakeCaptionEffectParameters(const CaptionStyle& style, const ReadingRules& rules) {
  static const std::vector<EffectParameter> standard =
      BuildCaptionEffectParameters(MakeCaptionStylePreset(kCaptionBroadcast), ReadingRules());
  std::vector<EffectParameter> rows = BuildCaptionEffectParameters(style, rules);
  // Both lists come from one builder: rows match by position.
  for (std::size_t i = 0; i < rows.size() && i < standard.size(); ++i) {
    rows[i].defaultValue = standard[i].defaultValue;
  }
  return rows;
}

std::vector<EffectParameter> DefaultCaptionEffectParameters() {
  return MakeCaptionEffectParameters(MakeCaptionStylePreset(kCaptionBroadcast), ReadingRules());
}

bool TitleAnimationsEqual(const std::shared_ptr<const TitleAnimation>& a,
                          const std::shared_ptr<const TitleAnimation>& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  const auto emptyProgram = [](const TitleAnimation& x) { return !x.program || x.program->groups.empty(); };
  if (a->program.has_value() != b->program.has_value()) {
    if (!emptyProgram(*a) || !emptyProgram(*b)) return false;
    TitleAnimation x = *a;
    TitleAnimation y = *b;
    x.program.reset();
    y.program.reset();
    return x == y;
  }
  return *a == *b;
}

TitleText CaptionSettings::MakeTitleText(std::u16string text, std::int32_t frameWidth, std::int32_t frameHeight) const {
  TitleText title = MakeCaptionTitleText(style, std::move(text), frameWidth, frameHeight);
  title.wordWrap = style.look.wordWrap;
  return title;
}

CaptionSettings CaptionSettingsAt(const Effect& effect, std::int64_t time) {
  CaptionSettings settings;
  RowReader reader(effect, time);
  for (const RowSpec& spec : StyleRows()) reader.Read(spec, settings);

  if (const EffectParameter* font = FindParameter(effect, kFontRow)) settings.style.look.fontFamily = font->text;
  if (const EffectParameter* media = FindParameter(effect, kFontMediaRow)) {
    settings.style.look.fontMediaId = media->reference;
  }
  if (const EffectParameter* animation = FindParameter(effect, kAnimationRow); animation && animation->animation) {
    settings.style.look.animation = *animation->animation;
  }
  reader.Skip();  // past the animation row

  for (const RowSpec& spec : RuleRows()) reader.Read(spec, settings);
  // A maximum below the minimum just read means the minimum.
  settings.rules.maxDuration = std::max(settings.rules.maxDuration, settings.rules.minDuration);
  NormalizeCaptionStyle(&settings.style);
  return settings;
}

void ApplyCaptionStyle(Effect& effect, const CaptionStyle& style, const ReadingRules& rules) {
  if (!IsCaptionsEffect(effect)) return;
  const CaptionSettings current = CaptionSettingsAt(effect, 0);
  const std::vector<EffectParameter> old = MakeCaptionEffectParameters(current.style, current.rules);
  std::vector<EffectParameter> rows = MakeCaptionEffectParameters(style, rules);
  for (EffectParameter& row : rows) {
    const EffectParameter* own = FindParameter(effect, row.name);
    if (!own) continue;  // an older effect without the row takes the new value
    const auto before =
        std::find_if(old.begin(), old.end(), [&row](const EffectParameter& o) { return o.name == row.name; });
    if (row.name == kSourceTrackRow || (before != old.end() && SameParameter(row, *before))) row = *own;
  }
  effect.params = std::move(rows);
}

std::int32_t CaptionStyle::FitCharactersPerLine(std::int32_t frameWidth, std::int32_t frameHeight) const {
  if (frameWidth <= 0 || frameHeight <= 0) return 0;
  TitleText sample = MakeCaptionTitleText(*this, u"Sample", frameWidth, frameHeight);
  sample.wordWrap = look.wordWrap;
  const double available = sample.boxWidth - sample.paddingLeft - sample.paddingRight;
  if (!(available > 0) || !(sample.fontSize > 0)) return 0;
  const double fit = std::floor(available / (AverageGlyphWidth() * sample.fontSize) + 0.000001);
  if (!std::isfinite(fit)) return 0;
  return static_cast<std::int32_t>(std::clamp(fit, 1.0, static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

ReadingRules ClampReadingRulesToFit(ReadingRules& rules, const CaptionStyle& style, std::int32_t frameWidth,
                                    std::int32_t frameHeight) {
  const std::int32_t fit = style.FitCharactersPerLine(frameWidth, frameHeight);
  if (fit > 0) rules.charsPerLine = std::min(rules.charsPerLine, std::max(fit, 8));
  return rules;
}

std::u16string_view CaptionSourceStateText(CaptionSourceState state) {
  switch (state) {
    case CaptionSourceState::Follows:
      return u"The captions follow this transcript track.";
    case CaptionSourceState::MissingTrack:
      return u"Missing transcript track. Choose a replacement source.";
    case CaptionSourceState::OtherSequence:
      return u"The transcript belongs to another sequence. Choose a source in this sequence.";
    case CaptionSourceState::TrackDisabled:
      return u"The source transcript track is disabled.";
    case CaptionSourceState::NoWords:
      return u"This transcript track has no words yet.";
    case CaptionSourceState::NoCaption:
      return u"No caption at the playhead.";
    case CaptionSourceState::ClipDisabled:
      return u"The source transcript clip is disabled.";
    case CaptionSourceState::ClipsOverlap:
      return u"Transcript clips overlap. Move or trim them before displaying captions.";
    default:
      return u"Choose a Transcript track.";
  }
}

std::uint64_t SourceTrack(const Effect& effect) {
  if (!IsCaptionsEffect(effect)) return 0;
  const EffectParameter* row = FindParameter(effect, kSourceTrackRow);
  return row ? row->reference : 0;
}

CaptionSourceStatus CaptionSourceStatusAt(const CaptionSequenceView& sequence, const Effect& effect,
                                          std::int64_t time) {
  CaptionSourceStatus status;
  const EffectParameter* row = IsCaptionsEffect(effect) ? FindParameter(effect, kSourceTrackRow) : nullptr;
  if (!row || row->reference == 0) return status;
  if (!BindingMatches(*row, sequence.id)) {
    status.state = CaptionSourceState::OtherSequence;
    return status;
  }
  status.track = FindTrack(sequence, row->reference);
  if (!status.track || status.track->kind != kTranscriptTrackKind) {
    status.state = CaptionSourceState::MissingTrack;
    return status;
  }
  if (!status.track->enabled) {
    status.state = CaptionSourceState::TrackDisabled;
    return status;
  }
  const Clip* clip = ClipAtTime(*status.track, time);
  if (clip && clip->kind == ClipKind::Transcript) status.clip = clip;
  if (status.track->clips.empty()) {
    status.state = CaptionSourceState::NoWords;
  } else if (!status.clip) {
    status.state = CaptionSourceState::NoCaption;
  } else if (!status.clip->enabled) {
    status.state = CaptionSourceState::ClipDisabled;
  } else if (status.clip->transcript.words.empty()) {
    status.state = CaptionSourceState::NoWords;
  } else {
    status.state = CaptionSourceState::Follows;
  }
  return status;
}

std::optional<ReadingRules> CaptionReadingRulesForTrack(const CaptionSequenceView& sequence,
                                                        std::uint64_t captionClipId, std::uint64_t effectId,
                                                        std::uint64_t trackId, std::int64_t time) {
  const CaptionTrackView* track = FindTrack(sequence, trackId);
  const Clip* captionClip = FindClip(sequence, captionClipId);
  const Effect* effect = captionClip ? FindEffect(*captionClip, effectId) : nullptr;
  const EffectParameter* row = effect ? FindParameter(*effect, kSourceTrackRow) : nullptr;
  if (!track || track->kind != kTranscriptTrackKind || !effect || !IsCaptionsEffect(*effect) || !row ||
      row->reference != track->id || !BindingMatches(*row, sequence.id)) {
    return std::nullopt;
  }
  return CaptionSettingsAt(*effect, SaturatingSub(time, captionClip->timelineStart)).rules;
}

std::optional<ReadingRules> CaptionReadingRulesForClip(const CaptionSequenceView& sequence, std::uint64_t captionClipId,
                                                       std::uint64_t effectId, std::uint64_t transcriptClipId,
                                                       std::int64_t time) {
  const CaptionTrackView* holder = FindTrackOfClip(sequence, transcriptClipId);
  if (!holder) return std::nullopt;
  return CaptionReadingRulesForTrack(sequence, captionClipId, effectId, holder->id, time);
}

}  // namespace pn::project

namespace pn::project {

std::uint64_t Effect::SourceTrack() const { return pn::project::SourceTrack(*this); }

}  // namespace pn::project
