#include "platform/window_statistics.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>
#include <typeinfo>

#include "foundation/atomic_file.h"
#include "ui/element.h"

namespace qz::ui {

namespace {

std::atomic<bool> gUiTestMode{false};

// Set during start-up and read by UI threads: a short lock keeps a reader
// from seeing a half-replaced path.
std::mutex& ArtifactsMutex() {
  static std::mutex mutex;
  return mutex;
}
std::filesystem::path& ArtifactsFolder() {
  static std::filesystem::path folder;
  return folder;
}

std::uint64_t Minus(std::uint64_t now, std::uint64_t then) { return now >= then ? now - then : 0; }

DrawCounters Minus(const DrawCounters& now, const DrawCounters& then) {
  DrawCounters d;
  d.rects = Minus(now.rects, then.rects);
  d.rounded = Minus(now.rounded, then.rounded);
  d.lines = Minus(now.lines, then.lines);
  d.dashedLines = Minus(now.dashedLines, then.dashedLines);
  d.images = Minus(now.images, then.images);
  d.icons = Minus(now.icons, then.icons);
  d.text = Minus(now.text, then.text);
  d.clips = Minus(now.clips, then.clips);
  d.transforms = Minus(now.transforms, then.transforms);
  d.circles = Minus(now.circles, then.circles);
  d.polygons = Minus(now.polygons, then.polygons);
  d.patterns = Minus(now.patterns, then.patterns);
  d.horizontalDashedLines = Minus(now.horizontalDashedLines, then.horizontalDashedLines);
  d.horizontalDashedLength = std::max(0.0, now.horizontalDashedLength - then.horizontalDashedLength);
  return d;
}

TextCounters Minus(const TextCounters& now, const TextCounters& then) {
  TextCounters d;
  d.draws = Minus(now.draws, then.draws);
  d.characters = Minus(now.characters, then.characters);
  d.paragraphs = Minus(now.paragraphs, then.paragraphs);
  d.measures = Minus(now.measures, then.measures);
  d.layoutHits = Minus(now.layoutHits, then.layoutHits);
  d.layoutMisses = Minus(now.layoutMisses, then.layoutMisses);
  d.measureHits = Minus(now.measureHits, then.measureHits);
  d.trimLookups = Minus(now.trimLookups, then.trimLookups);
  d.trimHits = Minus(now.trimHits, then.trimHits);
  return d;
}

// ---- Text of the file.

void AppendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", byte);
      out += buffer;
    } else {
      out += c;
    }
  }
}

// Up to 12 significant digits, shortest general form, locale-independent
// (0, -1, 16.6666666667).
void AppendDouble(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buffer[40];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 12);
  out.append(buffer, result.ptr);
}

