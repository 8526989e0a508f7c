// Whatever the model check accepts, the document reader opens again:
// generated projects (clips with masks, contours, points and effects with
// references, ids anywhere up to and past the range a project holds) are
// written and read back.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "foundation/json.h"
#include "model_test_support.h"
#include "project/effect_catalog.h"
#include "project/effect_types.h"
#include "project/mask.h"
#include "project/project.h"
#include "project/project_document.h"
#include "project/project_id.h"

namespace pn::project {
namespace {

using qz::platform::Json;

// An id as generated models use them: mostly fresh, sometimes at or past the
// edge of the range, sometimes 0.
std::uint64_t GeneratedId(std::mt19937_64& random, Project& project) {
  switch (random() % 8) {
    case 0:
      return kMaxProjectId + 1 + random() % 1000;
    case 1:
      return kMaxProjectId;
    case 2:
      return 0;
    default:
      return project.NewId();
  }
}

Mask GeneratedMask(std::mt19937_64& random, Project& project) {
  Mask mask;
  mask.id = GeneratedId(random, project);
  mask.name = u"Mask";
  const int contours = 1 + static_cast<int>(random() % 2);
  for (int c = 0; c < contours; ++c) {
    MaskContour contour;
    contour.id = GeneratedId(random, project);
    contour.shape = kContourPath;
    for (int p = 0; p < 3; ++p) {
      MaskPoint point;
      point.id = GeneratedId(random, project);
      point.x = qz::Curve(static_cast<double>(p));
      point.y = qz::Curve(static_cast<double>(c));
      contour.points.push_back(point);
    }
    mask.contours.push_back(contour);
  }
  return mask;
}

EffectType FirstVideoEffectType() {
  for (EffectType type = 1; type <= kLastEffectType; ++type) {
    if (!IsAudioEffectType(type)) return type;
  }
  return 0;
}

TEST(ProjectRoundTripProperty, WhatTheCheckAcceptsReopens) {
  std::mt19937_64 random(20261218);
  int accepted = 0;
  int refused = 0;
  for (int round = 0; round < 300; ++round) {
    test::SmallProject small;
    Project& project = small.project;
    Sequence* sequence = project.FindMutableSequence(small.sequenceId);
    ASSERT_NE(sequence, nullptr);
    Track* track = sequence->FindMutableTrack(small.videoTrackId);
    ASSERT_NE(track, nullptr);
    const int clips = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < clips; ++i) {
      Clip clip = test::MakeClip(project.NewId(), i * test::kSecond, test::kSecond, ClipKind::Blank);
      if (random() % 2) clip.masks.push_back(GeneratedMask(random, project));
      if (random() % 2) {
        Effect effect = MakeEffect(FirstVideoEffectType(), project.NewId());
        EffectParameter reference;
        reference.name = u"Source";
        reference.kind = kParameterReference;
        reference.reference = GeneratedId(random, project);
        reference.referenceScope = random() % 4 ? 0 : GeneratedId(random, project);
        effect.params.push_back(reference);
        clip.effects.push_back(effect);
      }
      track->AppendClip(clip);
    }
    if (!project.CheckInvariants()) {
      ++refused;
      continue;
    }
    ++accepted;
    const Json written = WriteProjectJson(project);
    Project reread;
    std::string error;
    EXPECT_TRUE(ReadProjectDocument(written, "/round/trip.vantrel", &reread, &error))
        << "round " << round << ": " << error << "\n"
        << Json::ToString(written);
  }
  // Both sides of the check were tried.
  EXPECT_GT(accepted, 20);
  EXPECT_GT(refused, 20);
}

}  // namespace
}  // namespace pn::project
