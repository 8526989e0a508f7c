// JSON reader and writer throughput: ours against RapidJSON, nlohmann-json and
// simdjson's DOM, on three generated inputs of about 2 MB each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>
#include <nlohmann/json.hpp>

#include "foundation/json.h"

namespace {

using qz::platform::Json;

// Deterministic pseudo-random numbers, so every run measures the same text.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  std::uint64_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 7;
    s_ ^= s_ << 17;
    return s_;
  }
  int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1)); }
  double Real(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(Next() >> 11) / 9007199254740992.0; }
  bool Chance(int percent) { return Int(0, 99) < percent; }

 private:
  std::uint64_t s_;
};

// A small text emitter with the key order of the source (not sorted) and a
// chosen indentation, so the inputs look like files written by other programs.
class Emitter {
 public:
  explicit Emitter(int indent) : indent_(indent) {}
  std::string text;

  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  void Key(const std::string& k) {
    Separator();
    Quoted(k);
    text += indent_ ? ": " : ":";
    afterKey_ = true;
  }
  void String(const std::string& s) {
    Value([&] { Quoted(s); });
  }
  void Int(long long v) {
    Value([&] { text += std::to_string(v); });
  }
  void UInt(unsigned long long v) {
    Value([&] { text += std::to_string(v); });
  }
  void Real(double v, int digits) {
    Value([&] {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.*f", digits, v);
      text += buf;
    });
  }
  void Bool(bool v) {
    Value([&] { text += v ? "true" : "false"; });
  }
  void Null() {
    Value([&] { text += "null"; });
  }

 private:
  template <class F>
  void Value(F f) {
    Separator();
    f();
  }
  void Separator() {
    if (afterKey_) {
      afterKey_ = false;
      return;
    }
    if (!first_) text += ',';
    first_ = false;
    if (indent_ && depth_ > 0) {
      text += '\n';
      text.append(static_cast<std::size_t>(indent_ * depth_), ' ');
    }
  }
  void Open(char c) {
    Separator();
    text += c;
    ++depth_;
    first_ = true;
  }
  void Close(char c) {
    --depth_;
    if (indent_ && !first_) {
      text += '\n';
      text.append(static_cast<std::size_t>(indent_ * depth_), ' ');
    }
    text += c;
    first_ = false;
  }
  void Quoted(const std::string& s) {
    text += '"';
    for (char ch : s) {
      if (ch == '"' || ch == '\\') text += '\\';
      text += ch;
    }
    text += '"';
  }
  int indent_;
  int depth_ = 0;
  bool first_ = true;
  bool afterKey_ = false;
};

const char* const kWords[] = {"video",    "edit",   "cut",   "render", "colour", "grade",  "clip",   "track",  "frame",
                              "photo",    "lens",   "light", "shadow", "sky",    "street", "night",  "café",   "über",
                              "timeline", "export", "sound", "mix",    "voice",  "title",  "motion", "caption"};

std::string Sentence(Rng& rng, int words) {
  std::string s;
  for (int i = 0; i < words; ++i) {
    if (i) s += ' ';
    s += kWords[rng.Int(0, static_cast<int>(std::size(kWords)) - 1)];
  }
  return s;
}

// Object-heavy, like a social-media feed: many small objects, short keys, text.
std::string MakeFeed() {
  Rng rng(1);
  Emitter e(2);
  e.BeginObject();
  e.Key("statuses");
  e.BeginArray();
  while (e.text.size() < 2'000'000) {
    e.BeginObject();
    e.Key("created_at");
    e.String("Mon Dec 14 12:" + std::to_string(rng.Int(10, 59)) + ":00 +0000 2026");
    e.Key("id");
    e.UInt(1000000000000000000ull + rng.Next() % 100000000000000000ull);
    e.Key("id_str");
    e.String(std::to_string(rng.Next()));
    e.Key("text");
    e.String(Sentence(rng, rng.Int(4, 24)));
    e.Key("truncated");
    e.Bool(rng.Chance(10));
    e.Key("entities");
    e.BeginObject();
    e.Key("hashtags");
    e.BeginArray();
    for (int i = rng.Int(0, 3); i > 0; --i) {
      e.BeginObject();
      e.Key("text");
      e.String(Sentence(rng, 1));
      e.Key("indices");
      e.BeginArray();
      e.Int(rng.Int(0, 100));
      e.Int(rng.Int(100, 140));
      e.EndArray();
      e.EndObject();
    }
    e.EndArray();
    e.Key("urls");
    e.BeginArray();
    e.EndArray();
    e.EndObject();
    e.Key("user");
    e.BeginObject();
    e.Key("id");
    e.Int(rng.Int(1000, 2000000000));
    e.Key("name");
    e.String(Sentence(rng, 2));
    e.Key("screen_name");
    e.String(Sentence(rng, 1) + std::to_string(rng.Int(1, 999)));
    e.Key("description");
    e.String(Sentence(rng, rng.Int(0, 16)));
    e.Key("followers_count");
    e.Int(rng.Int(0, 100000));
    e.Key("verified");
    e.Bool(rng.Chance(5));
    e.Key("profile_background_color");
    e.String("C0DEED");
    e.Key("lang");
    e.String("en");
    e.EndObject();
    e.Key("in_reply_to_status_id");
    if (rng.Chance(30))
      e.UInt(rng.Next());
    else
      e.Null();
    e.Key("retweet_count");
    e.Int(rng.Int(0, 5000));
    e.Key("favorited");
    e.Bool(false);
    e.EndObject();
  }
  e.EndArray();
  e.EndObject();
  return e.text;
}

