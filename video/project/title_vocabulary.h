#pragma once
// The title vocabulary shared by the panels, the title editor, the agent
// tools and the renderers: the five layout presets, the display names and
// automation ids of the title animation settings, and the tests that pick
// the evaluator of an animation kind. Free functions over the plain title
// records; no state, any thread.
//
// Animation kinds are `TitleAnimationPreset` values and text units are
// `TitleAnimationUnit` values (title_text.h); both are stored as int32, and
// values outside their tables are accepted everywhere.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "project/title_text.h"

namespace pn::project {

// Layout presets. Any value outside 1..4 behaves as Plain.
enum TitleLayout : std::int32_t {
  kTitleLayoutPlain = 0,
  kTitleLayoutLowerThird = 1,
  kTitleLayoutCenteredCard = 2,
  kTitleLayoutSubtitle = 3,
  kTitleLayoutCredits = 4,
};

std::u16string_view TitleLayoutName(std::int32_t kind);
std::u16string_view TitleLayoutDescription(std::int32_t kind);

// Sizes and places the title for a frame of the given pixel size. A preset
// never turns a shadow or a plate off; a plate that was already on keeps its
// corner radius.
void ApplyTitleLayout(TitleText& title, std::int32_t kind, std::int32_t frameWidth, std::int32_t frameHeight);
// A default title holding `text`, laid out by ApplyTitleLayout.
TitleText MakeTitleText(std::int32_t kind, std::int32_t frameWidth, std::int32_t frameHeight, std::u16string text);
// The first preset (in order 0..4) that the title still matches within a
// tenth of a pixel on its box, or none after a manual change.
std::optional<std::int32_t> DetectTitleLayout(const TitleText& title, std::int32_t frameWidth,
                                              std::int32_t frameHeight);

// The title's box; a width of 0 or less stands for the frame less a 10 %
// margin on each side. Null outputs are skipped. The height of the frame is
// not used.
void TitleTextBox(const TitleText& title, std::int32_t frameWidth, std::int32_t frameHeight, double* x, double* y,
                  double* width, double* height);
// Turns hug-text on and widens the box to the 10 % side margin away from the
// edge the alignment anchors (never narrower; a centred box grows about its
// centre). Does nothing when hug-text is already on.
void EnableHugText(TitleText& title, std::int32_t frameWidth);

std::u16string_view HorizontalAlignmentName(std::int32_t align);
std::u16string_view VerticalAlignmentName(std::int32_t verticalAlign);
// "Still" for any value outside 1..18.
std::u16string_view TitleAnimationName(std::int32_t kind);
std::u16string_view TextUnitName(std::int32_t unit);

// Automation ids (snake_case) of the motion and marquee settings; a value
// outside a list gets the list's default id.
std::string_view MotionEaseId(std::int32_t ease);
std::string_view UnitOrderId(std::int32_t order);
std::string_view MotionPreStateId(std::int32_t preState);
std::string_view UnitTimingId(std::int32_t timing);  // 0 stagger, 1 marks
std::string_view MarqueeCadenceId(std::int32_t cadence);
std::string_view MarqueeDirectionId(std::int32_t direction);
std::string_view MarqueeAlignmentId(std::int32_t alignment);

// Which evaluator handles a kind.
bool IsTypeOnAnimation(std::int32_t kind);      // 1
bool IsUnitAnimation(std::int32_t kind);        // 2, 7..18
bool IsWholeTitleAnimation(std::int32_t kind);  // 3..6
bool IsMarqueeAnimation(std::int32_t kind);     // 6

// True when the custom motion moves anything (exact comparison with the
// neutral pose; a NaN counts as moved).
bool IsAdjustedTransform(const TitleUnitMotion& motion);
// True when an enabled animation animates unit by unit: a unit kind, or
// Still with an adjusted custom motion.
bool HasUnitMotion(const TitleAnimation& animation);
// Before a kind change: leaving Marquee zeroes begin, end and the entrance
// duration so that the window follows the clip length again.
void ClearMarqueeTiming(std::int32_t newKind, TitleAnimation& animation);

}  // namespace pn::project
