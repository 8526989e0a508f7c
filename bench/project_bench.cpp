// Project model costs on generated projects: taking a snapshot, applying one
// clip edit through the sequence edit base, the whole-project invariants
// check and writing the whole document to JSON text (through a tree and
// straight from the model). Each benchmark reports
// its time and, from a counting allocator, the heap it allocates and the
// peak growth of live heap bytes during one operation.
//
// Projects are made of sequences with the same layout (two video tracks, a
// transcript track, an audio track), so the benchmark arguments (sequences,
// clips per sequence) grow the project either in breadth or in length.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/json.h"
#include "foundation/json_build.h"
#include "foundation/json_writer.h"
#include "foundation/ticks.h"
#include "foundation/utf.h"
#include "project/edit_command.h"
#include "project/effect_catalog.h"
#include "project/effect_types.h"
#include "project/project.h"
#include "project/project_document.h"
#include "project/project_save_lock.h"
#include "project/recovery_copies.h"
#include "project/transition_types.h"

// --- counting allocator ------------------------------------------------------
// The malloc family is replaced for the whole process (operator new and the
// JSON value's block pool both end in malloc). It counts only while a
// measuring pass runs, so the timed loops pay one predictable branch per
// call. Live bytes may go below the starting value when an operation frees
// older blocks: the peak is the net growth.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace {

struct HeapCounter {
  bool on = false;
  std::int64_t live = 0;
  std::int64_t peak = 0;
  std::int64_t allocated = 0;
  std::int64_t allocations = 0;
};
HeapCounter g_heap;

inline void CountIn(void* p) {
  if (!g_heap.on || !p) return;
  const auto usable = static_cast<std::int64_t>(malloc_usable_size(p));
  g_heap.live += usable;
  g_heap.allocated += usable;
  ++g_heap.allocations;
  if (g_heap.live > g_heap.peak) g_heap.peak = g_heap.live;
}

inline void CountOut(void* p) {
  if (g_heap.on && p) g_heap.live -= static_cast<std::int64_t>(malloc_usable_size(p));
}

}  // namespace

extern "C" {
void* malloc(std::size_t size) {
  void* p = __libc_malloc(size);
  CountIn(p);
  return p;
}
void* calloc(std::size_t count, std::size_t size) {
  void* p = __libc_calloc(count, size);
  CountIn(p);
  return p;
}
void* realloc(void* block, std::size_t size) {
  const std::int64_t before = g_heap.on && block ? static_cast<std::int64_t>(malloc_usable_size(block)) : 0;
  void* p = __libc_realloc(block, size);
  if (p || size == 0) {
    g_heap.live -= before;
    CountIn(p);
  }
  return p;
}
void* memalign(std::size_t alignment, std::size_t size) {
  void* p = __libc_memalign(alignment, size);
  CountIn(p);
  return p;
}
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  void* p = memalign(alignment, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* block) {
  CountOut(block);
  __libc_free(block);
}
}

