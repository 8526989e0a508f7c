#include "project/marker.h"

#include <gtest/gtest.h>

namespace pn::project {
namespace {

using qz::platform::Json;

TEST(MarkerWriter, WritesAnOrdinaryRegionMarkerExactly) {
  Marker marker;
  marker.id = 12;
  marker.time = 254016000000;
  marker.duration = 127008000000;
  marker.name = u"Intro";
  marker.comment = u"Cut \"here\"";
  marker.color = 3;
  EXPECT_EQ(Json::ToString(WriteMarkerJson(marker)),
            R"({"color":3,"comment":"Cut \"here\"","duration":127008000000,"id":12,"name":"Intro",)"
            R"("time":254016000000})");
}

TEST(MarkerWriter, OnlyBeatMarkersWriteAKind) {
  struct Case {
    std::int32_t kind;
    bool writesBeat;
  } cases[] = {{kMarkerNote, false}, {kMarkerBeat, true}, {2, false}, {-1, false}};
  for (const Case& c : cases) {
    Marker marker;
    marker.kind = c.kind;
    const Json json = WriteMarkerJson(marker);
    EXPECT_EQ(Json::Contains(&json, "kind"), c.writesBeat) << c.kind;
    if (c.writesBeat) {
      EXPECT_EQ(Json::StringOr(Json::Member(&json, "kind"), ""), "beat");
    }
  }
  Marker beat;
  beat.kind = kMarkerBeat;
  EXPECT_EQ(Json::ToString(WriteMarkerJson(beat)),
            R"({"color":0,"comment":"","duration":0,"id":0,"kind":"beat","name":"","time":0})");
}

}  // namespace
}  // namespace pn::project
