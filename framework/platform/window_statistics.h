#pragma once
// Frame statistics of a top-level window and the process-wide switches of
// UI tests.
//
// Every window keeps five rings of per-frame timings (the latest 512
// frames), per-stage time totals and frame counters in every mode. In UI
// test mode it also keeps a table of named test metrics that any code may
// set and counts who asked for redraws; on request it writes all of this,
// with its renderer's drawing and text counters, as a statistics file
// ("metrics_<N>.json" in the test artefacts folder).
//
// Thread: a WindowStatistics belongs to its window's UI thread (no lock).
// The UI test mode flag and the artefacts folder may be read on any thread.
// Recording a frame allocates nothing; setting a metric that exists
// allocates nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/render/renderer.h"

namespace qz::ui {

class Element;

// ---- UI test mode: set once by the program at start-up (the video editor
// when VIDEOVANTREL_UI_TEST_MODE is exactly "1"). It enables the test
// messages, the test metrics and the statistics files.
bool UiTestMode();
void SetUiTestMode(bool on);

// The folder of the UI tests' files (snapshots, statistics files, the drag
// path list); empty until the program sets it.
std::filesystem::path TestArtifactsFolder();
void SetTestArtifactsFolder(std::filesystem::path folder);

// Percentiles of a set of frame samples.
struct FrameSampleSummary {
  std::uint64_t samples = 0;
  double p50 = 0.0;
  double p95 = 0.0;
  double p99 = 0.0;
  double max = 0.0;
};
// The first `count` values of `slots` sorted (on a copy); each percentile q
// is the value at index trunc((count - 1) x q + 0.5). Zeros for no samples.
FrameSampleSummary SummarizeFrameSamples(const double* slots, std::size_t count);

// What the statistics file reads of the window's renderer.
struct RendererFigures {
  bool hasBackend = false;
  std::uint64_t clipImbalance = 0;
  double submitP50Ms = 0.0;
  double submitP99Ms = 0.0;
  double batchP99Ms = 0.0;
  double uploadP99Ms = 0.0;
  double presentP99Ms = 0.0;
  std::uint64_t atlasUploads = 0;
  std::uint64_t framesPresented = 0;
  std::uint64_t framesDropped = 0;
  std::uint64_t framesPacedOut = 0;
  std::uint64_t framesRefused = 0;
  std::uint64_t recoveries = 0;
  std::uint64_t commandsDeferred = 0;
  std::uint64_t commandsUnsupported = 0;
  std::uint64_t deviceBusyFrames = 0;
  std::uint64_t submissionWaits = 0;
  std::uint64_t submissionWaitMicros = 0;
  // Per-frame counters (since the statistics were last reset, see
  // WindowStatistics::Reset).
  DrawCounters draws;
  TextCounters text;
  std::uint64_t textDrawNs = 0;
  std::uint64_t textSubmitNs = 0;
  std::uint64_t paragraphNs = 0;
  std::uint64_t layoutCacheEntries = 0;
  std::uint64_t measureCacheEntries = 0;
};
RendererFigures ReadRendererFigures(const Renderer& renderer);

// What the statistics file reads of the window itself.
struct WindowFigures {
  std::int32_t clientWidth = 0;
  std::int32_t clientHeight = 0;
  float dpiScale = 1.0f;
  double displayRefreshHz = 0.0;
  double tickRateHz = 0.0;
};

// The key a redraw requester is counted under: its automation id, else its
// accessible name, else its type name; "(no source)" for null. Units 1 to
// 127 stay, every other UTF-16 unit becomes '?'.
std::string RedrawRequesterName(const Element* element);
std::string NarrowRequesterName(std::u16string_view name);

class WindowStatistics {
 public:
  static constexpr std::size_t kRingSize = 512;
  enum Ring { kFrameRing, kFrameWorkRing, kPresentWaitRing, kPaintRing, kEndWorkRing, kRingCount };
  // The backdrop, clear and tree stages have no producer: they stay 0.
  enum Stage {
    kLayoutStage,
    kBeginStage,
    kPaintStage,
    kEndStage,
    kBackdropStage,
    kClearStage,
    kTreeStage,
    kStageCount
  };