namespace {

using namespace pn::project;
using command_detail::EditResult;
using command_detail::SequenceEdit;
using qz::platform::Json;

struct HeapUse {
  std::int64_t peakGrowth = 0;  // highest live bytes above the start
  std::int64_t allocated = 0;
  std::int64_t allocations = 0;
  std::int64_t retained = 0;  // live bytes above the start at the end
};

// Runs `op` once with the allocator counting.
template <typename Op>
HeapUse MeasureHeap(Op&& op) {
  g_heap = HeapCounter{};
  g_heap.on = true;
  op();
  g_heap.on = false;
  return {g_heap.peak, g_heap.allocated, g_heap.allocations, g_heap.live};
}

void ReportHeap(benchmark::State& state, const HeapUse& use) {
  state.counters["heap_peak_growth"] = benchmark::Counter(static_cast<double>(use.peakGrowth),
                                                          benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
  state.counters["heap_allocated"] = benchmark::Counter(static_cast<double>(use.allocated),
                                                        benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
  state.counters["allocations"] = static_cast<double>(use.allocations);
}

// --- the generated project ---------------------------------------------------

constexpr std::int64_t kSecond = qz::kTicksPerSecond;
constexpr std::int64_t kFrame = kSecond / 25;

// Picture effects with parameter lists of different lengths, and sound ones.
constexpr EffectType kPictureEffects[] = {1, 3, 5, 8, 18, 20, 79, 95};
constexpr EffectType kSoundEffects[] = {42, 43, 44, 45, 71};

// A few keys on the first plain number parameter of an effect.
void AnimateFirstNumber(Effect& effect, std::int64_t duration) {
  for (EffectParameter& parameter : effect.params) {
    if (parameter.kind != kParameterNumber || parameter.toggle) continue;
    const double span = parameter.maximum - parameter.minimum;
    parameter.value.AddKey(0, parameter.minimum + span * 0.25, qz::Interpolation::Linear);
    parameter.value.AddKey(duration / 2, parameter.minimum + span * 0.75, qz::Interpolation::Bezier);
    parameter.value.AddKey(duration - kFrame, parameter.minimum + span * 0.5, qz::Interpolation::Linear);
    return;
  }
}

Clip PlacedClip(Project& project, ClipKind kind, std::uint64_t sourceId, std::int64_t start, std::int64_t duration,
                std::int64_t sourceIn) {
  Clip clip;
  clip.id = project.NewId();
  clip.kind = kind;
  clip.sourceId = sourceId;
  clip.sourceIn = sourceIn;
  clip.sourceOut = sourceIn + duration;
  clip.timelineStart = start;
  clip.timelineDuration = duration;
  clip.name = u"Shot " + qz::Utf8ToWide(std::to_string(clip.id));
  return clip;
}

const char16_t* const kWords[] = {u"the",   u"light", u"moves", u"across", u"water", u"and",    u"we",
                                  u"watch", u"it",    u"until", u"the",    u"boats", u"return", u"home"};

Transcript MakeTranscript(std::int64_t sourceIn, std::int64_t duration, int wordCount) {
  Transcript transcript;
  transcript.locale = u"en-US";
  transcript.origin = kOriginWhisper;
  const std::int64_t step = duration / wordCount;
  for (int w = 0; w < wordCount; ++w) {
    TranscriptWord word;
    word.sourceStart = sourceIn + w * step;
    word.sourceEnd = word.sourceStart + step * 3 / 4;
    word.text = kWords[w % std::size(kWords)];
    word.confidence = 0.8f + 0.01f * static_cast<float>(w % 20);
    if (w % 12 == 11) transcript.breakTicks.push_back(word.sourceEnd);
    transcript.words.push_back(std::move(word));
  }
  return transcript;
}

struct BenchProject {
  Project project;
  std::uint64_t editSequenceId = 0;
  std::uint64_t editClipId = 0;
  std::int64_t clips = 0;
  std::int64_t heapBytes = 0;  // live heap the project holds
};

// `sequenceCount` sequences of `clipsPerSequence` clips each: 40 % picture
// clips with transitions on V1, 20 % on V2 with gaps, 10 % transcript clips,
// 30 % sound clips linked to V1 clips. One media item per 25 clips.
std::unique_ptr<BenchProject> MakeBenchProject(int sequenceCount, int clipsPerSequence) {
  auto built = std::make_unique<BenchProject>();
  Project& project = built->project;
  project = Project::CreateEmpty();
  project.MutableData().name = u"Benchmark";
  project.MutableData().path = u"/home/user/Videos/Benchmark/benchmark.vantrel";

  std::vector<std::uint64_t> bins;
  for (int b = 0; b < 5; ++b) bins.push_back(project.AddBin(u"Footage " + qz::Utf8ToWide(std::to_string(b)), 0)->id);

  const int mediaCount = std::max(2, sequenceCount * clipsPerSequence / 25);
  std::vector<std::uint64_t> media;
  for (int m = 0; m < mediaCount; ++m) {
    MediaItem item;
    item.path = u"/home/user/Videos/Benchmark/footage/shot_" + qz::Utf8ToWide(std::to_string(m)) + u".mp4";
    item.duration = 600 * kSecond;
    item.videoDuration = item.duration;
    item.frameRate = {25, 1};
    item.width = 1920;
    item.height = 1080;
    item.videoStreams = 1;
    item.audioStreams = 1;
    item.sampleRate = 48000;
    item.channelCount = 2;
    item.codec = u"h264";
    item.pixelFormat = u"yuv420p";
    item.identityHigh = 0x1000 + static_cast<std::uint64_t>(m);
    item.identityLow = 0x2000 + static_cast<std::uint64_t>(m);
    item.fileSize = 500'000'000 + static_cast<std::uint64_t>(m);
    media.push_back((*project.AddMediaItem(std::move(item), bins[m % bins.size()]))->id);
  }

  const int pictureCount = clipsPerSequence * 4 / 10;
  const int upperCount = clipsPerSequence * 2 / 10;
  const int transcriptCount = clipsPerSequence / 10;
  const int soundCount = clipsPerSequence - pictureCount - upperCount - transcriptCount;
  const std::int64_t duration = 4 * kSecond;
  std::size_t mediaCursor = 0;
  const auto nextMedia = [&] { return media[mediaCursor++ % media.size()]; };

  for (int s = 0; s < sequenceCount; ++s) {
    Sequence sequence;
    sequence.MutableData().name = u"Sequence " + qz::Utf8ToWide(std::to_string(s + 1));
    const std::uint64_t v1 = project.NewId(), v2 = project.NewId(), t1 = project.NewId(), a1 = project.NewId();
    sequence.AddVideoTrack(v1, u"V1");
    sequence.AddVideoTrack(v2, u"V2");
    sequence.AddTranscriptTrack(t1, u"Transcript");
    sequence.AddAudioTrack(a1, u"A1");
    // Sound clips are linked with the picture clips above them.
    std::vector<std::uint64_t> links;
    for (int i = 0; i < std::min(pictureCount, soundCount); ++i) links.push_back(project.NewId());

    Track& picture = *sequence.FindMutableTrack(v1);
    std::vector<std::uint64_t> pictureIds;
    for (int i = 0; i < pictureCount; ++i) {
      Clip clip = PlacedClip(project, ClipKind::Video, nextMedia(), i * duration, duration, (i % 50) * kSecond);
      if (static_cast<std::size_t>(i) < links.size()) clip.linkGroupId = links[i];
      for (int e = 0; e < 2; ++e) {
        Effect effect = MakeEffect(kPictureEffects[(2 * i + e) % std::size(kPictureEffects)], project.NewId());
        AnimateFirstNumber(effect, duration);
        clip.effects.push_back(std::move(effect));
      }
      clip.opacity.AddKey(0, 0.0, qz::Interpolation::Linear);
      clip.opacity.AddKey(kSecond, 100.0, qz::Interpolation::Linear);
      clip.motion.positionX.AddKey(0, -200.0, qz::Interpolation::Bezier);
      clip.motion.positionX.AddKey(duration - kFrame, 200.0, qz::Interpolation::Bezier);
      clip.motion.scale.AddKey(0, 100.0, qz::Interpolation::Linear);
      clip.motion.scale.AddKey(duration - kFrame, 120.0, qz::Interpolation::Linear);
      picture.AppendClip(clip);
      pictureIds.push_back(clip.id);
    }
    // A dissolve on every fourth cut.
    picture.DetachTransitions();
    for (int i = 4; i < pictureCount; i += 4) {
      Transition transition = MakeTransition(0, project.NewId());
      transition.outgoingClipId = pictureIds[i - 1];
      transition.incomingClipId = pictureIds[i];
      transition.cutPoint = i * duration;
      transition.duration = 10 * kFrame;
      picture.MutableData().transitions->push_back(std::move(transition));
    }

    Track& upper = *sequence.FindMutableTrack(v2);
    for (int i = 0; i < upperCount; ++i) {
      Clip clip = PlacedClip(project, ClipKind::Video, nextMedia(), i * 2 * duration, duration, (i % 40) * kSecond);
      Effect effect = MakeEffect(kPictureEffects[(3 * i + 1) % std::size(kPictureEffects)], project.NewId());
      AnimateFirstNumber(effect, duration);
      clip.effects.push_back(std::move(effect));
      clip.cropLeft.AddKey(0, 0.0, qz::Interpolation::Linear);
      clip.cropLeft.AddKey(duration / 2, 25.0, qz::Interpolation::Linear);
      upper.AppendClip(clip);
    }

    Track& words = *sequence.FindMutableTrack(t1);
    for (int i = 0; i < transcriptCount; ++i) {
      const std::int64_t sourceIn = (i % 30) * kSecond;
      Clip clip = PlacedClip(project, ClipKind::Transcript, nextMedia(), i * 4 * duration, duration, sourceIn);
      clip.transcript = MakeTranscript(sourceIn, duration, 60);
      words.AppendClip(clip);
    }

    Track& sound = *sequence.FindMutableTrack(a1);
    for (int i = 0; i < soundCount; ++i) {
      Clip clip = PlacedClip(project, ClipKind::Audio, nextMedia(), i * duration, duration, (i % 50) * kSecond);
      Effect effect = MakeEffect(kSoundEffects[i % std::size(kSoundEffects)], project.NewId());
      AnimateFirstNumber(effect, duration);
      clip.effects.push_back(std::move(effect));
      clip.gainDb.AddKey(0, -60.0, qz::Interpolation::Linear);
      clip.gainDb.AddKey(kSecond / 2, 0.0, qz::Interpolation::Linear);
      clip.gainDb.AddKey(duration - kSecond / 2, 0.0, qz::Interpolation::Linear);
      clip.gainDb.AddKey(duration - kFrame, -60.0, qz::Interpolation::Linear);
      if (static_cast<std::size_t>(i) < links.size()) clip.linkGroupId = links[i];
      sound.AppendClip(clip);
    }

    sequence.MutableData().activeVideoTrackId = v1;
    sequence.MutableData().activeTranscriptTrackId = t1;
    sequence.MutableData().activeAudioTrackId = a1;
    const std::uint64_t id = project.AddSequence(std::move(sequence), 0)->Id();
    if (s == sequenceCount / 2) {
      built->editSequenceId = id;
      built->editClipId = pictureIds[pictureCount / 2];
    }
  }
  project.MutableData().modified = false;
  built->clips = static_cast<std::int64_t>(sequenceCount) * clipsPerSequence;
  if (!project.CheckInvariants()) {
    std::fprintf(stderr, "the generated project fails its invariants\n");
    std::abort();
  }
  return built;
}

// Projects stay built for the whole run: repetitions interleave the sizes.
const BenchProject& GetProject(benchmark::State& state) {
  static std::map<std::pair<int, int>, std::unique_ptr<BenchProject>> projects;
  const auto key = std::make_pair(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  auto& slot = projects[key];
  if (!slot) {
    std::unique_ptr<BenchProject> built;
    const HeapUse use = MeasureHeap([&] { built = MakeBenchProject(key.first, key.second); });
    built->heapBytes = use.retained;
    slot = std::move(built);
  }
  return *slot;
}

void Describe(benchmark::State& state, const BenchProject& built) {
  state.counters["clips"] = static_cast<double>(built.clips);
  state.counters["project_heap"] = benchmark::Counter(static_cast<double>(built.heapBytes),
                                                      benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
  state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)));
}

// --- the operations ----------------------------------------------------------

// A clip edit as the editor makes one: a sequence edit naming its clip.
class ClipEdit : public SequenceEdit {
 public:
  ClipEdit(std::uint64_t sequenceId, std::uint64_t clipId, Body body)
      : SequenceEdit(u"Opacity", sequenceId, std::move(body), true), clipId_(clipId) {}
  std::uint64_t TargetClipId() const override { return clipId_; }

 private:
  std::uint64_t clipId_;
};

// One edit on a snapshot of the project, as an undo history keeps them: the
// edit copies the path to its clip (project block, sequence list, sequence,
// track, clip list, clip) and shares everything else with the snapshot.
bool ApplyOneClipEdit(const BenchProject& built) {
  Project working = built.project;
  const std::uint64_t clipId = built.editClipId;
  ClipEdit edit(built.editSequenceId, clipId, [clipId](Project&, Sequence& sequence) {
    Clip* clip = sequence.FindMutableClip(clipId);
    if (!clip) return EditResult::Refused;
    clip->opacity.SetValueAt(2 * kSecond, 50.0);
    return EditResult::Applied;
  });
  return edit.Apply(working);
}

// Text bytes written per second, as a counter: these benchmarks are timed,
// and best_of.py lists their time with their counters.
void ReportTextRate(benchmark::State& state, std::size_t textBytes) {
  state.counters["text_bytes_per_second"] = benchmark::Counter(
      static_cast<double>(textBytes) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Snapshot(benchmark::State& state) {
  const BenchProject& built = GetProject(state);
  Describe(state, built);
  ReportHeap(state, MeasureHeap([&] {
               Project snapshot = built.project;
               benchmark::DoNotOptimize(snapshot);
             }));
  for (auto _ : state) {
    Project snapshot = built.project;
    benchmark::DoNotOptimize(snapshot);
  }
}

void BM_ClipEdit(benchmark::State& state) {
  const BenchProject& built = GetProject(state);
  Describe(state, built);
  bool applied = false;
  ReportHeap(state, MeasureHeap([&] { applied = ApplyOneClipEdit(built); }));
  if (!applied) {
    state.SkipWithError("the clip edit was refused");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ApplyOneClipEdit(built));
}

void BM_CheckInvariants(benchmark::State& state) {
  const BenchProject& built = GetProject(state);
  Describe(state, built);
  ReportHeap(state, MeasureHeap([&] { benchmark::DoNotOptimize(built.project.CheckInvariants()); }));
  for (auto _ : state) benchmark::DoNotOptimize(built.project.CheckInvariants());
}

void BM_WriteJson(benchmark::State& state) {
  const BenchProject& built = GetProject(state);
  Describe(state, built);
  std::size_t textBytes = 0;
  ReportHeap(state, MeasureHeap([&] { textBytes = Json::ToString(WriteProjectJson(built.project)).size(); }));
  state.counters["text_bytes"] =
      benchmark::Counter(static_cast<double>(textBytes), benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
  for (auto _ : state) {
    std::string text = Json::ToString(WriteProjectJson(built.project));
    benchmark::DoNotOptimize(text.data());
  }
  ReportTextRate(state, textBytes);
}

// The two halves of the document write, to see where its time goes: the
// tree alone (built and freed), and the text of a tree built beforehand.
void BM_WriteJsonTree(benchmark::State& state) {
  const BenchProject& built = GetProject(state);
  Describe(state, built);
  ReportHeap(state, MeasureHeap([&] { benchmark::DoNotOptimize(WriteProjectJson(built.project)); }));
  for (auto _ : state) {
    Json tree = WriteProjectJson(built.project);
    benchmark::DoNotOptimize(tree);
  }
}

void BM_WriteJsonText(benchmark::State& state) {
  const BenchProject& built = GetProject(state);
  Describe(state, built);
  const Json tree = WriteProjectJson(built.project);
  ReportHeap(state, MeasureHeap([&] { benchmark::DoNotOptimize(Json::ToString(tree).size()); }));
  std::size_t textBytes = 0;
  for (auto _ : state) {
    std::string text = Json::ToString(tree);
    textBytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  ReportTextRate(state, textBytes);
}

// The document text written straight from the model, without a tree (as a
// save writes it, here into one string): the same bytes as BM_WriteJson's.
std::string DirectText(const Project& project) {
  qz::platform::JsonWriter out;
  if (!WriteProjectDocument(out, project)) std::abort();
  return out.Finish();
}

void BM_WriteJsonDirect(benchmark::State& state) {
  const BenchProject& built = GetProject(state);
  Describe(state, built);
  std::size_t textBytes = 0;
  ReportHeap(state, MeasureHeap([&] { textBytes = DirectText(built.project).size(); }));
  for (auto _ : state) {
    std::string text = DirectText(built.project);
    benchmark::DoNotOptimize(text.data());
  }
  ReportTextRate(state, textBytes);
}

// The same text in pieces of a megabyte handed to a sink, as a save hands
// them to its file (here the sink only counts them): no text of the whole
// document is ever held.
std::size_t DirectPieces(const Project& project) {
  std::size_t bytes = 0;
  const qz::platform::JsonTextSink sink = [&](std::string_view piece) {
    bytes += piece.size();
    return true;
  };
  qz::platform::JsonWriter out(sink, std::size_t{1} << 20);
  if (!WriteProjectDocument(out, project) || !out.FinishPieces()) std::abort();
  return bytes;
}

void BM_WriteJsonDirectPieces(benchmark::State& state) {
  const BenchProject& built = GetProject(state);
  Describe(state, built);
  std::size_t textBytes = 0;
  ReportHeap(state, MeasureHeap([&] { textBytes = DirectPieces(built.project); }));
  for (auto _ : state) benchmark::DoNotOptimize(DirectPieces(built.project));
  ReportTextRate(state, textBytes);
}

// --- the project file: save, open and parse ----------------------------------

// A private folder for the files the benchmarks write, removed at exit.
class BenchFolder {
 public:
  BenchFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/qz-project-bench-XXXXXX";
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~BenchFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const std::filesystem::path& BenchDir() {
  static BenchFolder folder;
  return folder.path();
}

// True on success; otherwise the failure's sentence goes to `error`.
template <typename T>
bool Succeeded(const qz::Result<T>& result, std::string* error) {
  if (!result && error) *error = std::string(result.message());
  return result.ok();
}

// The file of one project size, written once by a real save.
std::filesystem::path SavedProjectFile(benchmark::State& state, const BenchProject& built, std::string* error) {
  const std::filesystem::path file =
      BenchDir() / ("open-" + std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)) + ".vantrel");
  if (std::filesystem::exists(file)) return file;
  Project copy = built.project;
  if (!Succeeded(copy.Save(file), error)) return {};
  return file;
}

void ReportFile(benchmark::State& state, std::uint64_t fileBytes, const HeapUse& use) {
  state.counters["file_bytes"] =
      benchmark::Counter(static_cast<double>(fileBytes), benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
  // The peak heap the operation adds, in multiples of the file's size.
  state.counters["peak_per_file_byte"] =
      fileBytes ? static_cast<double>(use.peakGrowth) / static_cast<double>(fileBytes) : 0.0;
}

// A whole save as the save worker runs it (Project::Save): the document
// tree and text, the lock, the changed-on-disk check (the file is read back
// and hashed), the temporary file flushed to disk, the ".bak" copy of the
// previous content flushed too, the rename and the folder flush. Two
// snapshots that differ in one id are saved in turn, so every save really
// replaces the file.
void BM_SaveProject(benchmark::State& state) {
  const BenchProject& built = GetProject(state);
  Describe(state, built);
  if (BenchDir().empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path file =
      BenchDir() / ("save-" + std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)) + ".vantrel");
  Project working = built.project;
  const std::uint64_t sequences[2] = {built.project.Sequences().front().Id(), built.project.Sequences().back().Id()};
  std::string error;
  if (!Succeeded(working.Save(file), &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::size_t turn = 0;
  const auto saveOnce = [&] {
    working.MutableData().activeSequenceId = sequences[turn++ % 2];
    return Succeeded(working.Save(file), &error);
  };
  bool saved = false;
  const HeapUse use = MeasureHeap([&] { saved = saveOnce(); });
  if (!saved) {
    state.SkipWithError(error.c_str());
    return;
  }
  ReportHeap(state, use);
  ReportFile(state, working.GetData().savedDocument.size, use);
  for (auto _ : state) {
    if (!saveOnce()) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
}

// Opening the saved file into a new project (OpenProjectFile: read, parse,
// every record read into the model, the checks); the project is freed
// outside the timed part.
void BM_OpenProject(benchmark::State& state) {
  const BenchProject& built = GetProject(state);
  Describe(state, built);
  std::string error;
  const std::filesystem::path file = SavedProjectFile(state, built, &error);
  if (file.empty()) {
    state.SkipWithError(("the project could not be saved: " + error).c_str());
    return;
  }
  bool opened = false;
  const HeapUse use = MeasureHeap([&] {
    Project project;
    opened = Succeeded(OpenProjectFile(file, &project), &error);
  });
  if (!opened) {
    state.SkipWithError(error.c_str());
    return;
  }
  ReportHeap(state, use);
  ReportFile(state, std::filesystem::file_size(file), use);
  // The heap the opened model keeps: the floor of the open's peak.
  {
    Project kept;
    const HeapUse model = MeasureHeap([&] { opened = Succeeded(OpenProjectFile(file, &kept), &error); });
    state.counters["model_heap"] = benchmark::Counter(static_cast<double>(model.retained),
                                                      benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
  }
  for (auto _ : state) {
    Project project;
    if (!Succeeded(OpenProjectFile(file, &project), &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.PauseTiming();
    project = Project();
    state.ResumeTiming();
  }
}

// The JSON part of opening alone, for comparison: the file read and parsed
// into a tree (freed outside the timed part). /1 parses into a build arena,
// as an open could (the tree is dropped once the model is read).
void BM_ParseProjectFile(benchmark::State& state) {
  const bool inArena = state.range(2) != 0;
  const BenchProject& built = GetProject(state);
  Describe(state, built);
  std::string error;
  const std::filesystem::path file = SavedProjectFile(state, built, &error);
  if (file.empty()) {
    state.SkipWithError(("the project could not be saved: " + error).c_str());
    return;
  }
  const auto parse = [&](Json* root) {
    const qz::Result<std::string> bytes = ReadProjectFileBytes(file);
    return Succeeded(bytes, &error) && Succeeded(Json::Parse(*bytes, root), &error);
  };
  bool parsed = false;
  const HeapUse use = MeasureHeap([&] {
    std::optional<qz::platform::JsonBuildArena> arena;
    if (inArena) arena.emplace();
    Json root;
    parsed = parse(&root);
  });
  if (!parsed) {
    state.SkipWithError(error.c_str());
    return;
  }
  ReportHeap(state, use);
  ReportFile(state, std::filesystem::file_size(file), use);
  for (auto _ : state) {
    std::optional<qz::platform::JsonBuildArena> arena;
    if (inArena) arena.emplace();
    Json root;
    if (!parse(&root)) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.PauseTiming();
    root = Json();
    arena.reset();
    state.ResumeTiming();
  }
}

// Auto Save's pruning after each copy it writes: a scan of the recovery
// folder without a reader (only the copies' metadata counts), here over 20
// copies of the project. Nothing is deleted (room for all 20), so every
// iteration reads the same folder.
void BM_PruneRecoveryCopies(benchmark::State& state) {
  constexpr std::size_t kCopies = 20;
  const BenchProject& built = GetProject(state);
  Describe(state, built);
  if (BenchDir().empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path folder =
      BenchDir() / ("Autosave-" + std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)));
  std::string error;
  if (!std::filesystem::exists(folder)) {
    for (std::size_t i = 1; i <= kCopies; ++i) {
      if (!Succeeded(built.project.WriteRecoveryCopy(folder, i), &error)) {
        state.SkipWithError(error.c_str());
        return;
      }
    }
  }
  std::size_t listed = 0;
  const auto scan = [&] {
    const qz::Result<std::vector<RecoveryCopyInfo>> copies = ScanRecoveryCopies(folder, kCopies);
    listed = copies ? copies->size() : 0;
    return Succeeded(copies, &error);
  };
  bool scanned = false;
  const HeapUse use = MeasureHeap([&] { scanned = scan(); });
  if (!scanned || listed != kCopies) {
    state.SkipWithError(error.empty() ? "a copy was not listed" : error.c_str());
    return;
  }
  ReportHeap(state, use);
  for (auto _ : state) {
    if (!scan()) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
}

// 50 x 100 is the reference project (5,000 clips); 500 x 100 is ten times
// broader, 50 x 1000 ten times longer sequences.
void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"sequences", "clips_per_sequence"});
  b->Args({50, 100});
  b->Args({500, 100});
  b->Args({50, 1000});
}

void ReferenceSize(benchmark::internal::Benchmark* b) {
  b->ArgNames({"sequences", "clips_per_sequence"});
  b->Args({50, 100});
}

BENCHMARK(BM_Snapshot)->Apply(Sizes);
BENCHMARK(BM_ClipEdit)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckInvariants)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteJson)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteJsonTree)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteJsonText)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteJsonDirect)->Apply(Sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteJsonDirectPieces)->Apply(Sizes)->Unit(benchmark::kMillisecond);
// The file benchmarks take the reference project only: the larger ones
// write files of about 190 MB.
BENCHMARK(BM_SaveProject)->Apply(ReferenceSize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenProject)->Apply(ReferenceSize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PruneRecoveryCopies)->Apply(ReferenceSize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParseProjectFile)
    ->ArgNames({"sequences", "clips_per_sequence", "arena"})
    ->Args({50, 100, 0})
    ->Args({50, 100, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
