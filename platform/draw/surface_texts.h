// Internal: the text a surface shows, for whoever reads it out rather than looks at it.
#pragma once
#include <QString>

#include "platform/surface.h"

namespace platform {

// The lines of text of the surface's drawing, in the order they were printed, each as its
// font shows it (a symbol font's characters as the shapes it draws), joined by newlines.
QString ShownText(Surface& surface);

}  // namespace platform
