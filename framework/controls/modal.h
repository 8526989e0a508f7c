#pragma once
// What every stock dialog shares: opening over its window while
// remembering which element held focus, giving that focus back on every
// close path before any callback runs, the card surface, the offsets of a
// card's content, and centring a card in its dialog.
//
// A dialog is a hidden child of the window's root while closed; open, it
// covers the window. UI thread only (the remembered focus is per thread).
#include <string_view>

#include "ui/element.h"
#include "ui/geometry.h"

namespace qz::ui {

class Renderer;

// Remembers the focused element of the dialog's window unless it lies
// inside the dialog (so a reopening keeps the first remembered element),
// then sets `openFlag`, shows the dialog and marks it for layout and paint.
void OpenModal(Element& dialog, bool& openFlag);
// Forgets the dialog's remembered element and focuses it again when it
// still lives under the same root as the dialog; focus left inside the
// dialog is released.
void RestoreModalFocus(Element& dialog);
// The remembered element of an open dialog (null when none or gone).
Element* SavedModalFocus(const Element& dialog);

// True when the current chrome painter frames dialog cards itself.
bool ChromeFramesDialogs();
// The largest frame inset of a framing painter, else 0.
float DialogFrameInset();
// The framing painter's title bar height, else 0.
float DialogTitleBarHeight();
// The top offset of a card's content below its title.
float DialogContentTop();

// The card surface; a framing painter draws its frame and title bar with
// the title, otherwise the caller draws the title.
void PaintDialogCard(Renderer& renderer, const Rect& card, std::u16string_view title);
// The frame and title bar of a framing painter.
void PaintFramedCard(Renderer& renderer, const Rect& card, std::u16string_view title);

// Centres `element` in `area` by its anchors: the wanted size (when above
// 0) within the area less `margin` on each side. Returns the size given.
Size PlaceCentered(Element& element, Size wanted, const Rect& area, float margin);

}  // namespace qz::ui
