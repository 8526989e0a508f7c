#include "foundation/log_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/recent_log.h"
#include "foundation/utf.h"
#include "testing/test_support.h"

namespace fs = std::filesystem;
using namespace qz::platform;

namespace {

using namespace qz::test;

// Splits a log file into its texts, checking each line's "[<digits>] " stamp
// and LF ending on the way.
std::vector<std::string> LoggedTexts(const std::string& file) {
  std::vector<std::string> texts;
  std::size_t pos = 0;
  while (pos < file.size()) {
    const std::size_t eol = file.find('\n', pos);
    EXPECT_NE(eol, std::string::npos) << "every line ends in LF";
    if (eol == std::string::npos) break;
    const std::string line = file.substr(pos, eol - pos);
    pos = eol + 1;
    const std::size_t close = line.find("] ");
    EXPECT_TRUE(line.size() > 3 && line[0] == '[' && close != std::string::npos && close > 1) << line;
    if (close == std::string::npos) continue;
    for (std::size_t i = 1; i < close; ++i) EXPECT_TRUE(line[i] >= '0' && line[i] <= '9') << line;
    texts.push_back(line.substr(close + 2));
  }
  return texts;
}

class LogWriterTest : public TempFolderTest {
 protected:
  LogWriterTest() : TempFolderTest("qz-log") {}
};

TEST_F(LogWriterTest, LinesBeforeThePathAreWrittenInOrder) {
  const fs::path log = dir_ / "startup.log";
  {
    LogWriter writer;
    writer.Append(u"first");
    writer.Append(u"zweite Zeile: Grüße");
    writer.SetPath(log);
    writer.Append(u"after the path");
  }
  const std::string file = ReadFileBytes(log);
  EXPECT_EQ(file.find('\r'), std::string::npos);
  EXPECT_EQ(LoggedTexts(file), (std::vector<std::string>{"first", "zweite Zeile: Grüße", "after the path"}));
}

TEST_F(LogWriterTest, EmbeddedLineBreaksAreWrittenAsTheyAre) {
  const fs::path log = dir_ / "app.log";
  {
    LogWriter writer;
    writer.SetPath(log);
    writer.Append(u"two\nparts");
  }
  const std::string file = ReadFileBytes(log);
  const std::size_t close = file.find("] ");
  ASSERT_NE(close, std::string::npos);
  EXPECT_EQ(file.substr(close), "] two\nparts\n");
}

TEST_F(LogWriterTest, WithoutAPathNothingIsWrittenAndTheQueueStaysBounded) {
  const fs::path log = dir_ / "late.log";
  const std::size_t total = LogWriter::kMaxPendingWithoutPath + 10;
  {
    LogWriter writer;
    for (std::size_t i = 0; i < total; ++i) writer.Append(u"line " + qz::Utf8ToWide(std::to_string(i)));
    writer.SetPath(log);
  }
  const std::vector<std::string> texts = LoggedTexts(ReadFileBytes(log));
  ASSERT_EQ(texts.size(), LogWriter::kMaxPendingWithoutPath);
  EXPECT_EQ(texts.front(), "line 10") << "the oldest lines go first";
  EXPECT_EQ(texts.back(), "line " + std::to_string(total - 1));

  {
    LogWriter writer;
    writer.Append(u"never written");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
      << "no file appears without a path";
}

TEST_F(LogWriterTest, AppendsFromManyThreadsKeepEachThreadsOrder) {
  const fs::path log = dir_ / "app.log";
  constexpr int kThreads = 4;
  constexpr int kLines = 500;
  {
    LogWriter writer;
    writer.SetPath(log);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&writer, t] {
        for (int i = 0; i < kLines; ++i) {
          writer.Append(qz::Utf8ToWide(std::to_string(t) + ":" + std::to_string(i)));
        }
      });
    }
    for (std::thread& t : threads) t.join();
  }
  std::vector<int> next(kThreads, 0);
  const std::vector<std::string> texts = LoggedTexts(ReadFileBytes(log));
  ASSERT_EQ(texts.size(), static_cast<std::size_t>(kThreads * kLines));
  for (const std::string& text : texts) {
    const int t = std::stoi(text.substr(0, text.find(':')));
    const int i = std::stoi(text.substr(text.find(':') + 1));
    ASSERT_EQ(i, next[t]) << text;
    ++next[t];
  }
}

TEST_F(LogWriterTest, AppendFeedsTheRecentLines) {
  LogWriter writer;
  for (int i = 1; i <= 50; ++i) writer.Append(qz::Utf8ToWide("recent " + std::to_string(i)));
  const std::vector<std::u16string> recent = RecentLogLines();
  ASSERT_EQ(recent.size(), kRecentLogLineCount);
  EXPECT_EQ(recent.front(), u"recent 3");
  EXPECT_EQ(recent.back(), u"recent 50");
  std::vector<std::u16string> copy;
  ASSERT_TRUE(TryCopyRecentLogLines(&copy));
  EXPECT_EQ(copy, recent);
}

