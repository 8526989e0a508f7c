// Objects built by Set in every order: members read back in key order, a key
// set again replaces its value in place, and the result equals the same
// object built in key order, whether it is read between the sets or only at
// the end, copied, moved, nested or read by several threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/json.h"

namespace qz::platform {
namespace {

// Short and long keys (the object compares the two kinds differently).
std::string KeyOf(std::size_t i) {
  std::string key = "k" + std::to_string(i * 7919 % 100003);
  if (i % 3 == 0) key += "-a-key-beyond-the-inline-bytes";
  return key;
}

std::vector<std::size_t> Order(const std::string& name, std::size_t n) {
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [](std::size_t a, std::size_t b) { return KeyOf(a) < KeyOf(b); });
  if (name == "descending") std::reverse(order.begin(), order.end());
  if (name == "random") {
    std::mt19937_64 rng(7);  // seeded: a failure repeats
    for (std::size_t i = n - 1; i > 0; --i) std::swap(order[i], order[rng() % (i + 1)]);
  }
  if (name == "zigzag") {  // first, last, second, second to last, ...
    std::vector<std::size_t> zigzag;
    for (std::size_t lo = 0, hi = n; lo < hi;) {
      zigzag.push_back(order[lo++]);
      if (lo < hi) zigzag.push_back(order[--hi]);
    }
    order = zigzag;
  }
  if (name == "nearly sorted") {
    std::mt19937_64 rng(11);
    for (std::size_t i = 0; i < n / 20; ++i) std::swap(order[rng() % n], order[rng() % n]);
  }
  return order;
}

// The members' keys and integer values, in the order the object hands them out.
std::vector<std::pair<std::string, std::int64_t>> Listing(const Json& object) {
  std::vector<std::pair<std::string, std::int64_t>> out;
  for (const auto& [key, value] : Json::Members(&object)) out.emplace_back(std::string(key), Json::Int64Or(&value, -1));
  return out;
}

struct Built {
  Json object = Json::Object();
  std::map<std::string, std::int64_t> expected;  // std::string orders by bytes, as the object does
};

// Sets the keys in `order`; every fifth step also sets an earlier key again.
// With `readAlong`, the object is read after every step.
Built Build(const std::vector<std::size_t>& order, bool readAlong) {
  Built b;
  for (std::size_t step = 0; step < order.size(); ++step) {
    const std::string key = KeyOf(order[step]);
    b.object.Set(key, Json(static_cast<std::int64_t>(step)));
    b.expected[key] = static_cast<std::int64_t>(step);
    if (step % 5 == 4) {
      const std::string again = KeyOf(order[step / 2]);
      const std::size_t before = Json::Size(&b.object);
      b.object.Set(again, Json(static_cast<std::int64_t>(1000000 + step)));
      b.expected[again] = static_cast<std::int64_t>(1000000 + step);
      EXPECT_EQ(Json::Size(&b.object), before) << "setting an existing key adds no member";
    }
    if (readAlong) {
      EXPECT_EQ(Json::Int64Or(Json::Member(&b.object, key), -1), b.expected[key]);
      EXPECT_EQ(Json::Size(&b.object), b.expected.size());
    }
  }
  return b;
}

Json InKeyOrder(const std::map<std::string, std::int64_t>& expected) {
  Json object = Json::Object();
  for (const auto& [key, value] : expected) object.Set(key, Json(value));
  return object;
}

class JsonSetOrder : public ::testing::TestWithParam<const char*> {};

TEST_P(JsonSetOrder, MembersEndInKeyOrderWithTheLastValues) {
  for (const std::size_t n : {1u, 2u, 31u, 33u, 100u, 1500u}) {
    for (const bool readAlong : {false, true}) {
      SCOPED_TRACE(std::to_string(n) + (readAlong ? " members, read along" : " members"));
      const Built b = Build(Order(GetParam(), n), readAlong);
      const std::vector<std::pair<std::string, std::int64_t>> expected(b.expected.begin(), b.expected.end());
      EXPECT_EQ(Listing(b.object), expected);
      EXPECT_EQ(Json::Size(&b.object), expected.size());
      for (const auto& [key, value] : expected) EXPECT_EQ(Json::Int64Or(Json::Member(&b.object, key), -1), value);
      EXPECT_FALSE(Json::Contains(&b.object, "k-absent"));
      EXPECT_TRUE(b.object == InKeyOrder(b.expected));
      EXPECT_EQ(Json::ToString(b.object), Json::ToString(InKeyOrder(b.expected)));
    }
  }
}

TEST_P(JsonSetOrder, CopiesMovesAndParentsSeeTheKeyOrder) {
  Built b = Build(Order(GetParam(), 700), false);
  const Json reference = InKeyOrder(b.expected);
  // Each of these is the first read of an object built out of order.
  Built forCopy = Build(Order(GetParam(), 700), false);
  const Json copy = forCopy.object;
  EXPECT_TRUE(copy == reference);
  Built forMove = Build(Order(GetParam(), 700), false);
  const Json moved = std::move(forMove.object);
  EXPECT_TRUE(moved == reference);
  Built forParent = Build(Order(GetParam(), 700), false);
  Json parent = Json::Object();
  parent.Set("child", std::move(forParent.object));
  Json parsed;
  ASSERT_TRUE(Json::Parse(Json::ToString(parent), &parsed));
  EXPECT_TRUE(*Json::Member(&parsed, "child") == reference);
  // Writes after a read go on in any order.
  Json* edited = Json::FindMutable(&parent, "child");
  ASSERT_NE(edited, nullptr);
  for (std::size_t i = 700; i < 760; ++i) {
    edited->Set(KeyOf(i), Json(static_cast<std::int64_t>(i)));
    b.expected[KeyOf(i)] = static_cast<std::int64_t>(i);
  }
  EXPECT_TRUE(*Json::Member(&parent, "child") == InKeyOrder(b.expected));
}

TEST_P(JsonSetOrder, ConcurrentFirstReadsAgree) {
  const Built b = Build(Order(GetParam(), 3000), false);
  const std::vector<std::pair<std::string, std::int64_t>> expected(b.expected.begin(), b.expected.end());
  const Json& shared = b.object;
  std::atomic<int> ready{0};
  std::atomic<int> agreed{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t)
    readers.emplace_back([&, t] {
      ++ready;
      while (ready.load() < 4) {
      }
      // Half the readers look a member up first, half list them first.
      bool same = true;
      if (t % 2) same = Json::Int64Or(Json::Member(&shared, expected[17].first), -1) == expected[17].second;
      same = same && Listing(shared) == expected;
      if (same) ++agreed;
    });
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(agreed.load(), 4);
}

TEST(JsonSetOrderTail, AKeySetAgainAndAgainKeepsItsLastValueAndOnePlace) {
  Json object = Json::Object();
  std::map<std::string, std::int64_t> expected;
  char key[16];
  for (int i = 0; i < 100; ++i) {
    std::snprintf(key, sizeof key, "a%03d", i);
    object.Set(key, Json(i));
    expected[key] = i;
  }
  object.Set("a005x", Json(-1));  // far from the end: later sets are taken as they come
  expected["a005x"] = -1;
  for (int round = 0; round < 5; ++round) {
    for (const char* again : {"a010", "a005x", "a099", "a000"}) {
      object.Set(again, Json(1000 + round));
      expected[again] = 1000 + round;
    }
  }
  EXPECT_EQ(Json::Size(&object), expected.size());
  const std::vector<std::pair<std::string, std::int64_t>> listing(expected.begin(), expected.end());
  EXPECT_EQ(Listing(object), listing);
  EXPECT_TRUE(object == InKeyOrder(expected));
}

INSTANTIATE_TEST_SUITE_P(Orders, JsonSetOrder,
                         ::testing::Values("ascending", "descending", "random", "zigzag", "nearly sorted"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

}  // namespace
}  // namespace qz::platform
