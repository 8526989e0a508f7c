// Placeholders for readers still being written; each real definition
// replaces its placeholder at link time. Removed once every reader exists.
#include "video/project/bin.h"
#include "video/project/caption_style_document.h"
#include "video/project/clip_document.h"
#include "video/project/clip_motion_document.h"
#include "video/project/effect_document.h"
#include "video/project/gradient_ramp_document.h"
#include "video/project/graphic_document.h"
#include "video/project/marker.h"
#include "video/project/mask_document.h"
#include "video/project/media_item.h"
#include "video/project/sequence_document.h"
#include "video/project/title_document.h"
#include "video/project/track_document.h"
#include "video/project/transcript_document.h"
#include "video/project/transition_document.h"

namespace pn::project {

using qz::platform::Json;

namespace {
bool NotYet(std::string* error) {
  if (error) *error = "This part of the document cannot be read yet.";
  return false;
}
}  // namespace

#define PN_STUB __attribute__((weak))

PN_STUB bool ReadClip(const Json*, Clip*, Project&, std::string* e) { return NotYet(e); }
PN_STUB bool ReadSequence(const Json*, Sequence*, Project&, std::string* e, bool*) { return NotYet(e); }
PN_STUB bool ReadTrack(const Json*, TrackKind, Track*, Project&, std::string* e) { return NotYet(e); }
PN_STUB bool ReadMediaItem(const Json*, MediaItem*, Project&, std::string* e) { return NotYet(e); }
PN_STUB bool ReadGraphicDefinition(const Json*, GraphicDefinition*, std::string* e) { return NotYet(e); }
PN_STUB bool ReadGraphicInstance(const Json*, GraphicInstance*, std::string* e) { return NotYet(e); }
PN_STUB bool ReadGraphicNode(const Json*, GraphicLayer*, std::string* e) { return NotYet(e); }
PN_STUB bool ReadGraphicAuthoring(const Json*, GraphicAuthoringState*, std::string* e) { return NotYet(e); }
PN_STUB bool ReadGraphicParameterValue(const Json*, GraphicParameterValue*, std::string* e) { return NotYet(e); }
PN_STUB bool ValidateGraphicInstance(const GraphicDefinition&, const GraphicInstance&, std::string* e) {
  return NotYet(e);
}
PN_STUB bool ReadCaptionStyle(const Json*, CaptionStyle*, Project&, std::string* e) { return NotYet(e); }
PN_STUB bool ReadBin(const Json*, Bin*, Project&, std::string* e) { return NotYet(e); }
PN_STUB bool ReadTitleText(const Json*, TitleText*, std::string* e) { return NotYet(e); }
PN_STUB bool ReadTitleMarquee(const Json*, TitleMarquee*, std::string* e) { return NotYet(e); }
PN_STUB bool ReadTitleUnitProgram(const Json*, std::optional<TitleUnitProgram>*, std::string* e) { return NotYet(e); }
PN_STUB bool ReadMarker(const Json*, Marker*, std::string* e) { return NotYet(e); }
PN_STUB bool ReadTranscript(const Json*, Transcript*, std::string* e) { return NotYet(e); }
PN_STUB bool ReadTransition(const Json*, Transition*, Project&, std::string* e) { return NotYet(e); }
PN_STUB bool ReadEffect(const Json*, Effect*, std::string* e) { return NotYet(e); }
PN_STUB bool ReadEffectParameterExtras(const Json*, EffectParameter*, std::string* e) { return NotYet(e); }
PN_STUB bool ReadMotion(const Json*, ClipMotion*, std::string* e) { return NotYet(e); }
PN_STUB bool ReadUvTransform(const Json*, UvTransform*, std::string* e) { return NotYet(e); }
PN_STUB bool ReadMask(const Json*, Mask*, std::string* e) { return NotYet(e); }
PN_STUB bool ReadGradient(const Json*, qz::color::GradientRamp*, std::string* e) { return NotYet(e); }

}  // namespace pn::project
