// Reading sequence markers: ids that may be missing, the beat kind, the
// time range check and the round trip through the writer.
#include <gtest/gtest.h>

#include <string>

#include "project/marker.h"
#include "project/tests/document_test_json.h"

namespace pn::project {
namespace {

using qz::platform::Json;

using test::Parse;

Marker HeldMarker() {
  Marker marker;
  marker.id = 99;
  marker.name = u"held";
  return marker;
}

TEST(MarkerReader, AcceptedMarkers) {
  struct Case {
    const char* json;
    void (*expect)(Marker&);
  };
  const Case cases[] = {
      {"{}", [](Marker&) {}},
      {R"({"id":null,"time":0,"duration":0})", [](Marker&) {}},
      {R"({"id":7,"time":254016000000,"duration":12,"name":"Drop","comment":"Bass \"in\"","color":5})",
       [](Marker& m) {
         m.id = 7;
         m.time = 254016000000;
         m.duration = 12;
         m.name = u"Drop";
         m.comment = u"Bass \"in\"";
         m.color = 5;
       }},
      {R"({"kind":"beat"})", [](Marker& m) { m.kind = kMarkerBeat; }},
      {R"({"kind":"Beat"})", [](Marker&) {}},
      {R"({"kind":1})", [](Marker&) {}},
      // Only the low 32 bits of the colour are kept.
      {R"({"color":4294967297})", [](Marker& m) { m.color = 1; }},
      {R"({"color":-1})", [](Marker& m) { m.color = -1; }},
      {R"({"color":18446744073709551615})", [](Marker& m) { m.color = -1; }},
      {R"({"name":3,"comment":null,"time":"soon"})", [](Marker&) {}},
      {R"({"id":281474976710656})", [](Marker& m) { m.id = 281474976710656; }},
  };
  for (const Case& c : cases) {
    Marker expected;
    c.expect(expected);
    Marker marker = HeldMarker();
    std::string error;
    const Json value = Parse(c.json);
    EXPECT_TRUE(ReadMarker(&value, &marker, &error)) << c.json << ": " << error;
    EXPECT_EQ(marker, expected) << c.json;
  }
}

TEST(MarkerReader, RefusedMarkersLeaveTheDestinationAlone) {
  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {"[]", "Expected a marker object."},
      {"null", "Expected a marker object."},
      {R"({"id":-1})", "A marker has a negative id, which is not an id."},
      {R"({"id":281474976710657})", "A marker has an id outside the range a project can hold."},
      {R"({"time":-1})", "A marker contains an invalid time range."},
      {R"({"time":5,"duration":-1})", "A marker contains an invalid time range."},
      {R"({"time":-1e30})", "A marker contains an invalid time range."},
  };
  for (const Case& c : cases) {
    Marker marker = HeldMarker();
    std::string error;
    const Json value = Parse(c.json);
    EXPECT_FALSE(ReadMarker(&value, &marker, &error)) << c.json;
    EXPECT_EQ(error, c.error) << c.json;
    EXPECT_EQ(marker, HeldMarker()) << c.json;
  }
  std::string error;
  const Json value = Parse("{}");
  EXPECT_FALSE(ReadMarker(&value, nullptr, &error));
  EXPECT_EQ(error, "A marker has no destination.");
}

TEST(MarkerReader, RoundTripThroughText) {
  for (const std::int32_t kind : {kMarkerNote, kMarkerBeat}) {
    Marker start;
    start.id = 4242;
    start.time = 1234567890123;
    start.duration = 987654321;
    start.name = u"Chorus — 2";
    start.comment = u"line one\nline two";
    start.color = -123456;
    start.kind = kind;
    const Json parsed = Parse(Json::ToString(WriteMarkerJson(start)));
    Marker read;
    std::string error;
    ASSERT_TRUE(ReadMarker(&parsed, &read, &error)) << error;
    EXPECT_EQ(read, start) << kind;
  }
}

}  // namespace
}  // namespace pn::project
