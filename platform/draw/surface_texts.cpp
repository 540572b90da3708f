#include "platform/draw/surface_texts.h"

#include <variant>

#include "platform/draw/font_ids.h"
#include "platform/draw/fonts.h"
#include "platform/draw/surface_impl.h"

namespace platform {

// The surface keeps the commands of its face since the last clear (the windows clear it
// on every tick): the texts among them are what the face shows.
QString ShownText(Surface& surface)
{
    const Surface::Impl& s = surface.impl();
    QString text;
    for (std::size_t i = 0; i < s.count; ++i) {
        const auto* print = std::get_if<TextOp>(&s.ops[i]);
        if (!print)
            continue;
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += fonts::MapText(fonts::KeyOf(print->font), print->text);
    }
    return text;
}

}  // namespace platform