  struct TestMetric {
    std::string name;
    double value = 0.0;
  };

  // ---- Feeding (the window's frame). Every frame attempt adds its layout
  // time, also when the renderer then refuses to begin the frame.
  void AddLayoutTime(double milliseconds) { stageTotals_[kLayoutStage] += milliseconds; }
  // A frame the renderer began: stage times and the renderer's present wait
  // of this frame, in milliseconds.
  void RecordFrame(double layoutMs, double beginMs, double paintMs, double endMs, double presentWaitMs);
  // Presenting succeeded (never reset).
  void NotePresented() { ++presentedLifetime_; }

  // ---- Test metrics (UI test mode only; an empty name is ignored). The
  // table keeps first-insertion order.
  void SetTestMetric(std::string_view name, double value);
  // Keeps the larger value (a NaN never replaces one).
  void SetTestMetricMax(std::string_view name, double value);
  std::optional<double> FindTestMetric(std::string_view name) const;
  const std::vector<TestMetric>& TestMetrics() const { return metrics_; }

  // ---- Requester counts (the window counts only in UI test mode).
  void CountRedrawRequester(std::string_view name);
  void CountStaleCause(std::string_view name);
  using CountMap = std::map<std::string, std::uint64_t, std::less<>>;
  const CountMap& RedrawRequesters() const { return redrawRequesters_; }
  const CountMap& StaleCauses() const { return staleCauses_; }

  // ---- Reading.
  std::uint64_t SampleCount() const { return sampleCount_; }
  std::uint64_t RingPosition() const { return ringPosition_; }
  const std::array<double, kRingSize>& RingSlots(Ring ring) const { return rings_[ring]; }
  FrameSampleSummary Summary(Ring ring) const;
  double StageTotal(Stage stage) const { return stageTotals_[stage]; }
  std::uint64_t StageFrames() const { return stageFrames_; }
  std::uint64_t FramesRendered() const { return framesRendered_; }
  std::uint64_t PresentedFramesLifetime() const { return presentedLifetime_; }

  // Starts a new measurement period: rings, frame counts, stage totals,
  // the metric table and both requester maps are cleared. `renderer` holds
  // the renderer's counters now: the per-frame draw and text counters are
  // counted from here (the renderer's own counters run on). The presented
  // lifetime count stays.
  void Reset(const RendererFigures& renderer);

  // The renderer's counters since the last Reset (cache sizes and back end
  // figures as they are).
  RendererFigures SinceReset(const RendererFigures& renderer) const;

  // Refreshes the derived metrics (into the table) and writes the
  // statistics file whole (through a temporary sibling, AtomicPublish);
  // false for an empty path, a parent folder that cannot be made or a
  // write or publish that failed (the previous file, if any, stays). Keys
  // and names are written with JSON escaping; a value that is not finite
  // is written as null.
  [[nodiscard]] bool WriteFile(const std::filesystem::path& path, const RendererFigures& renderer,
                               const WindowFigures& window);
  // The file's text (after refreshing the derived metrics).
  std::string FileText(const RendererFigures& renderer, const WindowFigures& window);

 private:
  void UpdateDerivedMetrics(const RendererFigures& since);

  std::array<std::array<double, kRingSize>, kRingCount> rings_{};
  std::uint64_t ringPosition_ = 0;
  std::uint64_t sampleCount_ = 0;
  std::array<double, kStageCount> stageTotals_{};
  std::uint64_t stageFrames_ = 0;
  std::uint64_t framesRendered_ = 0;
  std::uint64_t presentedLifetime_ = 0;

  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::vector<TestMetric> metrics_;
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> metricIndex_;
  CountMap redrawRequesters_;
  CountMap staleCauses_;

  // The renderer's per-frame counters at the last Reset.
  DrawCounters drawBaseline_;
  TextCounters textBaseline_;
  std::uint64_t textDrawNsBaseline_ = 0;
  std::uint64_t textSubmitNsBaseline_ = 0;
  std::uint64_t paragraphNsBaseline_ = 0;
};

// Injected keys and characters refused outside UI test mode (process-wide).
std::uint64_t RefusedInjectionCount();

}  // namespace qz::ui
