// Internal: the toolkit's side of a scroll bar.
#pragma once

#include "platform/scrollbar.h"

class QScrollBar;

namespace platform {

struct HScrollBar::Impl {
    QScrollBar* bar = nullptr;  // owned by the window's client area
};

}  // namespace platform
