// The project document written straight from the model: for generated
// records of every kind (each optional member present and absent) and for
// whole projects, the text writer gives the bytes of the tree the same
// writer builds, which is the document as it has always been written
// (the golden and round-trip tests hold that). A member emitted out of key
// order would differ here.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "foundation/json.h"
#include "foundation/json_writer.h"
#include "model_test_support.h"
#include "project/bin.h"
#include "project/clip_document.h"
#include "project/effect_catalog.h"
#include "project/effect_document.h"
#include "project/marker.h"
#include "project/mask_document.h"
#include "project/mask_editing.h"
#include "project/project.h"
#include "project/project_document.h"
#include "project/sequence_document.h"
#include "project/track_document.h"
#include "project/transition_document.h"

namespace pn::project {
namespace {

using qz::platform::Json;
using qz::platform::JsonWriter;
using test::kSecond;

// The text of `write(out)` and of the tree it builds.
template <class Write>
void ExpectTextEqualsTree(Write&& write, const std::string& what) {
  JsonWriter text;
  write(text);
  const Json tree = BuildJson(write);
  EXPECT_EQ(text.Finish(), Json::ToString(tree)) << what;
}

std::shared_ptr<const TitleAnimation> Animation() {
  auto animation = std::make_shared<TitleAnimation>();
  animation->enabled = true;
  animation->entranceDuration = kSecond;
  return animation;
}

// One parameter of each kind, with what its kind stores.
std::vector<EffectParameter> ParametersOfEveryKind() {
  std::vector<EffectParameter> parameters;
  for (std::int32_t kind :
       {kParameterNumber, kParameterGradient, kParameterReference, kParameterText, kParameterAnimation}) {
    EffectParameter parameter;
    parameter.kind = kind;
    parameter.name = u"Parameter " + std::u16string(1, static_cast<char16_t>(u'A' + kind));
    parameter.value = qz::Curve(0.25);
    parameter.value.AddKey(kSecond, 0.75, qz::Interpolation::Bezier);
    parameter.value.AddKey(0, -1e-9, qz::Interpolation::Hold);
    parameter.text = u"Text \"quoted\"\n";
    parameter.reference = 41;
    parameter.referenceScope = kind == kParameterReference ? 42 : 0;
    if (kind == kParameterAnimation) parameter.animation = Animation();
    parameters.push_back(parameter);
  }
  EffectParameter empty;
  empty.kind = kParameterAnimation;  // without an animation
  parameters.push_back(empty);
  return parameters;
}

Effect VariedEffect(std::uint64_t id, unsigned bits) {
  Effect effect = MakeEffect(bits & 1 ? kDenoiseEffectType : 1, id);
  effect.enabled = (bits & 2) == 0;
  if (bits & 4) {
    effect.maskId = 7;
    effect.maskInverted = (bits & 8) != 0;
  }
  if (bits & 1) {
    auto profile = std::make_shared<qz::dsp::DenoiseProfile>();
    profile->sampleRate = 44100;
    for (std::size_t i = 0; i < profile->magnitude.size(); ++i) profile->magnitude[i] = 0.1f * static_cast<float>(i);
    effect.denoiseProfile = profile;
  }
  if (bits & 16) {
    for (const EffectParameter& parameter : ParametersOfEveryKind()) effect.params.push_back(parameter);
  }
  return effect;
}

// A clip of `kind` with the optional members `bits` turns on.
Clip VariedClip(std::uint64_t id, ClipKind kind, unsigned bits) {
  Clip clip = test::MakeClip(id, 10 * kSecond, 2 * kSecond, kind, 3);
  clip.name = u"Clip — ünïcode ✓";
  clip.title.text = u"Title";
  clip.transcript.locale = u"en-GB";
  TranscriptWord word;
  word.sourceStart = 0;
  word.sourceEnd = kSecond;
  word.text = u"word";
  word.confidence = bits & 1 ? 0.8f : 1.0f;
  word.timeInterpolated = (bits & 2) != 0;
  clip.transcript.words = {word, word};
  if (bits & 4) {
    clip.transcript.breakTicks = {kSecond};
    clip.transcript.origin = 1;
    clip.transcript.userEdited = true;
    TranscriptCueStyleOverride cue;
    cue.sourceStart = kSecond;
    cue.preset = 2;
    cue.hasBold = 1;
    cue.bold = 1;
    cue.hasItalic = 1;
    cue.align = 3;
    clip.transcript.cueStyleOverrides = {cue, TranscriptCueStyleOverride{}};
  } else {
    // Only empty overrides: none is written.
    clip.transcript.cueStyleOverrides = {TranscriptCueStyleOverride{}};
  }
  clip.backdropParams = ParametersOfEveryKind();
  clip.particleParams = ParametersOfEveryKind();
  clip.captionTranscriptClip = 5;
  clip.captionStyle = 6;
  clip.blankColor = qz::Color{0.1f, 0.2f, 0.7529412f, 1.0f};
  clip.graphic.definitionId = 9;
  if (bits & 1) {
    clip.nestedSourceDuration = 5 * kSecond;
    clip.animatedImage = {kSecond, 2 * kSecond, 3, true};
    clip.freezeFrame = true;
    clip.freezeSourceTick = kSecond / 3;
    clip.nestedAudioOnTrack = true;
    clip.graphicAudioOnTrack = true;
    clip.graphicCueId = "cue-1";
    clip.graphicHostId = 99;
    clip.fadeInOffset = 5;
    clip.fadeOutBeyond = 6;
    clip.SetChannelLevel(1, 0.5);
  } else {
    clip.nestedSourceDuration = -1;  // not above 0: not written
  }
  if (bits & 2) {
    clip.masks.push_back(MakeMask(kContourEllipse, 7, 8));
    clip.alphaMaskId = bits & 4 ? 7 : 0;
    clip.enabled = false;
    clip.showBeats = true;
    clip.labelColor = -3;
    clip.streamIndex = std::numeric_limits<std::int32_t>::max();
    clip.blendMode = 99;  // outside the table
    clip.speed.rate = {-3, 2};
    clip.speed.reverse = true;
    clip.speed.preservePitch = false;
  }
  if (bits & 4) {
    clip.motion.background = qz::Color{0, 0, 0, 0.5f};
    SpatialPositionKey key;
    key.time = kSecond;
    key.interpolation = 2;
    key.inTangentX = 1.5;
    clip.motion.positionSpatial = {key};
    clip.motion.positionSpatialAspect = 0.5;
    clip.motion.scaleMode = 2;
    clip.motion.scaleFilter = 1;
    clip.motion.uniformScale = false;
    clip.motion.uv.enabled = true;
    clip.motion.positionX.AddKey(0, -200, qz::Interpolation::Bezier);
  }
  if (bits & 8) {
    for (unsigned e = 0; e < 4; ++e) clip.effects.push_back(VariedEffect(100 + e, e * 5 + 16));
  }
  return clip;
}

constexpr unsigned kClipVariants[] = {0, 1, 2, 4, 8, 15, 6, 9};

TEST(DocumentWriter, ClipsOfEveryKindAndVariant) {
  for (int kind = 0; kind < 12; ++kind) {
    for (unsigned bits : kClipVariants) {
      const Clip clip = VariedClip(12, static_cast<ClipKind>(kind), bits);
      ExpectTextEqualsTree([&](auto& out) { WriteClip(out, clip); },
                           "kind " + std::to_string(kind) + ", variant " + std::to_string(bits));
    }
  }
}

TEST(DocumentWriter, EffectsAndParameterLists) {
  for (unsigned bits = 0; bits < 32; ++bits) {
    const Effect effect = VariedEffect(5, bits);
    ExpectTextEqualsTree([&](auto& out) { WriteEffect(out, effect); }, "effect variant " + std::to_string(bits));
  }
  const std::vector<EffectParameter> parameters = ParametersOfEveryKind();
  ExpectTextEqualsTree([&](auto& out) { EffectParameterList(out, parameters); }, "parameter list");
  ExpectTextEqualsTree([&](auto& out) { EffectParameterList(out, std::span<const EffectParameter>()); },
                       "empty parameter list");
}

TEST(DocumentWriter, TracksOfEveryKind) {
  for (std::int32_t kind : {kTrackVideo, kTrackAudio, kTrackTranscript}) {
    for (bool rich : {false, true}) {
      Track track = Track::Create(30, kind, rich ? u"Track" : u"");
      Track::Data& data = track.MutableData();
      data.showSceneColors = rich;
      data.height = rich ? 64.7f : 0.0f;
      data.locked = rich;
      data.targeted = !rich;
      if (rich) {
        track.AppendClip(VariedClip(31, ClipKind::Video, 15));
        track.AppendClip(test::MakeClip(32, 20 * kSecond, kSecond));
        test::AddTransition(track, test::CutTransition(33, 31, 32, 12 * kSecond, kSecond / 2));
      }
      ExpectTextEqualsTree([&](auto& out) { WriteTrack(out, track); },
                           "track kind " + std::to_string(kind) + (rich ? ", rich" : ""));
    }
  }
}

// A mask with every part: points, an object contour with scores and
// tracked frames, and option curves whose names sort differently in UTF-16
// and UTF-8 (or convert to one key).
Mask RichMask() {
  Mask mask = MakeMask(kContourPath, 7, 8);
  mask.name = u"Mask ✓";
  mask.falloff = 2;
  mask.options[u"\xFF21wide"] = qz::Curve(1.0);
  mask.options[u"\xD83D\xDE00pair"] = qz::Curve(2.0);
  mask.options[u"\xD800"] = qz::Curve(3.0);  // a lone surrogate: the same key as U+FFFD
  mask.options[u"\xFFFD"] = qz::Curve(4.0);
  MaskPoint point;
  point.id = 9;
  point.x = qz::Curve(0.25);
  mask.contours[0].points = {point, point};
  mask.contours[0].options[u"feather"] = qz::Curve(0.5);
  MaskContour object;
  object.id = 10;
  object.shape = kContourObject;
  object.scoreWidth = 2;
  object.scoreHeight = 2;
  object.scores = {0, 7, 255, 7};
  object.model = "people";
  MaskTracking tracking;
  tracking.start = 0;
  tracking.end = kSecond;
  MaskTrackFrame frame;
  frame.time = kSecond / 2;
  frame.x = 0.5f;
  frame.confidence = 0.9f;
  MaskTrackFrame scored = frame;
  scored.confidence = 0;
  scored.scores = {1, 2, 3, 4};
  tracking.frames = std::make_shared<const std::vector<MaskTrackFrame>>(std::vector<MaskTrackFrame>{frame, scored});
  object.tracking = tracking;
  mask.contours.push_back(object);
  return mask;
}

TEST(DocumentWriter, MasksWithEveryPart) {
  for (const Mask& mask : {MakeMask(kContourEllipse, 1, 2), MakeMask(kContourRectangle, 1, 2), RichMask()}) {
    for (bool heavyData : {true, false}) {
      ExpectTextEqualsTree([&](auto& out) { WriteMask(out, mask, heavyData); },
                           heavyData ? "with heavy data" : "without heavy data");
    }
  }
  Clip clip = VariedClip(12, ClipKind::Video, 0);
  clip.masks = {RichMask()};
  ExpectTextEqualsTree([&](auto& out) { WriteClip(out, clip); }, "a clip with a rich mask");
}

TEST(DocumentWriter, TransitionsWithTheirOptionalMembers) {
  for (unsigned bits = 0; bits < 8; ++bits) {
    Transition transition = test::CutTransition(50, 51, 52, kSecond, kSecond / 2);
    transition.alignment = static_cast<std::int32_t>(bits % 3);
    transition.soundId = bits & 1 ? "whoosh" : "";
    if (bits & 1) transition.freezePhase = 0.25;
    if (bits & 2) {
      transition.package = "smart.wipe";
      transition.packageVersion = 3;
      transition.packageSeed = 77;
    }
    if (bits & 4) {
      for (const EffectParameter& parameter : ParametersOfEveryKind()) transition.params.push_back(parameter);
    }
    ExpectTextEqualsTree([&](auto& out) { WriteTransition(out, transition); },
                         "transition variant " + std::to_string(bits));
  }
}

TEST(DocumentWriter, MarkersOfEitherKind) {
  Marker region;
  region.id = 61;
  region.time = kSecond;
  region.duration = std::numeric_limits<std::int64_t>::max();
  region.name = u"Region — ✓";
  region.comment = u"A \"quoted\"\ncomment";
  region.color = -1;
  Marker beat;
  beat.kind = kMarkerBeat;
  Marker unknownKind;  // written as a note
  unknownKind.kind = 7;
  for (const Marker& marker : {Marker{}, region, beat, unknownKind}) {
    ExpectTextEqualsTree([&](auto& out) { WriteMarker(out, marker); }, "marker " + std::to_string(marker.id));
  }
}

TEST(DocumentWriter, BinsWithAndWithoutTheirBoards) {
  Bin empty;
  empty.id = 70;
  Bin full;
  full.id = 71;
  full.parentId = 70;
  full.name = u"Bin ✓";
  full.FileChild(72, BinChildKind::Media);
  full.FileChild(73, BinChildKind::Sequence);
  full.FileChild(74, BinChildKind::ChildBin);
  full.manualIconOrder = true;
  full.freeformItems.push_back(FreeformItem{75, -100000, 100000, FreeformItemSize::Large});
  full.freeformItems.push_back(FreeformItem{76, 0, 0, static_cast<FreeformItemSize>(9)});  // written "medium"
  full.freeformLayouts = {FreeformLayout{u"Layout", full.freeformItems}, FreeformLayout{}};
  full.activeFreeformLayout = u"Layout";
  for (const Bin& bin : {empty, full}) {
    ExpectTextEqualsTree([&](auto& out) { WriteBin(out, bin); }, "bin " + std::to_string(bin.id));
  }
}

Sequence VariedSequence(std::uint64_t id, bool rich) {
  Sequence sequence;
  Sequence::Data& data = sequence.MutableData();
  data.id = id;
  data.name = u"Sequence";
  sequence.AddVideoTrack(id + 1, u"V1");
  sequence.AddAudioTrack(id + 2, u"A1");
  data.activeVideoTrackId = id + 1;
  data.activeAudioTrackId = id + 2;
  if (!rich) return sequence;
  sequence.AddTranscriptTrack(id + 3, u"T1");
  data.activeTranscriptTrackId = id + 3;
  data.kind = 2;
  data.blendSpace = kBlendSpaceGamma;
  data.previewDivisor = 4;
  data.pausedDivisor = 2;
  data.playhead = kSecond;
  data.inPoint = 0;
  data.outPoint = 2 * kSecond;
  data.transcriptLocale = u"fr-FR";
  data.captions = SequenceCaptions{true, id + 3, 0};
  data.readingRules = ReadingRules{};
  sequence.DetachMarkers();
  Marker marker;
  marker.id = id + 4;
  marker.time = kSecond;
  marker.name = u"Beat";
  data.markers->push_back(marker);
  TranscriptGroup group;
  group.id = id + 5;
  group.name = u"Group";
  group.start = 0;
  group.end = kSecond;
  data.transcriptGroups = std::make_shared<Sequence::TranscriptGroupList>(Sequence::TranscriptGroupList{group});
  sequence.FindMutableTrack(id + 1)->AppendClip(VariedClip(id + 6, ClipKind::Video, 15));
  data.selection = {id + 6};
  return sequence;
}

TEST(DocumentWriter, SequencesWithAndWithoutTheirOptionalMembers) {
  for (bool rich : {false, true}) {
    const Sequence sequence = VariedSequence(40, rich);
    ExpectTextEqualsTree([&](auto& out) { WriteSequence(out, sequence); }, rich ? "rich" : "plain");
  }
}

Project VariedProject(bool rich) {
  Project project = Project::CreateEmpty();
  project.MutableData().name = u"Writer ✓";
  project.MutableData().path = u"/projects/writer/Writer.vantrel";
  if (!rich) return project;
  MediaItem item;
  item.path = u"/projects/writer/media/a.mov";
  item.duration = 10 * kSecond;
  project.AddMediaItem(item, 0);
  project.AddBin(u"Selects", 0);
  CaptionStyle style;
  style.name = u"Bold";
  project.AddCaptionStyle(style);
  GraphicDefinition used;
  used.name = u"Used";
  const std::uint64_t usedId = project.AddGraphicDefinition(used)->id;
  GraphicDefinition unused;
  unused.name = u"Unused";
  project.AddGraphicDefinition(unused);
  for (std::uint64_t s = 0; s < 3; ++s) {
    Sequence sequence = VariedSequence(1000 + 100 * s, s != 1);
    Clip graphic = VariedClip(1000 + 100 * s + 50, ClipKind::Graphic, 0);
    graphic.graphic.definitionId = usedId;
    graphic.timelineStart = 40 * kSecond;
    sequence.FindMutableTrack(1000 + 100 * s + 1)->AppendClip(graphic);
    project.AddSequence(std::move(sequence), 0);
  }
  return project;
}

TEST(DocumentWriter, WholeProjectsCompactAndIndented) {
  for (bool rich : {false, true}) {
    const Project project = VariedProject(rich);
    const Json tree = WriteProjectJson(project);
    for (int indent : {0, 2}) {
      JsonWriter text(indent);
      EXPECT_TRUE(WriteProjectDocument(text, project));
      EXPECT_EQ(text.Finish(), Json::ToString(tree, indent)) << (rich ? "rich" : "empty") << ", indent " << indent;
    }
  }
}

// With one more root member (a recovery copy's), the name and that member
// lead and the rest follow in key order; the members are the tree's.
TEST(DocumentWriter, AnExtraMemberLeadsWithTheName) {
  const Project project = VariedProject(true);
  Json extra = Json::Object();
  extra.Set("revision", Json(3));
  for (std::string_view key : {std::string_view("recovery"), std::string_view("aardvark")}) {
    JsonWriter text;
    EXPECT_TRUE(WriteProjectDocument(text, project, key, &extra));
    const std::string written = text.Finish();
    Json expected = WriteProjectJson(project);
    expected.Set(key, extra);
    Json parsed;
    ASSERT_TRUE(Json::Parse(written, &parsed).ok());
    // (Compared as text: a parse reads plain numbers into their own kinds.)
    EXPECT_EQ(Json::ToString(parsed), Json::ToString(expected));
    const std::string name = R"("name":"Writer ✓")";
    const std::string member = "\"" + std::string(key) + "\":{\"revision\":3}";
    const std::string lead = key < "name" ? member + "," + name : name + "," + member;
    EXPECT_EQ(written.substr(0, lead.size() + 1), "{" + lead) << key;
  }
}

TEST(DocumentWriter, TheTextStopsAtARecordHoldingANumberThatIsNotFinite) {
  Project project = VariedProject(true);
  Sequence* sequence = project.FindMutableSequence(project.Sequences()[1].Id());
  ASSERT_NE(sequence, nullptr);
  Track* track = sequence->FindMutableTrack(sequence->GetData().videoTracks[0].Id());
  track->MutableClipAt(0).opacity = qz::Curve(std::numeric_limits<double>::quiet_NaN());
  JsonWriter text;
  EXPECT_FALSE(WriteProjectDocument(text, project));
  EXPECT_FALSE(text.NumbersFinite());
  // The sequences after the one holding it are not written.
  const std::string written = text.Finish();
  EXPECT_EQ(written.find("\"id\":" + std::to_string(project.Sequences()[2].Id())), std::string::npos);
  EXPECT_NE(written.find("\"id\":" + std::to_string(project.Sequences()[0].Id())), std::string::npos);
}

}  // namespace
}  // namespace pn::project