// Holds the state writer's thread inside a write until released, so that
// the queue can be filled deterministically.
class GatedWrites {
 public:
  qz::Status Write(const fs::path& path, const Json& document) {
    std::unique_lock<std::mutex> lock(mutex_);
    written_.push_back({path, Json::Int64Or(&document, -1)});
    started_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
    if (path.filename() == "fails.json") return qz::Error{qz::ErrorCode::Io, "refused", 0};
    return qz::Ok();
  }
  void WaitStarted() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return started_; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  std::vector<std::pair<fs::path, std::int64_t>> Written() {
    std::lock_guard<std::mutex> lock(mutex_);
    return written_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool started_ = false;
  bool open_ = false;
  std::vector<std::pair<fs::path, std::int64_t>> written_;
};

using StateFileWriterTest = LogWriterTest;

TEST_F(StateFileWriterTest, WaitingDocumentsForOnePathCoalesceAndTheQueueIsBounded) {
  GatedWrites gate;
  StateFileWriter writer([&gate](const fs::path& p, const Json& d) { return gate.Write(p, d); });
  ASSERT_TRUE(writer.Enqueue("/x/busy.json", Json(0)));
  gate.WaitStarted();  // the thread now holds the first job

  ASSERT_TRUE(writer.Enqueue("/x/a/b.json", Json(1)));
  ASSERT_TRUE(writer.Enqueue("/x/fails.json", Json(2)));
  ASSERT_TRUE(writer.Enqueue("/x/a//b.json", Json(3)));  // the same path: replaces 1, keeps its place
  ASSERT_TRUE(writer.Enqueue("/x/A/b.json", Json(4)));   // case matters
  for (int i = 3; i < 256; ++i) ASSERT_TRUE(writer.Enqueue("/y/" + std::to_string(i) + ".json", Json(i + 1)));
  EXPECT_FALSE(writer.Enqueue("/y/one-too-many.json", Json(-2)));
  EXPECT_TRUE(writer.Enqueue("/x/fails.json", Json(5))) << "a waiting path still takes a newer document";
  EXPECT_FALSE(writer.Enqueue("", Json(6)));

  gate.Open();
  writer.WaitIdle();
  const auto written = gate.Written();
  ASSERT_EQ(written.size(), 257u);
  EXPECT_EQ(written[0], std::make_pair(fs::path("/x/busy.json"), std::int64_t{0}));
  EXPECT_EQ(written[1], std::make_pair(fs::path("/x/a/b.json"), std::int64_t{3}));
  EXPECT_EQ(written[2], std::make_pair(fs::path("/x/fails.json"), std::int64_t{5}));
  EXPECT_EQ(written[3], std::make_pair(fs::path("/x/A/b.json"), std::int64_t{4}));

  const std::vector<StateFileResult> results = writer.TakeResults();
  ASSERT_EQ(results.size(), 257u);
  EXPECT_EQ(results[1].path, fs::path("/x/a/b.json"));
  EXPECT_TRUE(results[1].status.ok());
  EXPECT_EQ(results[2].path, fs::path("/x/fails.json"));
  EXPECT_EQ(results[2].status.code(), qz::ErrorCode::Io);
  EXPECT_TRUE(writer.TakeResults().empty()) << "taken results are gone";
}

TEST_F(StateFileWriterTest, DestructionWritesEverythingQueued) {
  std::vector<fs::path> paths;
  for (int i = 0; i < 20; ++i) paths.push_back(dir_ / ("state" + std::to_string(i) + ".json"));
  {
    StateFileWriter writer;
    for (int i = 0; i < 20; ++i) {
      Json doc = Json::Object();
      doc.Set("index", i);
      ASSERT_TRUE(writer.Enqueue(paths[i], std::move(doc)));
    }
  }
  for (int i = 0; i < 20; ++i) {
    Json doc;
    ASSERT_TRUE(Json::Parse(ReadFileBytes(paths[i]), &doc)) << paths[i];
    EXPECT_EQ(Json::Int64Or(Json::Member(&doc, "index"), -1), i);
  }
}

TEST_F(StateFileWriterTest, RealWritesReportTheirResults) {
  StateFileWriter writer;
  Json doc = Json::Object();
  doc.Set("ok", true);
  ASSERT_TRUE(writer.Enqueue(dir_ / "good.json", doc));
  ASSERT_TRUE(writer.Enqueue(dir_ / "missing" / "bad.json", doc));
  writer.WaitIdle();
  const std::vector<StateFileResult> results = writer.TakeResults();
  ASSERT_EQ(results.size(), 2u);
  EXPECT_TRUE(results[0].status.ok()) << results[0].status.message();
  EXPECT_EQ(results[1].status.code(), qz::ErrorCode::NotFound);
  EXPECT_EQ(ReadFileBytes(dir_ / "good.json"), Json::ToString(doc, 2));
}

}  // namespace
