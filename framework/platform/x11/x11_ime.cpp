// Text input through the input method (XIM, which IBus and Fcitx serve):
// the thread's input method, each window's input context with on-the-spot
// pre-edit callbacks (whose changes become composition records), the
// association that lets the input method serve the window only while a
// text control has focus, and the candidate window's spot.
#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/x11/ime_text.h"
// Xlib last.
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_window.h"

namespace qz::platform {

// The composition being typed in one window, shared with its input
// context's callbacks (their client data). The window destroys the context
// before the session goes, and clears `window` when it goes.
struct PreeditSession {
  X11Window* window = nullptr;
  std::u32string text;
  std::int32_t caret = 0;
};

namespace {

// The input method's pre-edit strings come in the character encoding of
// LC_CTYPE. A program that left it at "C" gets the user's own when that is
// UTF-8 (as every X program sets it for its input method), else C.UTF-8.
// Nothing of ours reads the C library's character classes.
void EnsureUtf8CharacterLocale() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  if (!current || (std::strcmp(current, "C") != 0 && std::strcmp(current, "POSIX") != 0)) return;
  const auto utf8 = [] {
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  };
  if (std::setlocale(LC_CTYPE, "") && utf8() && XSupportsLocale()) return;
  if (std::setlocale(LC_CTYPE, "C.UTF-8") && utf8() && XSupportsLocale()) return;
  std::setlocale(LC_CTYPE, "C");
}

XIMStyle ChooseStyle(XIM im) {
  XIMStyles* styles = nullptr;
  if (XGetIMValues(im, XNQueryInputStyle, &styles, nullptr) != nullptr || !styles) return 0;
  // On-the-spot pre-edit first: the text control draws the composition.
  const XIMStyle preferred[] = {
      XIMPreeditCallbacks | XIMStatusNothing, XIMPreeditCallbacks | XIMStatusNone, XIMPreeditNothing | XIMStatusNothing,
      XIMPreeditNothing | XIMStatusNone,      XIMPreeditNone | XIMStatusNothing,   XIMPreeditNone | XIMStatusNone,
  };
  XIMStyle chosen = 0;
  for (const XIMStyle want : preferred) {
    for (unsigned short i = 0; i < styles->count_styles && chosen == 0; ++i) {
      if (styles->supported_styles[i] == want) chosen = want;
    }
    if (chosen != 0) break;
  }
  XFree(styles);
  return chosen;
}

// The input method server went away: its contexts are gone with it.
void InputMethodDestroyed(XIM /*im*/, XPointer /*clientData*/, XPointer /*callData*/) {
  if (X11Input* input = ThreadInput()) {
    input->im = nullptr;
    input->imTried = false;
    ++input->imGeneration;
  }
}

}  // namespace

XIM ThreadInputMethod(X11Input& input) {
  if (input.im || input.imTried) return input.im;
  input.imTried = true;
  EnsureUtf8CharacterLocale();
  if (!XSupportsLocale()) return nullptr;
  // XMODIFIERS names the input method (@im=ibus); without one, Xlib's own
  // (compose sequences) serves.
  XSetLocaleModifiers("");
  XIM im = XOpenIM(input.display, nullptr, nullptr, nullptr);
  if (!im) {
    XSetLocaleModifiers("@im=none");
    im = XOpenIM(input.display, nullptr, nullptr, nullptr);
  }
  if (!im) return nullptr;
  const XIMStyle style = ChooseStyle(im);
  if (style == 0) {
    XCloseIM(im);
    return nullptr;
  }
  XIMCallback destroyed{nullptr, InputMethodDestroyed};
  XSetIMValues(im, XNDestroyCallback, &destroyed, nullptr);
  input.im = im;
  input.imStyle = style;
  return im;
}