// Number-heavy, like a GeoJSON outline: long arrays of coordinate pairs.
std::string MakeGeo() {
  Rng rng(2);
  Emitter e(0);
  e.BeginObject();
  e.Key("type");
  e.String("FeatureCollection");
  e.Key("features");
  e.BeginArray();
  while (e.text.size() < 2'000'000) {
    e.BeginObject();
    e.Key("type");
    e.String("Feature");
    e.Key("properties");
    e.BeginObject();
    e.Key("name");
    e.String(Sentence(rng, 2));
    e.Key("area");
    e.Real(rng.Real(0, 1e6), 3);
    e.EndObject();
    e.Key("geometry");
    e.BeginObject();
    e.Key("type");
    e.String("Polygon");
    e.Key("coordinates");
    e.BeginArray();
    e.BeginArray();
    double lon = rng.Real(-180, 180);
    double lat = rng.Real(-85, 85);
    for (int i = rng.Int(200, 2000); i > 0; --i) {
      lon += rng.Real(-0.01, 0.01);
      lat += rng.Real(-0.01, 0.01);
      e.BeginArray();
      e.Real(lon, rng.Int(6, 15));
      e.Real(lat, rng.Int(6, 15));
      e.EndArray();
    }
    e.EndArray();
    e.EndArray();
    e.EndObject();
    e.EndObject();
  }
  e.EndArray();
  e.EndObject();
  return e.text;
}

// Project-like: sequences, tracks, clips, effects, parameters and keyframes,
// nested about a dozen levels deep.
std::string MakeProject() {
  Rng rng(3);
  Emitter e(2);
  e.BeginObject();
  e.Key("version");
  e.Int(12);
  e.Key("name");
  e.String("Benchmark project");
  e.Key("sequences");
  e.BeginArray();
  std::int64_t clipId = 1;
  while (e.text.size() < 2'000'000) {
    e.BeginObject();
    e.Key("id");
    e.Int(rng.Int(1, 1 << 30));
    e.Key("name");
    e.String(Sentence(rng, 2));
    e.Key("frameRate");
    e.BeginObject();
    e.Key("num");
    e.Int(30000);
    e.Key("den");
    e.Int(1001);
    e.EndObject();
    e.Key("tracks");
    e.BeginArray();
    for (int t = rng.Int(2, 6); t > 0; --t) {
      e.BeginObject();
      e.Key("kind");
      e.String(rng.Chance(50) ? "video" : "audio");
      e.Key("muted");
      e.Bool(rng.Chance(10));
      e.Key("clips");
      e.BeginArray();
      for (int c = rng.Int(5, 20); c > 0; --c) {
        e.BeginObject();
        e.Key("id");
        e.Int(clipId++);
        e.Key("start");
        e.Int(static_cast<long long>(rng.Next() % 254016000000000ull));
        e.Key("duration");
        e.Int(rng.Int(1, 1000) * 254016000LL);
        e.Key("mediaId");
        e.String("media-" + std::to_string(rng.Int(1, 500)));
        e.Key("effects");
        e.BeginArray();
        for (int f = rng.Int(0, 3); f > 0; --f) {
          e.BeginObject();
          e.Key("type");
          e.String(Sentence(rng, 1));
          e.Key("enabled");
          e.Bool(true);
          e.Key("parameters");
          e.BeginArray();
          for (int p = rng.Int(1, 5); p > 0; --p) {
            e.BeginObject();
            e.Key("id");
            e.String(Sentence(rng, 1));
            e.Key("curve");
            e.BeginObject();
            e.Key("base");
            e.Real(rng.Real(0, 1), 6);
            e.Key("keys");
            e.BeginArray();
            for (int k = rng.Int(0, 4); k > 0; --k) {
              e.BeginObject();
              e.Key("t");
              e.Int(rng.Int(0, 100000) * 8467200LL);
              e.Key("v");
              e.Real(rng.Real(-1, 1), 7);
              e.Key("interp");
              e.Int(rng.Int(0, 2));
              e.Key("handles");
              e.BeginObject();
              e.Key("in");
              e.BeginArray();
              e.Real(0.33, 2);
              e.Real(0, 1);
              e.EndArray();
              e.Key("out");
              e.BeginArray();
              e.Real(0.33, 2);
              e.Real(0, 1);
              e.EndArray();
              e.EndObject();
              e.EndObject();
            }
            e.EndArray();
            e.EndObject();
            e.EndObject();
          }
          e.EndArray();
          e.EndObject();
        }
        e.EndArray();
        e.EndObject();
      }
      e.EndArray();
      e.EndObject();
    }
    e.EndArray();
    e.EndObject();
  }
  e.EndArray();
  e.EndObject();
  return e.text;
}