void AppendFloat(std::string& out, float value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buffer[40];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

template <class Integer>
void AppendInteger(std::string& out, Integer value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendKey(std::string& out, std::string_view key) {
  out += "  \"";
  AppendEscaped(out, key);
  out += "\": ";
}

// An object written as: key, " {", then "\n    \"name\": value" entries
// separated by commas, a line break after the last one, "  }" and `close`.
template <class Entries, class WriteValue>
void AppendObject(std::string& out, std::string_view key, const Entries& entries, WriteValue writeValue,
                  std::string_view close) {
  AppendKey(out, key);
  out += '{';
  bool first = true;
  for (const auto& entry : entries) {
    if (!first) out += ',';
    first = false;
    out += "\n    \"";
    writeValue(out, entry);
  }
  if (!first) out += '\n';
  out += "  }";
  out += close;
  out += '\n';
}

double PerFrame(std::uint64_t total, std::uint64_t frames) {
  return static_cast<double>(total) / static_cast<double>(frames == 0 ? 1 : frames);
}

double Rate(std::uint64_t hits, std::uint64_t lookups) {
  return lookups == 0 ? -1.0 : static_cast<double>(hits) / static_cast<double>(lookups);
}

}  // namespace

bool UiTestMode() { return gUiTestMode.load(std::memory_order_relaxed); }
void SetUiTestMode(bool on) { gUiTestMode.store(on, std::memory_order_relaxed); }

std::filesystem::path TestArtifactsFolder() {
  std::lock_guard lock(ArtifactsMutex());
  return ArtifactsFolder();
}

void SetTestArtifactsFolder(std::filesystem::path folder) {
  std::lock_guard lock(ArtifactsMutex());
  ArtifactsFolder() = std::move(folder);
}

FrameSampleSummary SummarizeFrameSamples(const double* slots, std::size_t count) {
  FrameSampleSummary summary;
  if (count == 0 || !slots) return summary;
  std::vector<double> sorted(slots, slots + count);
  std::sort(sorted.begin(), sorted.end());
  const auto at = [&](double q) {
    const auto index = static_cast<std::size_t>(static_cast<double>(count - 1) * q + 0.5);
    return sorted[std::min(index, count - 1)];
  };
  summary.samples = count;
  summary.p50 = at(0.50);
  summary.p95 = at(0.95);
  summary.p99 = at(0.99);
  summary.max = sorted.back();
  return summary;
}

RendererFigures ReadRendererFigures(const Renderer& renderer) {
  RendererFigures f;
  f.hasBackend = renderer.HasBackend();
  f.clipImbalance = renderer.ClipImbalance();
  f.submitP50Ms = renderer.GpuSubmitP50Ms();
  f.submitP99Ms = renderer.GpuSubmitP99Ms();
  f.batchP99Ms = renderer.GpuBatchP99Ms();
  f.uploadP99Ms = renderer.GpuUploadP99Ms();
  f.presentP99Ms = renderer.GpuPresentP99Ms();
  f.atlasUploads = renderer.GpuAtlasUploads();
  f.framesPresented = renderer.GpuFramesPresented();
  f.framesDropped = renderer.GpuFramesDropped();
  f.framesPacedOut = renderer.GpuFramesPacedOut();
  f.framesRefused = renderer.GpuFramesRefused();
  f.recoveries = renderer.GpuRecoveries();
  f.commandsDeferred = renderer.GpuCommandsDeferred();
  f.commandsUnsupported = renderer.GpuCommandsUnsupported();
  f.deviceBusyFrames = renderer.DeviceBusyFrames();
  f.submissionWaits = renderer.SubmissionWaits();
  f.submissionWaitMicros = renderer.SubmissionWaitMicros();
  f.draws = renderer.Counters();
  f.text = renderer.GetTextCounters();
  f.textDrawNs = renderer.TextDrawTimeNs();
  // No text operation measures submission separately: it stays 0.
  f.textSubmitNs = 0;
  f.paragraphNs = renderer.ParagraphTimeNs();
  f.layoutCacheEntries = renderer.ParagraphCacheEntries();
  f.measureCacheEntries = renderer.MeasureCacheEntries();
  return f;
}

std::string NarrowRequesterName(std::u16string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char16_t unit : name) out += (unit >= 1 && unit <= 127) ? static_cast<char>(unit) : '?';
  return out;
}

