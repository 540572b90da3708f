// The surface as the program draws on it: the pen, the font, and the commands that each
// drawing call appends to its face.
#include "platform/surface.h"

#include <algorithm>
#include <string_view>

#include "platform/draw/fonts.h"
#include "platform/draw/surface_impl.h"
#include "platform/draw/text_line.h"
#include "platform/draw/units_impl.h"

namespace platform {

Surface::Impl::Impl(int w, int h, Colour backColour) : width(w), height(h), back(backColour)
{
    // At least one pixel each way, as a QImage of no size is null; width and height keep what was
    // asked for. The new image's pixels are undefined, so all of it is marked as changed.
    image = QImage(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    imageChanges.All();
    screenChanges.All();
}

// Tries the cheapest source first: the id kept since the last change of a setting, then the few
// fonts used recently, then Intern. A negative fontId means that a setting has changed since.
fonts::Id Surface::Impl::FontId() const
{
    if (fontId >= 0)
        return fontId;
    // Sizes are compared in points as they were set, so a hit saves both the conversion to pixels
    // and the search in Intern.
    for (const RecentFont& f : recentFonts)
        if (f.id >= 0 && f.size == fontSize && f.bold == bold && f.italic == italic && f.name == fontName)
            return fontId = f.id;
    fontId = fonts::Intern(fontName, fonts::PixelSizeForPoints(fontSize), bold, italic);
    recentFonts[recentNext] = RecentFont{fontName, fontSize, bold, italic, fontId};
    // The places are filled in turn, so a new font replaces the one that was put in longest ago.
    recentNext = (recentNext + 1) % recentFonts.size();
    return fontId;
}

// Starts a new face without emptying ops: the commands of the last face stay, and those that
// follow are compared with them place by place, so that only differences are marked.
void Surface::Impl::Clear()
{
    // Has to come before count is reset. If the face before had 10 commands and this one only 8,
    // Settle marks and drops the last two; with count already 0 it would drop them all and leave
    // nothing to compare with.
    Settle();
    count = 0;
    if (!baseIsClear) {
        base = QImage();
        baseIsClear = true;
        // Everything that was folded into the base goes with it.
        imageChanges.All();
        screenChanges.All();
        scaledChanges.All();
    }
    penX = penY = 0;
    if (onChanged)
        onChanged();
}

void Surface::Impl::Resize(int w, int h)
{
    width = w;
    height = h;
    image = QImage(std::max(1, w), std::max(1, h), QImage::Format_RGB32);
    imageChanges.All();
    screenChanges.All();
    scaledChanges.All();
    // Comes last because it calls onChanged, which should find the new size and the marks in
    // place.
    Clear();
}

Surface::Surface(int widthPixels, int heightPixels, Colour backColour)
    : m_impl(std::make_unique<Impl>(widthPixels, heightPixels, backColour))
{
}

Surface::~Surface() = default;

void Surface::Cls() { m_impl->Clear(); }

float Surface::CurrentX() const { return m_impl->penX; }
float Surface::CurrentY() const { return m_impl->penY; }
void Surface::SetCurrentX(float x) { m_impl->penX = x; }
void Surface::SetCurrentY(float y) { m_impl->penY = y; }

Colour Surface::ForeColor() const { return m_impl->fore; }
void Surface::SetForeColor(Colour colour) { m_impl->fore = colour; }
Colour Surface::BackColor() const { return m_impl->back; }

const std::string& Surface::FontName() const { return m_impl->fontName; }
float Surface::FontSize() const { return m_impl->fontSize; }
bool Surface::FontBold() const { return m_impl->bold; }
bool Surface::FontItalic() const { return m_impl->italic; }
// A font setting that changes makes the font be looked up again at the next print; the
// face sets the same fonts every tick, and a name is compared, not copied.
namespace {
// Two types, so that a font name held as a string is compared with and assigned from a string_view
// directly.
template <class Field, class Value>
void SetFontSetting(Surface::Impl& s, Field& field, const Value& value)
{
    if (field == value)
        return;
    field = value;
    s.fontId = -1;
}
}  // namespace

void Surface::SetFontName(std::string_view name) { SetFontSetting(*m_impl, m_impl->fontName, name); }
void Surface::SetFontSize(float points) { SetFontSetting(*m_impl, m_impl->fontSize, points); }
void Surface::SetFontBold(bool bold) { SetFontSetting(*m_impl, m_impl->bold, bold); }
void Surface::SetFontItalic(bool italic) { SetFontSetting(*m_impl, m_impl->italic, italic); }

int Surface::DrawWidth() const { return m_impl->drawWidth; }
// RectOf widens a line's rectangle by this width on each side, so it must not fall below 1.
void Surface::SetDrawWidth(int pixels) { m_impl->drawWidth = std::max(1, pixels); }

void Surface::Print(const std::string& text)
{
    Impl& s = *m_impl;
    const fonts::Id font = s.FontId();
    const float lineHeight = float(fonts::ResolveId(font).lineHeight * kTwipsPerPixel);
    // An empty line adds no command but still moves the pen down. Each line sends the pen back to
    // 0, not to where the text began, so only the first line starts at the pen's old x. At 12
    // pixels a line, penY grows by 12 * 15 = 180 twips.
    ForEachLine(text, [&](std::string_view line) {
        if (!line.empty())
            s.AppendText(font, Px(s.penX), Px(s.penY), line);
        s.penX = 0;
        s.penY += lineHeight;
    });
}

void Surface::Line(float x, float y)
{
    Impl& s = *m_impl;
    // The command holds pixels while the pen stays in twips, so a chain of lines loses nothing to
    // conversion and each begins where the last one ended.
    s.Append(LineOp{s.fore, s.drawWidth, Px(s.penX), Px(s.penY), Px(x), Px(y)});
    s.penX = x;
    s.penY = y;
}

// With x = 150 and width = 750 the box runs from pixel 10 to 900 / 15 - 1 = 59, which is 50
// pixels. The far corner is converted as a sum, so boxes that share an edge in twips meet without
// gap or overlap.
void Surface::FilledBox(float x, float y, float width, float height, Colour colour)
{
    // The box covers the pixels from its start up to, not including, its far corner, so
    // it is as wide as it is said to be: 750 twips are 50 pixels, and a box of no width
    // draws nothing.
    m_impl->Append(BoxOp{colour, Px(x), Px(y), Px(x + width) - 1, Px(y + height) - 1});
}

void Surface::PaintPicture(const Picture& picture, float x, float y)
{
    // A destination width of 0 stands for the picture's own size, as RectOf reads it. The command
    // keeps the picture's address, and Clear keeps commands for comparison, so the picture must
    // outlive them even after Cls.
    m_impl->Append(PictureOp{&picture, Px(x), Px(y), 0, 0, 0, 0, 0, 0});
}

void Surface::PaintPicture(const Picture& picture, float x, float y, float width, float height,
                           float sourceX, float sourceY, float sourceWidth, float sourceHeight)
{
    m_impl->Append(PictureOp{&picture, Px(x), Px(y), Px(width), Px(height),
                             Px(sourceX), Px(sourceY), Px(sourceWidth), Px(sourceHeight)});
}

float Surface::TextWidth(const std::string& text) const
{
    const fonts::Id font = m_impl->FontId();
    int widest = 0;
    // The widest line counts, and an empty text gives 0. Neither the pen nor the commands change.
    ForEachLine(text, [&](std::string_view line) { widest = std::max(widest, TextAdvance(font, line)); });
    return float(widest * kTwipsPerPixel);
}

float Surface::TextHeight(const std::string& text) const
{
    int lines = 0;
    ForEachLine(text, [&](std::string_view) { ++lines; });
    // Uses the line height that Print uses, so the result is how far Print would move the pen
    // down: two lines of 12 pixels give 2 * 12 * 15 = 360 twips.
    return float(lines * fonts::ResolveId(m_impl->FontId()).lineHeight * kTwipsPerPixel);
}

float Surface::ScaleWidth() const { return float(m_impl->width * kTwipsPerPixel); }
float Surface::ScaleHeight() const { return float(m_impl->height * kTwipsPerPixel); }

Colour Surface::PixelAt(int x, int y) const
{
    // Rasterise comes first so that commands still waiting are in the image. The range is checked
    // against the image, which can be larger than a surface of no width or height.
    const QImage& image = m_impl->Rasterise();
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return 0;
    const QRgb p = image.pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

}  // namespace platform