const std::string& Input(int which) {
  static const std::string inputs[3] = {MakeFeed(), MakeGeo(), MakeProject()};
  return inputs[which];
}

const char* const kInputNames[] = {"feed", "geojson", "project"};

void SetLabel(benchmark::State& state, int which) {
  state.SetLabel(kInputNames[which]);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(Input(which).size()));
}

// ---------------------------------------------------------------- parse

void ParseQz(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const std::string& text = Input(which);
  for (auto _ : state) {
    Json v;
    if (!Json::Parse(text, &v)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(v);
  }
  SetLabel(state, which);
}

void ParseRapidJson(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const std::string& text = Input(which);
  for (auto _ : state) {
    rapidjson::Document d;
    d.Parse(text.data(), text.size());
    if (d.HasParseError()) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(d);
  }
  SetLabel(state, which);
}

void ParseRapidJsonFullPrecision(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const std::string& text = Input(which);
  for (auto _ : state) {
    rapidjson::Document d;
    d.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    if (d.HasParseError()) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(d);
  }
  SetLabel(state, which);
}

void ParseNlohmann(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const std::string& text = Input(which);
  for (auto _ : state) {
    auto j = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(j);
  }
  SetLabel(state, which);
}

void ParseSimdjson(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const std::string& text = Input(which);
  simdjson::padded_string padded(text);
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element doc;
    if (parser.parse(padded).get(doc)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(doc);
  }
  SetLabel(state, which);
}

// ---------------------------------------------------------------- write

void WriteQz(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  Json v;
  if (!Json::Parse(Input(which), &v)) {
    state.SkipWithError("parse failed");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = Json::ToString(v, 0);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetLabel(kInputNames[which]);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void WriteRapidJson(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  rapidjson::Document d;
  d.Parse(Input(which).data(), Input(which).size());
  std::size_t bytes = 0;
  for (auto _ : state) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    d.Accept(writer);
    bytes = buffer.GetSize();
    benchmark::DoNotOptimize(buffer.GetString());
  }
  state.SetLabel(kInputNames[which]);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void WriteNlohmann(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const auto j = nlohmann::json::parse(Input(which));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = j.dump();
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetLabel(kInputNames[which]);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void WriteSimdjson(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  simdjson::padded_string padded(Input(which));
  simdjson::dom::parser parser;
  simdjson::dom::element doc;
  if (parser.parse(padded).get(doc)) {
    state.SkipWithError("parse failed");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = simdjson::to_string(doc);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetLabel(kInputNames[which]);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// ---------------------------------------------------------------- build

// 200,000 distinct keys of 6 to 20 bytes, in byte order (0) or shuffled (1).
const std::vector<std::string>& SetKeys(int shuffled) {
  static const std::array<std::vector<std::string>, 2> keys = [] {
    Rng rng(4);
    std::vector<std::string> sorted;
    sorted.reserve(200'000);
    for (int i = 0; i < 200'000; ++i)
      sorted.push_back(Sentence(rng, 1) + "-" + std::to_string(i) + (rng.Chance(30) ? "-extended" : ""));
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> random = sorted;
    for (std::size_t i = random.size() - 1; i > 0; --i) std::swap(random[i], random[rng.Next() % (i + 1)]);
    return std::array<std::vector<std::string>, 2>{std::move(sorted), std::move(random)};
  }();
  return keys[shuffled];
}

void SetQz(benchmark::State& state) {
  const std::vector<std::string>& keys = SetKeys(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Json object = Json::Object();
    for (std::size_t i = 0; i < keys.size(); ++i) object.Set(keys[i], Json(static_cast<std::int64_t>(i)));
    benchmark::DoNotOptimize(Json::Member(&object, keys[0]));
  }
  state.SetLabel(state.range(0) ? "random order" : "key order");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}

#define QZ_JSON_BENCH(fn) BENCHMARK(fn)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)
QZ_JSON_BENCH(ParseQz);
QZ_JSON_BENCH(ParseRapidJson);
QZ_JSON_BENCH(ParseRapidJsonFullPrecision);
QZ_JSON_BENCH(ParseNlohmann);
QZ_JSON_BENCH(ParseSimdjson);
QZ_JSON_BENCH(WriteQz);
QZ_JSON_BENCH(WriteRapidJson);
QZ_JSON_BENCH(WriteNlohmann);
QZ_JSON_BENCH(WriteSimdjson);
BENCHMARK(SetQz)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
