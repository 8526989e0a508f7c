// Input routing of the top-level window on the null display: pointer, key,
// character, focus and input-method input reaching the elements. Most cases
// call the routing entry points with made-up input (as UI tests inject it);
// the display's side is exercised with records fed to the null display.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_loop.h"
#include "platform/tests/headless_window.h"
#include "platform/tests/input_probe.h"
#include "platform/top_level_window.h"
#include "ui/context_menu.h"
#include "ui/cursor.h"
#include "ui/element.h"
#include "ui/focus.h"
#include "ui/text_input_client.h"
#include "ui/virtual_keys.h"

namespace qz::ui {
namespace {

class WindowInputTest : public ProbeWindowTest {
 protected:
  void SetUp() override { MakeProbeWindow(); }
  void TearDown() override {
    window_.reset();
    ThreadNull().RestoreDefaults();
  }

  // A pointer record at a point in DIPs.
  platform::NativeEvent Pointer(platform::NativeEventType type, float x, float y,
                                platform::PointerButton button = platform::PointerButton::NoButton,
                                std::uint32_t timeMs = 0) const {
    platform::NativeEvent event;
    event.type = type;
    event.pointer.button = button;
    event.pointer.position = {x * scale_, y * scale_};
    event.pointer.timeMs = timeMs;
    return event;
  }
  void Post(platform::NativeEvent event) { PostTo(*window_, std::move(event)); }
};

TEST_F(WindowInputTest, PointerHoversPressesCapturesAndReleases) {
  Route(Action::Move, 20, 50);
  EXPECT_EQ(window_->hoveredElement, left_.get());
  EXPECT_TRUE(left_->hovered);
  EXPECT_TRUE(Logged("left:hover"));
  EXPECT_TRUE(Logged("left:move"));
  EXPECT_TRUE(Logged("root:move")) << "an unhandled move bubbles to the parent";
  EXPECT_FLOAT_EQ(root_->last.localPosition.x, 20.0f);

  Route(Action::Move, 150, 50);
  EXPECT_TRUE(Logged("left:leave"));
  EXPECT_FALSE(left_->hovered);
  EXPECT_EQ(window_->hoveredElement, right_.get());

  log_->clear();
  Route(Action::LeftDown, 150, 40);
  ASSERT_TRUE(Logged("right:down"));
  EXPECT_EQ(right_->last.button, 1);
  EXPECT_FLOAT_EQ(right_->last.windowPosition.x, 150.0f);
  EXPECT_FLOAT_EQ(right_->last.localPosition.x, 150.0f - right_->bounds.x);
  EXPECT_FALSE(Logged("root:down")) << "the handler ends the offer";
  EXPECT_EQ(window_->captureElement, right_.get());

  // While captured, moves over the other half still go to the captured one.
  log_->clear();
  Route(Action::Move, 20, 40);
  EXPECT_TRUE(Logged("right:move"));
  EXPECT_FALSE(Logged("left:move"));
  Route(Action::LeftUp, 20, 40);
  EXPECT_TRUE(Logged("right:up"));
  EXPECT_EQ(window_->captureElement, nullptr);

  log_->clear();
  Route(Action::RightDown, 20, 40);
  EXPECT_EQ(left_->last.button, 2);
  Route(Action::RightUp, 20, 40);
  EXPECT_TRUE(Logged("left:up"));
  EXPECT_TRUE(Logged("left:menu")) << "the right button's release asks for the context menu";
  Route(Action::MiddleDown, 20, 40);
  EXPECT_EQ(left_->last.button, 3);
  Route(Action::MiddleUp, 20, 40);

  // Presses do not move the hover; the last move left it on the right.
  window_->RoutePointerLeave();
  EXPECT_EQ(window_->hoveredElement, nullptr);
  EXPECT_FALSE(window_->pointerInside);
  EXPECT_TRUE(Logged("right:leave"));
}

TEST_F(WindowInputTest, WheelTurnsCarryNotchesAndPreciseDeltas) {
  const struct {
    float vertical;
    float horizontal;
    bool precise;
    float deltaY, deltaX, pixelY, pixelX;
  } cases[] = {
      {1.0f, 0.0f, false, 1.0f, 0.0f, 0.0f, 0.0f},
      {-2.0f, 0.0f, false, -2.0f, 0.0f, 0.0f, 0.0f},
      // The horizontal wheel is negated, as elements expect it.
      {0.0f, 1.0f, false, 0.0f, -1.0f, 0.0f, 0.0f},
      // A touchpad: 48 pixels per notch.
      {0.25f, -0.5f, true, 0.25f, 0.5f, 12.0f, 24.0f},
  };
  for (const auto& c : cases) {
    TopLevelWindow::PointerInput input = At(Action::Wheel, 150, 50);
    input.wheelY = c.vertical;
    input.wheelX = c.horizontal;
    input.precise = c.precise;
    window_->RoutePointer(input);
    const PointerEvent& e = right_->last;
    EXPECT_FLOAT_EQ(e.wheelDeltaY, c.deltaY);
    EXPECT_FLOAT_EQ(e.wheelDeltaX, c.deltaX);
    EXPECT_EQ(e.precise, c.precise);
    EXPECT_FLOAT_EQ(e.pixelDeltaY, c.pixelY);
    EXPECT_FLOAT_EQ(e.pixelDeltaX, c.pixelX);
  }
  // Unhandled turns go up the parents.
  right_->handleWheel = false;
  Route(Action::Wheel, 150, 50);
  EXPECT_TRUE(Logged("root:wheel"));
}

TEST_F(WindowInputTest, AThirdPressSoonAfterADoubleClickIsATripleClick) {
  Route(Action::LeftDown, 30, 30, 1000);
  Route(Action::LeftUp, 30, 30, 1050);
  Route(Action::LeftDoubleClick, 30, 30, 1200);
  EXPECT_TRUE(Logged("left:double2"));
  Route(Action::LeftUp, 30, 30, 1250);
  log_->clear();
  Route(Action::LeftDown, 32, 33, 1400);
  ASSERT_EQ(log_->size(), 2u);
  EXPECT_EQ((*log_)[0], "left:down");
  EXPECT_EQ((*log_)[1], "left:double3");
  Route(Action::LeftUp, 32, 33, 1450);

  // Too late or too far: an ordinary press.
  Route(Action::LeftDoubleClick, 30, 30, 2000);
  log_->clear();
  Route(Action::LeftDown, 30, 30, 2600);
  EXPECT_FALSE(Logged("left:double3"));
  Route(Action::LeftUp, 30, 30, 2650);
  Route(Action::LeftDoubleClick, 30, 30, 3000);
  log_->clear();
  Route(Action::LeftDown, 36, 30, 3100);
  EXPECT_FALSE(Logged("left:double3"));
}

TEST_F(WindowInputTest, ADoubleClickThatOpensAMenuLeavesNothingCaptured) {
  Route(Action::LeftDoubleClick, 30, 30);
  EXPECT_EQ(window_->captureElement, left_.get()) << "a handled double click captures";
  Route(Action::LeftUp, 30, 30);
  left_->onDoubleClick = [this] { ++window_->menuSessionCounter; };
  Route(Action::LeftDoubleClick, 30, 30);
  EXPECT_EQ(window_->captureElement, nullptr);
}

TEST_F(WindowInputTest, PressesFocusAndHideFocusCuesUntilANavigationKey) {
  right_->focusable = true;
  EXPECT_TRUE(window_->focusCuesVisible) << "a new window shows focus cues";
  Route(Action::RightDown, 150, 50);
  Route(Action::RightUp, 150, 50);
  EXPECT_EQ(window_->focusedElement, nullptr) << "the right button does not focus";
  EXPECT_FALSE(window_->focusCuesVisible);
  Route(Action::LeftDown, 150, 50);
  Route(Action::LeftUp, 150, 50);
  EXPECT_EQ(window_->focusedElement, right_.get());
  EXPECT_TRUE(right_->focused);
  EXPECT_FALSE(window_->focusCuesVisible);
  Key(kVkDown, 0);
  EXPECT_TRUE(window_->focusCuesVisible);
  // Clicking the half that cannot take focus keeps focus where it is.
  Route(Action::LeftDown, 20, 50);
  Route(Action::LeftUp, 20, 50);
  EXPECT_EQ(window_->focusedElement, right_.get());
}

TEST_F(WindowInputTest, StaleCaptureAndHoverAreDropped) {
  Route(Action::Move, 150, 50);
  Route(Action::LeftDown, 150, 50);
  ASSERT_EQ(window_->captureElement, right_.get());
  right_->SetEnabled(false);
  window_->DropStaleReferences();
  EXPECT_EQ(window_->captureElement, nullptr);
  EXPECT_EQ(window_->hoveredElement, nullptr);
  EXPECT_FALSE(right_->hovered);
  EXPECT_TRUE(Logged("right:cancel"));
}

TEST_F(WindowInputTest, AnElementRemovedByAHandlerIsNeitherHoveredNorCaptured) {
  Route(Action::Move, 20, 50);
  ASSERT_EQ(window_->hoveredElement, left_.get());
  // Leaving the left half removes the right one, which the pointer enters.
  std::weak_ptr<Element> gone = right_;
  left_->onLeave = [this] {
    root_->RemoveChild(right_.get());
    right_.reset();
  };
  Route(Action::Move, 150, 50);
  EXPECT_TRUE(gone.expired());
  EXPECT_EQ(window_->hoveredElement, nullptr) << "no reference to a removed element";
  // A press whose handler removes the element it pressed captures nothing.
  left_->onLeave = nullptr;
  left_->onDown = [this] { root_->RemoveChild(left_.get()); };
  Route(Action::LeftDown, 20, 50);
  EXPECT_EQ(window_->captureElement, nullptr);
}

TEST_F(WindowInputTest, AHandlerMayDestroyTheWindow) {
  left_->onDown = [this] { window_.reset(); };
  Route(Action::LeftDown, 20, 50);
  EXPECT_EQ(window_, nullptr);
  // The same from a key.
  window_ = std::make_unique<TopLevelWindow>();
  WindowOptions options;
  options.noRenderer = true;
  options.secondary = true;
  ASSERT_TRUE(window_->Create(u"qz input test", 100, 100, options));
  auto focusable = std::make_shared<Probe>("focus", log_);
  focusable->focusable = true;
  focusable->onKeyDown = [this] { window_.reset(); };
  window_->SetContent(focusable);
  ASSERT_TRUE(focusable->Focus());
  KeyEvent key;
  key.virtualKey = kVkTab;
  window_->RouteKey(key, true, false);
  EXPECT_EQ(window_, nullptr);
}

TEST_F(WindowInputTest, EscapeCancelsTheCapturedElement) {
  Route(Action::LeftDown, 150, 50);
  ASSERT_EQ(window_->captureElement, right_.get());
  Key(kVkEscape, 0);
  EXPECT_EQ(window_->captureElement, nullptr);
  EXPECT_TRUE(Logged("right:cancel"));
}

TEST_F(WindowInputTest, PointsGoThroughTheViewTransformExceptInjectedOnes) {
  window_->viewTransform = Matrix3x2{2.0f, 0.0f, 0.0f, 2.0f, 10.0f, 20.0f};
  Point mapped = window_->MapPointToContent(Point{50.0f, 60.0f});
  EXPECT_FLOAT_EQ(mapped.x, 20.0f);
  EXPECT_FLOAT_EQ(mapped.y, 20.0f);
  window_->pointFilter = [](Point& p) {
    p.x += 1.0f;
    return true;
  };
  mapped = window_->MapPointToContent(Point{50.0f, 60.0f});
  EXPECT_FLOAT_EQ(mapped.x, 21.0f);
  window_->injectedInputActive = true;
  mapped = window_->MapPointToContent(Point{50.0f, 60.0f});
  EXPECT_FLOAT_EQ(mapped.x, 50.0f);
  EXPECT_FLOAT_EQ(mapped.y, 60.0f);
  // Injected input also reads the injected modifiers.
  window_->injectedModifiers = kModShift;
  EXPECT_EQ(window_->CurrentModifiers(), kModShift);
  Route(Action::Move, 150, 50);
  EXPECT_EQ(right_->last.modifiers, kModShift);
  window_->injectedInputActive = false;
  // A singular transform maps nothing.
  window_->pointFilter = nullptr;
  window_->viewTransform = Matrix3x2{0.0f, 0.0f, 0.0f, 0.0f, 5.0f, 5.0f};
  mapped = window_->MapPointToContent(Point{50.0f, 60.0f});
  EXPECT_FLOAT_EQ(mapped.x, 50.0f);
}

TEST_F(WindowInputTest, ShowsTheCursorOfTheElementUnderThePointer) {
  right_->cursor = kCursorHand;
  root_->cursor = kCursorTextBeam;
  const struct {
    float x;
    int leftCursor;
    int shown;
  } cases[] = {
      {150, 0, kCursorHand},
      {20, 0, kCursorTextBeam},  // no cursor of its own: the parent decides
      {20, kCursorHidden, kCursorHidden},
      {20, kCursorScissors, kCursorScissors},
  };
  for (const auto& c : cases) {
    left_->cursor = c.leftCursor;
    Route(Action::Move, c.x, 50);
    EXPECT_EQ(window_->ShownCursorKind(), c.shown) << c.x << " " << c.leftCursor;
  }
  root_->cursor = 0;
  left_->cursor = 0;
  Route(Action::Move, 20, 50);
  EXPECT_EQ(window_->ShownCursorKind(), kCursorArrow) << "nobody has a preference";
}

TEST_F(WindowInputTest, HoverAndCursorFollowTheLayoutUnderAStillPointer) {
  left_->cursor = kCursorTextBeam;
  right_->cursor = kCursorHand;
  Route(Action::Move, 20, 50);
  ASSERT_EQ(window_->hoveredElement, left_.get());
  EXPECT_EQ(window_->ShownCursorKind(), kCursorTextBeam);
  log_->clear();

  // A relayout: the halves change places under the pointer.
  left_->SetAnchors(Half(true));
  right_->SetAnchors(Half(false));
  window_->Relayout();
  EXPECT_TRUE(window_->HoverStale());
  TickThreadWindows(0.0);
  EXPECT_FALSE(window_->HoverStale());
  EXPECT_EQ(window_->hoveredElement, right_.get());
  EXPECT_TRUE(right_->hovered);
  EXPECT_FALSE(left_->hovered);
  EXPECT_TRUE(Logged("left:leave"));
  EXPECT_TRUE(Logged("right:hover"));
  EXPECT_EQ(window_->ShownCursorKind(), kCursorHand);

  // A resize: the window grows to 400 DIPs and the left half (now the
  // anchored right one, from 200) moves away from x 150.
  Route(Action::Move, 150, 50);
  ASSERT_EQ(window_->hoveredElement, left_.get());
  platform::NullWindow* native = ThreadNull().Find(window_->Native());
  ASSERT_NE(native, nullptr);
  const std::optional<PixelRect> rect = native->ClientRect();
  ASSERT_TRUE(rect.has_value());
  native->Configure(PixelRect{rect->x, rect->y, static_cast<std::int32_t>(400 * scale_), rect->height});
  MessageLoop loop;
  ASSERT_TRUE(PumpUntil(loop, [&] { return window_->ClientWidth() == static_cast<int>(400 * scale_); }));
  TickThreadWindows(0.0);
  EXPECT_EQ(window_->hoveredElement, right_.get());
  EXPECT_EQ(window_->ShownCursorKind(), kCursorHand);
}

TEST_F(WindowInputTest, ALayoutLeavesHoverAloneWhileThePointerIsOutsideOrHeld) {
  Route(Action::Move, 20, 50);
  window_->RoutePointerLeave();
  ASSERT_EQ(window_->hoveredElement, nullptr);
  window_->Relayout();
  TickThreadWindows(0.0);
  EXPECT_EQ(window_->hoveredElement, nullptr) << "the pointer is not in the window";

  // A press holds the pointer: the held element stays hovered.
  Route(Action::Move, 20, 50);
  Route(Action::LeftDown, 20, 50);
  ASSERT_EQ(window_->captureElement, left_.get());
  left_->SetAnchors(Half(true));
  right_->SetAnchors(Half(false));
  window_->Relayout();
  TickThreadWindows(0.0);
  EXPECT_EQ(window_->hoveredElement, left_.get());
  Route(Action::LeftUp, 20, 50);
}

TEST_F(WindowInputTest, APointBelongsToTheTopmostWindowUnderIt) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  ExpectTheTopmostPopupHasThePoint(loop, *window_);
}

// ---- Keys and characters

class WindowKeyRoutingTest : public WindowInputTest {
 protected:
  void SetUp() override {
    WindowInputTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    right_->focusable = true;
    window_->keyHook = [this](const KeyEvent& e, bool down) {
      hookKeys_.push_back(down ? e.virtualKey : -e.virtualKey);
      return hookHandles_;
    };
  }
  std::vector<std::int32_t> hookKeys_;
  bool hookHandles_ = false;
};

TEST_F(WindowKeyRoutingTest, LettersTypedIntoATextControlStayThere) {
  right_->text = true;
  right_->Focus();
  ASSERT_EQ(window_->focusedElement, right_.get());
  EXPECT_FALSE(Key('A', 0));
  EXPECT_TRUE(Logged("right:keydown"));
  EXPECT_FALSE(Logged("root:keydown"));
  EXPECT_TRUE(hookKeys_.empty()) << "a typing key never reaches the key hook";
  // A Ctrl chord is a command: the roots and the hook get it.
  log_->clear();
  Key('S', kModCtrl);
  EXPECT_TRUE(Logged("root:keydown"));
  ASSERT_EQ(hookKeys_.size(), 1u);
  EXPECT_EQ(hookKeys_[0], 'S');
  // Without a text control, letters go to the hook too.
  right_->text = false;
  hookKeys_.clear();
  Key('A', 0);
  EXPECT_EQ(hookKeys_.size(), 1u);
}

TEST_F(WindowKeyRoutingTest, EscapeInATextControlGoesUpToTheRootsButNotTheHook) {
  right_->text = true;
  right_->Focus();
  Key(kVkEscape, 0);
  EXPECT_TRUE(Logged("right:keydown"));
  EXPECT_TRUE(Logged("root:keydown"));
  EXPECT_TRUE(hookKeys_.empty());
}

TEST_F(WindowKeyRoutingTest, AChordKeyRepeatingAfterItsModifierWentUpDoesNothing) {
  right_->Focus();
  Key('Z', kModCtrl);
  EXPECT_EQ(window_->ChordKey(), 'Z');
  Key(kVkControl, 0, false);
  log_->clear();
  hookKeys_.clear();
  EXPECT_TRUE(Key('Z', 0, true, true)) << "swallowed";
  EXPECT_TRUE(log_->empty());
  EXPECT_TRUE(hookKeys_.empty());
  Key('Z', 0, false);
  EXPECT_EQ(window_->ChordKey(), 0) << "its release ends the chord";
  Key('Z', 0);
  EXPECT_EQ(hookKeys_.size(), 2u) << "the release and the new press";
}

TEST_F(WindowKeyRoutingTest, KeyboardContextMenuOpensAtTheFocusPoint) {
  right_->Focus();
  right_->focusPoint = Point{111.0f, 22.0f};
  const struct {
    std::int32_t key;
    std::uint32_t modifiers;
    bool opens;
  } cases[] = {
      {kVkF10, kModShift, true},
      {kVkApps, 0, true},
      {kVkF10, kModShift | kModCtrl, false},
      {kVkApps, kModAlt, false},
  };
  for (const auto& c : cases) {
    log_->clear();
    Key(c.key, c.modifiers);
    EXPECT_EQ(Logged("right:menukey"), c.opens) << c.key << " " << c.modifiers;
    if (c.opens) {
      EXPECT_EQ(right_->menuPoint, (Point{111.0f, 22.0f}));
    }
  }
  // Alt+Apps made Apps the chord key: its release ends that.
  Key(kVkApps, 0, false);
  // An element that does not take it lets its parent answer.
  right_->handleMenu = false;
  log_->clear();
  Key(kVkApps, 0);
  EXPECT_TRUE(Logged("right:menukey"));
  EXPECT_TRUE(Logged("root:menukey"));
}

TEST_F(WindowKeyRoutingTest, TabMovesFocusAndSpaceGoesToTheRoots) {
  left_->focusable = true;
  EXPECT_TRUE(Key(kVkTab, 0));
  EXPECT_EQ(window_->focusedElement, left_.get());
  Key(kVkTab, 0);
  EXPECT_EQ(window_->focusedElement, right_.get());
  Key(kVkTab, kModShift);
  EXPECT_EQ(window_->focusedElement, left_.get());
  log_->clear();
  Key(kVkSpace, 0);
  EXPECT_TRUE(Logged("root:keydown"));
  // Key up: the focused element, then the roots, then the hook.
  log_->clear();
  hookKeys_.clear();
  Key('Q', 0, false);
  EXPECT_TRUE(Logged("left:keyup"));
  EXPECT_TRUE(Logged("root:keyup"));
  ASSERT_EQ(hookKeys_.size(), 1u);
  EXPECT_EQ(hookKeys_[0], -'Q');
}

TEST_F(WindowKeyRoutingTest, CharactersGoToTheFocusThenToTheRoots) {
  right_->Focus();
  KeyEvent event;
  event.character = u'x';
  window_->RouteChar(event);
  EXPECT_EQ(right_->chars, u"x");
  EXPECT_TRUE(Logged("root:char")) << "not a text control: the roots get it too";
  right_->text = true;
  log_->clear();
  window_->RouteText(u"\u00e9\U0001f600", 0);
  EXPECT_EQ(right_->chars, u"x\u00e9\U0001f600");
  EXPECT_FALSE(Logged("root:char")) << "typed into the text control";
}

TEST_F(WindowKeyRoutingTest, CompositionsReachTheFocusedTextClient) {
  auto text = std::make_shared<TextProbe>("text", log_);
  text->focusable = true;
  text->SetFixedSize(50.0f, 20.0f);
  left_->AddChild(text);
  window_->Relayout();
  ASSERT_TRUE(text->Focus());
  window_->RouteCompositionStart();
  window_->RouteComposition(u"\u306b\u307b", 1);
  EXPECT_EQ(text->composition, u"\u306b\u307b");
  EXPECT_EQ(text->compositionCaret, 1);
  window_->RouteComposition(u"\u65e5\u672c", 99);
  EXPECT_EQ(text->compositionCaret, 2) << "a caret past the end sits at the end";
  window_->RouteCompositionCommit(u"\u65e5\u672c");
  EXPECT_EQ(text->committed, u"\u65e5\u672c");
  EXPECT_TRUE(text->composition.empty());
  window_->RouteComposition(u"x", 1);
  window_->RouteComposition(u"", 0);
  EXPECT_TRUE(text->composition.empty());
  EXPECT_EQ(text->cancels, 1);
  window_->RouteCompositionEnd();
  // Without a text client a commit is typed as characters.
  right_->Focus();
  window_->RouteCompositionCommit(u"ok");
  EXPECT_EQ(right_->chars, u"ok");
}

// ---- The display's records

TEST_F(WindowInputTest, DisplayRecordsReachTheElements) {
  using platform::NativeEventType;
  using platform::PointerButton;
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  right_->text = true;
  right_->focusable = true;
  right_->Focus();

  Post(Pointer(NativeEventType::PointerMotion, 150, 50));
  ASSERT_TRUE(PumpUntil(loop, [&] { return window_->hoveredElement == right_.get(); }));

  // Two presses close in time and place: a press, then a double click.
  for (const std::uint32_t time : {5000u, 5200u}) {
    Post(Pointer(NativeEventType::PointerPress, 150, 50, PointerButton::Left, time));
    Post(Pointer(NativeEventType::PointerRelease, 150, 50, PointerButton::Left, time));
  }
  // A wheel turn away from the user, and one the display made up from
  // smooth scrolling (which comes as motion): only the first counts.
  Post(Pointer(NativeEventType::PointerPress, 150, 50, PointerButton::WheelUp, 5200));
  platform::NativeEvent emulated = Pointer(NativeEventType::PointerPress, 150, 50, PointerButton::WheelDown, 5200);
  emulated.pointer.emulated = true;
  Post(emulated);
  ASSERT_TRUE(PumpUntil(loop, [&] { return Logged("right:wheel"); }));
  Pump(loop, 3);
  EXPECT_EQ(Count("right:down"), 1u);
  EXPECT_EQ(Count("right:double2"), 1u);
  EXPECT_EQ(Count("right:up"), 2u);
  EXPECT_EQ(Count("right:wheel"), 1u);
  EXPECT_FLOAT_EQ(right_->last.wheelDeltaY, 1.0f);

  // Smooth scrolling: a turn of a quarter notch is precise.
  platform::NativeEvent scroll = Pointer(NativeEventType::PointerMotion, 150, 50);
  scroll.pointer.scrolled = true;
  scroll.pointer.scrollY = -0.25;
  Post(scroll);
  ASSERT_TRUE(PumpUntil(loop, [&] { return Count("right:wheel") == 2; }));
  EXPECT_FLOAT_EQ(right_->last.wheelDeltaY, -0.25f);
  EXPECT_TRUE(right_->last.precise);
  EXPECT_FLOAT_EQ(right_->last.pixelDeltaY, -12.0f);

  // A key that types: its key event, then its character.
  platform::NativeEvent key;
  key.type = NativeEventType::Key;
  key.key.virtualKey = 'A';
  key.key.keyCode = 38;
  key.key.text = u"a";
  Post(key);
  platform::NativeEvent release = key;
  release.key.down = false;
  release.key.text.clear();
  Post(release);
  ASSERT_TRUE(PumpUntil(loop, [&] { return Logged("right:keyup"); }));
  EXPECT_EQ(right_->chars, u"a");
  EXPECT_EQ(right_->lastDown.virtualKey, 'A');

  // With Shift the key types the capital; a repeat says so; with Alt alone
  // it types nothing (its character belongs to the menus), and the Delete
  // key is a key, not text.
  key.key.modifiers = kModShift;
  key.key.text = u"A";
  Post(key);
  ASSERT_TRUE(PumpUntil(loop, [&] { return right_->chars.size() == 2; }));
  EXPECT_EQ(right_->chars, u"aA");
  EXPECT_EQ(right_->lastDown.modifiers, kModShift);
  EXPECT_FALSE(right_->lastDown.repeat);
  log_->clear();
  key.key.repeat = true;
  Post(key);
  ASSERT_TRUE(PumpUntil(loop, [&] { return Logged("right:keydown"); }));
  EXPECT_TRUE(right_->lastDown.repeat);
  key.key.repeat = false;
  key.key.modifiers = kModAlt;
  key.key.text = u"a";
  Post(key);
  platform::NativeEvent del = key;
  del.key.virtualKey = kVkDelete;
  del.key.modifiers = 0;
  del.key.text = u"\x7f";
  Post(del);
  Pump(loop, 3);
  EXPECT_EQ(right_->chars, u"aAA");

  // The window loses and regains the keyboard focus.
  platform::NativeEvent focus;
  focus.type = NativeEventType::FocusLost;
  Post(focus);
  ASSERT_TRUE(PumpUntil(loop, [&] { return window_->focusedElement == nullptr; }));
  EXPECT_TRUE(Logged("right:blur"));
  EXPECT_EQ(window_->regainFocusElement, right_.get());
  focus.type = NativeEventType::FocusGained;
  Post(focus);
  ASSERT_TRUE(PumpUntil(loop, [&] { return window_->focusedElement == right_.get(); }));

  // The pointer leaves.
  Post(Pointer(NativeEventType::PointerLeave, 0, 0));
  ASSERT_TRUE(PumpUntil(loop, [&] { return window_->hoveredElement == nullptr; }));
  EXPECT_FALSE(window_->pointerInside);
}

TEST_F(WindowInputTest, AGrabElsewhereCancelsTheCapture) {
  MessageLoop loop;
  Route(Action::LeftDown, 150, 50);
  ASSERT_EQ(window_->captureElement, right_.get());
  platform::NativeEvent leave = Pointer(platform::NativeEventType::PointerLeave, 0, 0);
  leave.pointer.grabbed = true;
  Post(leave);
  ASSERT_TRUE(PumpUntil(loop, [&] { return window_->captureElement == nullptr; }));
  EXPECT_TRUE(Logged("right:cancel"));
  EXPECT_FALSE(window_->pointerInside);
}

TEST_F(WindowInputTest, ADrawnTitleBarMovesAFramelessWindow) {
  MessageLoop loop;
  auto window = std::make_unique<TopLevelWindow>();
  WindowOptions options;
  options.noRenderer = true;
  options.frameless = true;
  ASSERT_TRUE(window->Create(u"qz caption test", 200, 100, options));
  auto bar = std::make_shared<Probe>("bar", log_);
  bar->caption = true;
  window->SetContent(bar);
  platform::NativeEvent press = Pointer(platform::NativeEventType::PointerPress, 20, 20, platform::PointerButton::Left);
  PostTo(*window, press);
  Pump(loop, 3);
  EXPECT_EQ(NullWindowOf(*window).MoveDrags(), 1);
  EXPECT_FALSE(Logged("bar:down")) << "the desktop moves the window instead";
  // Other buttons reach the bar.
  press.pointer.button = platform::PointerButton::Right;
  PostTo(*window, press);
  ASSERT_TRUE(PumpUntil(loop, [&] { return Logged("bar:down"); }));
  EXPECT_EQ(NullWindowOf(*window).MoveDrags(), 1);
}

}  // namespace
}  // namespace qz::ui