std::string RedrawRequesterName(const Element* element) {
  if (!element) return "(no source)";
  if (!element->automationId.empty()) return NarrowRequesterName(element->automationId);
  if (!element->accessibleName.empty()) return NarrowRequesterName(element->accessibleName);
  const char* mangled = typeid(*element).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

// ---- WindowStatistics

void WindowStatistics::RecordFrame(double layoutMs, double beginMs, double paintMs, double endMs,
                                   double presentWaitMs) {
  stageTotals_[kBeginStage] += beginMs;
  stageTotals_[kPaintStage] += paintMs;
  stageTotals_[kEndStage] += endMs;
  ++stageFrames_;
  // From the end of layout to the end of presenting, less the wait for the
  // present.
  const double frame = std::max(beginMs + paintMs + endMs - presentWaitMs, 0.0);
  const std::size_t slot = static_cast<std::size_t>(ringPosition_);
  rings_[kFrameRing][slot] = frame;
  rings_[kFrameWorkRing][slot] = frame + layoutMs;
  rings_[kPresentWaitRing][slot] = presentWaitMs;
  rings_[kPaintRing][slot] = paintMs;
  rings_[kEndWorkRing][slot] = std::max(endMs - presentWaitMs, 0.0);
  ringPosition_ = (ringPosition_ + 1) & (kRingSize - 1);
  sampleCount_ = std::min<std::uint64_t>(sampleCount_ + 1, kRingSize);
  ++framesRendered_;
}

FrameSampleSummary WindowStatistics::Summary(Ring ring) const {
  // Slots fill in order, and all are valid once the ring has wrapped.
  return SummarizeFrameSamples(rings_[ring].data(), static_cast<std::size_t>(sampleCount_));
}

void WindowStatistics::SetTestMetric(std::string_view name, double value) {
  if (!UiTestMode() || name.empty()) return;
  if (const auto found = metricIndex_.find(name); found != metricIndex_.end()) {
    metrics_[found->second].value = value;
    return;
  }
  metricIndex_.emplace(std::string(name), metrics_.size());
  metrics_.push_back({std::string(name), value});
}

void WindowStatistics::SetTestMetricMax(std::string_view name, double value) {
  if (!UiTestMode() || name.empty()) return;
  if (const auto found = metricIndex_.find(name); found != metricIndex_.end()) {
    double& stored = metrics_[found->second].value;
    if (value > stored) stored = value;
    return;
  }
  SetTestMetric(name, value);
}

std::optional<double> WindowStatistics::FindTestMetric(std::string_view name) const {
  const auto found = metricIndex_.find(name);
  if (found == metricIndex_.end()) return std::nullopt;
  return metrics_[found->second].value;
}

void WindowStatistics::CountRedrawRequester(std::string_view name) {
  if (const auto found = redrawRequesters_.find(name); found != redrawRequesters_.end()) {
    ++found->second;
  } else {
    redrawRequesters_.emplace(std::string(name), 1);
  }
}

void WindowStatistics::CountStaleCause(std::string_view name) {
  if (const auto found = staleCauses_.find(name); found != staleCauses_.end()) {
    ++found->second;
  } else {
    staleCauses_.emplace(std::string(name), 1);
  }
}

void WindowStatistics::Reset(const RendererFigures& renderer) {
  for (auto& ring : rings_) ring.fill(0.0);
  ringPosition_ = 0;
  sampleCount_ = 0;
  framesRendered_ = 0;
  stageTotals_.fill(0.0);
  stageFrames_ = 0;
  metrics_.clear();
  metricIndex_.clear();
  redrawRequesters_.clear();
  staleCauses_.clear();
  drawBaseline_ = renderer.draws;
  textBaseline_ = renderer.text;
  textDrawNsBaseline_ = renderer.textDrawNs;
  textSubmitNsBaseline_ = renderer.textSubmitNs;
  paragraphNsBaseline_ = renderer.paragraphNs;
}

RendererFigures WindowStatistics::SinceReset(const RendererFigures& renderer) const {
  RendererFigures since = renderer;
  since.draws = Minus(renderer.draws, drawBaseline_);
  since.text = Minus(renderer.text, textBaseline_);
  since.textDrawNs = Minus(renderer.textDrawNs, textDrawNsBaseline_);
  since.textSubmitNs = Minus(renderer.textSubmitNs, textSubmitNsBaseline_);
  since.paragraphNs = Minus(renderer.paragraphNs, paragraphNsBaseline_);
  return since;
}

void WindowStatistics::UpdateDerivedMetrics(const RendererFigures& r) {
  const std::uint64_t frames = framesRendered_;
  const auto stage = [this](Stage s) {
    return stageTotals_[s] / static_cast<double>(stageFrames_ == 0 ? 1 : stageFrames_);
  };
  const auto perFrameMs = [frames](std::uint64_t ns) { return PerFrame(ns, frames) / 1'000'000.0; };
  const auto u = [](std::uint64_t value) { return static_cast<double>(value); };
  const bool gpu = r.hasBackend;
  const auto backend = [gpu](double value) { return gpu ? value : 0.0; };

  SetTestMetric("renderer_clip_imbalance", u(r.clipImbalance));
  SetTestMetric("gpu_backend", gpu ? 1.0 : 0.0);
  SetTestMetric("gpu_submit_p50_ms", backend(r.submitP50Ms));
  SetTestMetric("gpu_submit_p99_ms", backend(r.submitP99Ms));
  SetTestMetric("gpu_batch_p99_ms", backend(r.batchP99Ms));
  SetTestMetric("gpu_upload_p99_ms", backend(r.uploadP99Ms));
  SetTestMetric("gpu_present_p99_ms", backend(r.presentP99Ms));
  SetTestMetric("gpu_atlas_uploads", backend(u(r.atlasUploads)));
  SetTestMetric("gpu_frames_presented", backend(u(r.framesPresented)));
  SetTestMetric("gpu_frames_dropped", backend(u(r.framesDropped)));
  SetTestMetric("gpu_frames_paced_out", backend(u(r.framesPacedOut)));
  SetTestMetric("gpu_frames_refused", backend(u(r.framesRefused)));
  SetTestMetric("gpu_still_captures", 0.0);
  SetTestMetric("gpu_still_restores", 0.0);
  SetTestMetric("gpu_recoveries", u(r.recoveries));
  SetTestMetric("gpu_commands_deferred", backend(u(r.commandsDeferred)));
  SetTestMetric("gpu_commands_unsupported", backend(u(r.commandsUnsupported)));
  SetTestMetric("frames_rendered", u(frames));
  SetTestMetric("device_busy_frames", u(r.deviceBusyFrames));
  SetTestMetric("submission_waits", u(r.submissionWaits));
  SetTestMetric("submission_wait_micros", u(r.submissionWaitMicros));
  SetTestMetric("stage_layout_ms", stage(kLayoutStage));
  SetTestMetric("stage_begin_ms", stage(kBeginStage));
  SetTestMetric("stage_paint_ms", stage(kPaintStage));
  SetTestMetric("stage_backdrop_ms", stage(kBackdropStage));
  SetTestMetric("stage_clear_ms", stage(kClearStage));
  SetTestMetric("stage_tree_ms", stage(kTreeStage));
  SetTestMetric("stage_end_ms", stage(kEndStage));
  SetTestMetric("stage_frames", u(stageFrames_));
  SetTestMetric("text_draws_per_frame", PerFrame(r.text.draws, frames));
  SetTestMetric("text_chars_per_frame", PerFrame(r.text.characters, frames));
  SetTestMetric("text_paragraphs_per_frame", PerFrame(r.text.paragraphs, frames));
  SetTestMetric("text_measures_per_frame", PerFrame(r.text.measures, frames));
  SetTestMetric("text_layout_hit_rate", Rate(r.text.layoutHits, r.text.layoutHits + r.text.layoutMisses));
  SetTestMetric("text_measure_hit_rate", Rate(r.text.measureHits, r.text.measures));
  SetTestMetric("text_trim_hit_rate", Rate(r.text.trimHits, r.text.trimLookups));
  SetTestMetric("text_layout_entries", u(r.layoutCacheEntries));
  SetTestMetric("text_measure_entries", u(r.measureCacheEntries));
  SetTestMetric("text_draw_ms_per_frame", perFrameMs(r.textDrawNs));
  SetTestMetric("text_draw_submit_ms_per_frame", perFrameMs(r.textSubmitNs));
  SetTestMetric("text_paragraph_ms_per_frame", perFrameMs(r.paragraphNs));
  SetTestMetric("draws_per_frame", PerFrame(r.draws.Total(), frames));
  SetTestMetric("draws_rects_per_frame", PerFrame(r.draws.rects, frames));
  SetTestMetric("draws_rounded_per_frame", PerFrame(r.draws.rounded, frames));
  SetTestMetric("draws_lines_per_frame", PerFrame(r.draws.lines, frames));
  SetTestMetric("draws_images_per_frame", PerFrame(r.draws.images, frames));
  SetTestMetric("draws_icons_per_frame", PerFrame(r.draws.icons, frames));
  SetTestMetric("draws_text_per_frame", PerFrame(r.draws.text, frames));
  SetTestMetric("draws_clips_per_frame", PerFrame(r.draws.clips, frames));
  SetTestMetric("draws_transforms_per_frame", PerFrame(r.draws.transforms, frames));
  SetTestMetric("draws_circles_per_frame", PerFrame(r.draws.circles, frames));
  SetTestMetric("draws_polygons_per_frame", PerFrame(r.draws.polygons, frames));
  SetTestMetric("draws_patterns_per_frame", PerFrame(r.draws.patterns, frames));
}

std::string WindowStatistics::FileText(const RendererFigures& renderer, const WindowFigures& window) {
  const FrameSampleSummary frame = Summary(kFrameRing);
  const FrameSampleSummary work = Summary(kFrameWorkRing);
  const FrameSampleSummary wait = Summary(kPresentWaitRing);
  const FrameSampleSummary paint = Summary(kPaintRing);
  const FrameSampleSummary end = Summary(kEndWorkRing);
  UpdateDerivedMetrics(SinceReset(renderer));

  std::string out;
  out.reserve(4096);
  out += "{\n";
  const auto line = [&out](std::string_view key, auto write) {
    AppendKey(out, key);
    write();
    out += ",\n";
  };
  const auto number = [&](std::string_view key, double value) { line(key, [&] { AppendDouble(out, value); }); };
  line("frame_samples", [&] { AppendInteger(out, sampleCount_); });
  line("presented_frames_lifetime", [&] { AppendInteger(out, presentedLifetime_); });
  number("frame_p50_ms", frame.p50);
  number("frame_p95_ms", frame.p95);
  number("frame_p99_ms", frame.p99);
  number("frame_max_ms", frame.max);
  number("frame_work_p50_ms", work.p50);
  number("frame_work_p95_ms", work.p95);
  number("frame_work_p99_ms", work.p99);
  number("frame_work_max_ms", work.max);
  number("present_wait_p50_ms", wait.p50);
  number("present_wait_p95_ms", wait.p95);
  number("present_wait_p99_ms", wait.p99);
  number("present_wait_max_ms", wait.max);
  number("paint_p99_ms", paint.p99);
  number("paint_max_ms", paint.max);
  number("end_work_p99_ms", end.p99);
  number("end_work_max_ms", end.max);
  line("client_width_px", [&] { AppendInteger(out, window.clientWidth); });
  line("client_height_px", [&] { AppendInteger(out, window.clientHeight); });
  line("dpi_scale", [&] { AppendFloat(out, window.dpiScale); });
  number("display_refresh_hz", window.displayRefreshHz);
  number("tick_rate_hz", window.tickRateHz);

  AppendObject(
      out, "app", metrics_,
      [](std::string& o, const TestMetric& metric) {
        AppendEscaped(o, metric.name);
        o += "\": ";
        AppendDouble(o, metric.value);
      },
      ",");
  const auto count = [](std::string& o, const CountMap::value_type& entry) {
    AppendEscaped(o, entry.first);
    o += "\": ";
    AppendInteger(o, entry.second);
  };
  AppendObject(out, "redraw_requesters", redrawRequesters_, count, ",");
  AppendObject(out, "playback_stale_requesters", staleCauses_, count, "");
  out += "}\n";
  return out;
}

bool WindowStatistics::WriteFile(const std::filesystem::path& path, const RendererFigures& renderer,
                                 const WindowFigures& window) {
  if (path.empty()) return false;
  const std::filesystem::path parent = path.parent_path();
  if (!parent.empty()) {
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error) return false;
  }
  const std::string text = FileText(renderer, window);
  // Published whole: a reader of the folder never sees half a file.
  return platform::AtomicPublish(path, [&text](const std::filesystem::path& temp) {
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
  });
}

}  // namespace qz::ui
