#include "foundation/hash.h"

#include <gtest/gtest.h>

namespace {

TEST(Fnv1a64, KnownValuesAndContinuation) {
  EXPECT_EQ(qz::Fnv1a64(""), 0xcbf29ce484222325ULL);
  EXPECT_EQ(qz::Fnv1a64("a"), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(qz::Fnv1a64("foobar"), 0x85944171f73967e8ULL);
  EXPECT_EQ(qz::Fnv1a64Update(qz::Fnv1a64("foo"), "bar"), qz::Fnv1a64("foobar"));
  EXPECT_EQ(qz::Fnv1a64Bytes("foobar", 6), qz::Fnv1a64("foobar"));
  // Bytes above 0x7f are taken unsigned.
  EXPECT_EQ(qz::Fnv1a64("\xff"), qz::Fnv1a64Step(qz::kFnv1a64Basis, 0xff));
}

TEST(HashField, FloatZeroKeysAsPositiveZero) {
  EXPECT_EQ(qz::HashField(-0.0f), qz::HashField(0.0f));
  EXPECT_EQ(qz::HashField(-0.0), qz::HashField(0.0));
  EXPECT_NE(qz::HashField(1.0f), qz::HashField(-1.0f));
}

}  // namespace
