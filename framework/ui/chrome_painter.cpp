#include "ui/chrome_painter.h"

#include <atomic>

namespace qz::ui {

namespace {

std::atomic<ChromePainter*> currentPainter{nullptr};

}  // namespace

ChromePainter* CurrentChromePainter() { return currentPainter.load(std::memory_order_acquire); }

void SetCurrentChromePainter(ChromePainter* painter) { currentPainter.store(painter, std::memory_order_release); }

}  // namespace qz::ui
