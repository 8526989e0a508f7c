// Text input through the input method (XIM, which IBus and Fcitx serve):
// the thread's input method, each window's input context with on-the-spot
// pre-edit callbacks, the association that lets the input method serve the
// window only while a text control has focus, the candidate window's
// placement under the caret, and the routing of compositions to the
// focused text input client.
#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/utf.h"
#include "platform/ime_text.h"
#include "platform/top_level_window.h"
#include "ui/element.h"
#include "ui/text_input_client.h"
// Xlib last.
#include "platform/x11_input.h"

namespace qz::ui {

// ---- Pre-edit text

void ApplyPreeditChange(std::u32string& text, std::int32_t first, std::int32_t length, std::u32string_view insert) {
  const auto size = static_cast<std::int64_t>(text.size());
  const std::int64_t start = std::clamp<std::int64_t>(first, 0, size);
  const std::int64_t count = std::clamp<std::int64_t>(length, 0, size - start);
  text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(count), insert);
}

std::int32_t ClampPreeditCaret(const std::u32string& text, std::int32_t caret) {
  return std::clamp<std::int32_t>(caret, 0, static_cast<std::int32_t>(text.size()));
}

std::u16string PreeditToUtf16(const std::u32string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::int32_t PreeditUtf16Index(const std::u32string& text, std::int32_t index) {
  const std::int32_t end = ClampPreeditCaret(text, index);
  std::int32_t units = 0;
  for (std::int32_t i = 0; i < end; ++i) units += text[static_cast<std::size_t>(i)] >= 0x10000 ? 2 : 1;
  return units;
}

std::u32string DecodePreeditUtf8(std::string_view bytes, std::size_t count) {
  const std::u16string units = Utf8ToWide(bytes);
  std::u32string out;
  for (std::size_t i = 0; i < units.size() && out.size() < count; ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace qz::ui

namespace qz::platform {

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

}  // namespace qz::platform

namespace qz::ui {

// The composition being typed in one window, shared with its input
// context's callbacks (their client data). The window destroys the context
// before the session goes.
struct ImePreeditSession {
  TopLevelWindow* window = nullptr;
  std::u32string text;
  std::int32_t caret = 0;
};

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

void Publish(ImePreeditSession& session) {
  session.caret = ClampPreeditCaret(session.text, session.caret);
  session.window->RouteComposition(PreeditToUtf16(session.text), PreeditUtf16Index(session.text, session.caret));
}

int PreeditStart(XIC /*ic*/, XPointer clientData, XPointer /*callData*/) {
  auto* session = reinterpret_cast<ImePreeditSession*>(clientData);
  if (!session || !session->window) return -1;
  session->text.clear();
  session->caret = 0;
  session->window->RouteCompositionStart();
  return -1;  // no length limit
}

void PreeditDone(XIM /*im*/, XPointer clientData, XPointer /*callData*/) {
  auto* session = reinterpret_cast<ImePreeditSession*>(clientData);
  if (!session || !session->window) return;
  session->text.clear();
  session->caret = 0;
  session->window->RouteCompositionEnd();
}

void PreeditDraw(XIM /*im*/, XPointer clientData, XPointer callData) {
  auto* session = reinterpret_cast<ImePreeditSession*>(clientData);
  const auto* draw = reinterpret_cast<const XIMPreeditDrawCallbackStruct*>(callData);
  if (!session || !session->window || !draw) return;
  bool attributesOnly = false;
  const std::u32string insert = ReadXimText(draw->text, attributesOnly);
  if (!attributesOnly) ApplyPreeditChange(session->text, draw->chg_first, draw->chg_length, insert);
  session->caret = draw->caret;
  Publish(*session);
}

void PreeditCaret(XIM /*im*/, XPointer clientData, XPointer callData) {
  auto* session = reinterpret_cast<ImePreeditSession*>(clientData);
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

TextInputClient* FocusedTextClient(Element* focused) { return dynamic_cast<TextInputClient*>(focused); }

}  // namespace

void TopLevelWindow::TearDownInput() {
  platform::X11Input* input = platform::ThreadInput();
  if (inputContext_ && input && input->im && inputContextGeneration_ == input->imGeneration) {
    XDestroyIC(inputContext_);
  }
  inputContext_ = nullptr;
  if (preedit_) preedit_->window = nullptr;
  preedit_.reset();
  composing_ = false;
  inputMethodOff_ = false;
  keysDown_ = {};
}

void TopLevelWindow::UpdateImeAssociation() {
  platform::X11Input* input = platform::ThreadInput();
  if (!input || native_ == 0 || tooltipWindow_) return;
  if (inputContext_ && inputContextGeneration_ != input->imGeneration) {
    // The input method went away: its context with it.
    inputContext_ = nullptr;
    composing_ = false;
  }
  if (!inputContext_) {
    XIM im = platform::ThreadInputMethod(*input);
    if (!im) return;
    if (!preedit_) {
      preedit_ = std::make_shared<ImePreeditSession>();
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
        preedit ? XCreateIC(im, XNInputStyle, input->imStyle, XNClientWindow, native_, XNFocusWindow, native_,
                            XNPreeditAttributes, preedit, nullptr)
                : XCreateIC(im, XNInputStyle, input->imStyle, XNClientWindow, native_, XNFocusWindow, native_, nullptr);
    if (preedit) XFree(preedit);
    if (!ic) return;
    inputContext_ = ic;
    inputContextGeneration_ = input->imGeneration;
    // The input method may need events of its own on the window.
    long filterEvents = 0;
    if (XGetICValues(ic, XNFilterEvents, &filterEvents, nullptr) == nullptr && filterEvents != 0) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(input->display, native_, &attributes)) {
        XSelectInput(input->display, native_, attributes.your_event_mask | filterEvents);
      }
    }
    inputMethodOff_ = true;  // associated below when a text control has focus
  }
  const bool text = FocusedTextClient(focusedElement) != nullptr;
  if (text && inputMethodOff_) {
    if (windowFocused_) XSetICFocus(inputContext_);
    inputMethodOff_ = false;
  } else if (!text && !inputMethodOff_) {
    XUnsetICFocus(inputContext_);
    inputMethodOff_ = true;
    composing_ = false;
  } else if (text) {
    // The window's own focus changed while the association stays.
    if (windowFocused_) {
      XSetICFocus(inputContext_);
    } else {
      XUnsetICFocus(inputContext_);
    }
  }
  if (!inputMethodOff_) PlaceImeWindows();
}

void TopLevelWindow::PlaceImeWindows() {
  if (placingImeWindows_ || native_ == 0 || !inputContext_) return;
  TextInputClient* client = FocusedTextClient(focusedElement);
  if (!client) return;
  placingImeWindows_ = true;
  const Rect caret = client->InputCaretRect();
  const float scale = dpiScale_;
  if (std::isfinite(caret.x) && std::isfinite(caret.y) && std::isfinite(caret.height)) {
    // The spot is the caret's bottom: the candidate window opens below it.
    const long x = std::lround(std::clamp(caret.x * scale, -32768.0f, 32767.0f));
    const long y = std::lround(std::clamp(caret.y * scale, -32768.0f, 32767.0f)) +
                   std::lround(std::clamp(std::max(caret.height, 1.0f) * scale, 1.0f, 32767.0f));
    XPoint spot{static_cast<short>(std::clamp(x, -32768L, 32767L)), static_cast<short>(std::clamp(y, -32768L, 32767L))};
    XVaNestedList list = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
    if (list) {
      XSetICValues(inputContext_, XNPreeditAttributes, list, nullptr);
      XFree(list);
    }
  }
  placingImeWindows_ = false;
}

void TopLevelWindow::RouteCompositionStart() {
  NoteInput();
  if (!FocusedTextClient(focusedElement)) return;
  composing_ = true;
  PlaceImeWindows();
}

void TopLevelWindow::RouteComposition(std::u16string_view text, std::int32_t caret) {
  NoteInput();
  const std::shared_ptr<Element> keep = focusedElement ? focusedElement->weak_from_this().lock() : nullptr;
  TextInputClient* client = FocusedTextClient(focusedElement);
  if (!client) return;
  if (text.empty()) {
    if (client->HasComposition()) client->CancelComposition();
  } else {
    composing_ = true;
    const auto length = static_cast<std::int32_t>(text.size());
    if (caret < 0 || caret > length) caret = length;
    client->SetComposition(text, caret, 0, -1, 0);
  }
  PlaceImeWindows();
}

void TopLevelWindow::RouteCompositionCommit(std::u16string_view text) {
  NoteInput();
  const std::shared_ptr<Element> keep = focusedElement ? focusedElement->weak_from_this().lock() : nullptr;
  TextInputClient* client = FocusedTextClient(focusedElement);
  if (!client) {
    // No text control: the text is typed as characters.
    RouteText(text, 0);
    return;
  }
  if (!text.empty()) {
    client->CommitText(text);
  } else if (client->HasComposition()) {
    client->CancelComposition();
  }
}

void TopLevelWindow::RouteCompositionEnd() {
  NoteInput();
  composing_ = false;
  const std::shared_ptr<Element> keep = focusedElement ? focusedElement->weak_from_this().lock() : nullptr;
  TextInputClient* client = FocusedTextClient(focusedElement);
  if (client && client->HasComposition()) client->CancelComposition();
}

}  // namespace qz::ui