namespace {

// The text of an XIMText; `keep` when it carries only attributes.
std::u32string ReadXimText(const XIMText* text, bool& attributesOnly) {
  attributesOnly = false;
  if (!text) return {};
  const std::size_t count = text->length;
  if (text->encoding_is_wchar) {
    if (!text->string.wide_char) {
      attributesOnly = true;
      return {};
    }
    std::u32string out;
    for (std::size_t i = 0; i < count && text->string.wide_char[i] != 0; ++i) {
      out.push_back(static_cast<char32_t>(text->string.wide_char[i]));
    }
    return out;
  }
  if (!text->string.multi_byte) {
    attributesOnly = true;
    return {};
  }
  return DecodePreeditUtf8(text->string.multi_byte, count);
}

// The records of a composition go to the display's queue, ahead of the
// next event.
void QueueComposition(PreeditSession& session, NativeEventType type) {
  NativeEvent event;
  event.type = type;
  event.window = session.window;
  if (type == NativeEventType::Composition) {
    event.text = PreeditToUtf16(session.text);
    event.caret = PreeditUtf16Index(session.text, session.caret);
  }
  session.window->Owner().Queue(std::move(event));
}

void Publish(PreeditSession& session) {
  session.caret = ClampPreeditCaret(session.text, session.caret);
  QueueComposition(session, NativeEventType::Composition);
}

int PreeditStart(XIC /*ic*/, XPointer clientData, XPointer /*callData*/) {
  auto* session = reinterpret_cast<PreeditSession*>(clientData);
  if (!session || !session->window) return -1;
  session->text.clear();
  session->caret = 0;
  QueueComposition(*session, NativeEventType::CompositionStart);
  return -1;  // no length limit
}

void PreeditDone(XIM /*im*/, XPointer clientData, XPointer /*callData*/) {
  auto* session = reinterpret_cast<PreeditSession*>(clientData);
  if (!session || !session->window) return;
  session->text.clear();
  session->caret = 0;
  QueueComposition(*session, NativeEventType::CompositionEnd);
}

void PreeditDraw(XIM /*im*/, XPointer clientData, XPointer callData) {
  auto* session = reinterpret_cast<PreeditSession*>(clientData);
  const auto* draw = reinterpret_cast<const XIMPreeditDrawCallbackStruct*>(callData);
  if (!session || !session->window || !draw) return;
  bool attributesOnly = false;
  const std::u32string insert = ReadXimText(draw->text, attributesOnly);
  if (!attributesOnly) ApplyPreeditChange(session->text, draw->chg_first, draw->chg_length, insert);
  session->caret = draw->caret;
  Publish(*session);
}

void PreeditCaret(XIM /*im*/, XPointer clientData, XPointer callData) {
  auto* session = reinterpret_cast<PreeditSession*>(clientData);
  auto* caret = reinterpret_cast<XIMPreeditCaretCallbackStruct*>(callData);
  if (!session || !session->window || !caret) return;
  const auto length = static_cast<std::int32_t>(session->text.size());
  switch (caret->direction) {
    case XIMAbsolutePosition:
      session->caret = caret->position;
      break;
    case XIMForwardChar:
      session->caret += 1;
      break;
    case XIMBackwardChar:
      session->caret -= 1;
      break;
    case XIMLineStart:
      session->caret = 0;
      break;
    case XIMLineEnd:
      session->caret = length;
      break;
    default:
      break;
  }
  session->caret = ClampPreeditCaret(session->text, session->caret);
  caret->position = session->caret;
  Publish(*session);
}

}  // namespace

void X11Window::DestroyInputContext() {
  X11Input* input = ThreadInput();
  if (inputContext_ && input && input->im && inputContextGeneration_ == input->imGeneration) {
    XDestroyIC(inputContext_);
  }
  inputContext_ = nullptr;
  if (preedit_) preedit_->window = nullptr;
  preedit_.reset();
  inputMethodOff_ = true;
}

bool X11Window::SetInputMethodActive(bool active, bool windowFocused) {
  X11Input* input = ThreadInput();
  if (!input) return false;
  if (inputContext_ && inputContextGeneration_ != input->imGeneration) {
    // The input method went away: its context with it.
    inputContext_ = nullptr;
    inputMethodOff_ = true;
  }
  if (!inputContext_) {
    XIM im = ThreadInputMethod(*input);
    if (!im) return false;
    if (!preedit_) {
      preedit_ = std::make_shared<PreeditSession>();
      preedit_->window = this;
    }
    const XPointer data = reinterpret_cast<XPointer>(preedit_.get());
    XICCallback start{data, PreeditStart};
    XIMCallback done{data, PreeditDone};
    XIMCallback draw{data, PreeditDraw};
    XIMCallback caret{data, PreeditCaret};
    XVaNestedList preedit = nullptr;
    if (input->imStyle & XIMPreeditCallbacks) {
      preedit = XVaCreateNestedList(0, XNPreeditStartCallback, &start, XNPreeditDoneCallback, &done,
                                    XNPreeditDrawCallback, &draw, XNPreeditCaretCallback, &caret, nullptr);
    }
    XIC ic =
        preedit ? XCreateIC(im, XNInputStyle, input->imStyle, XNClientWindow, window_, XNFocusWindow, window_,
                            XNPreeditAttributes, preedit, nullptr)
                : XCreateIC(im, XNInputStyle, input->imStyle, XNClientWindow, window_, XNFocusWindow, window_, nullptr);
    if (preedit) XFree(preedit);
    if (!ic) return false;
    inputContext_ = ic;
    inputContextGeneration_ = input->imGeneration;
    // The input method may need events of its own on the window.
    long filterEvents = 0;
    if (XGetICValues(ic, XNFilterEvents, &filterEvents, nullptr) == nullptr && filterEvents != 0) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(input->display, window_, &attributes)) {
        XSelectInput(input->display, window_, attributes.your_event_mask | filterEvents);
      }
    }
    inputMethodOff_ = true;  // associated below when a text control has focus
  }
  if (active && inputMethodOff_) {
    if (windowFocused) XSetICFocus(inputContext_);
    inputMethodOff_ = false;
  } else if (!active && !inputMethodOff_) {
    XUnsetICFocus(inputContext_);
    inputMethodOff_ = true;
  } else if (active) {
    // The window's own focus changed while the association stays.
    if (windowFocused) {
      XSetICFocus(inputContext_);
    } else {
      XUnsetICFocus(inputContext_);
    }
  }
  return !inputMethodOff_;
}

void X11Window::SetInputMethodSpot(Point spot) {
  if (!inputContext_ || !std::isfinite(spot.x) || !std::isfinite(spot.y)) return;
  XPoint point{static_cast<short>(std::clamp(std::lround(spot.x), -32768L, 32767L)),
               static_cast<short>(std::clamp(std::lround(spot.y), -32768L, 32767L))};
  XVaNestedList list = XVaCreateNestedList(0, XNSpotLocation, &point, nullptr);
  if (list) {
    XSetICValues(inputContext_, XNPreeditAttributes, list, nullptr);
    XFree(list);
  }
}

}  // namespace qz::platform
