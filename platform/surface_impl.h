// Internal: the surface keeps the drawing commands since its last clear and draws
// them into its image only when someone looks at it. A face rebuilt with the same
// commands as the one on screen therefore costs no drawing and no repaint.
#pragma once
#include <QImage>
#include <QRegion>

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/fonts.h"
#include "platform/surface.h"

namespace platform {

struct TextOp {
    fonts::Key font;
    Colour colour;
    int x, y;  // pixels, top-left of the text
    std::string text;
    bool operator==(const TextOp&) const = default;
};
struct LineOp {
    Colour colour;
    int width;
    int x0, y0, x1, y1;
    bool operator==(const LineOp&) const = default;
};
struct BoxOp {
    Colour colour;
    int x0, y0, x1, y1;  // inclusive corners
    bool operator==(const BoxOp&) const = default;
};
struct PictureOp {
    const Picture* picture;
    int dx, dy, dw, dh, sx, sy, sw, sh;  // pixels; a zero size means the natural one
    bool operator==(const PictureOp&) const = default;
};
using DrawOp = std::variant<TextOp, LineOp, BoxOp, PictureOp>;

struct Surface::Impl {
    int width, height;  // pixels
    Colour back;

    // Drawing state.
    float penX = 0, penY = 0;
    Colour fore = 0;
    std::string fontName;
    float fontSize = 9;
    bool bold = false, italic = false;
    int drawWidth = 1;

    // What has been drawn: the image as it stood at the last clear or compaction
    // (plain back colour when baseIsClear), then the commands since.
    QImage base;
    bool baseIsClear = true;
    std::uint64_t baseGeneration = 0;
    std::vector<DrawOp> ops;

    std::uint64_t clearCount = 0;

    // The image with every command drawn, brought up to date on demand.
    QImage image;
    std::uint64_t imageClearCount = ~0ull;
    std::size_t imageOps = 0;
    // What the image holds (when imageWhole): these commands over the base of that generation.
    std::vector<DrawOp> imageDrawn;
    std::uint64_t imageBaseGeneration = 0;
    bool imageWhole = false;

    // Told when the drawing changed, so that the owner can schedule a repaint.
    std::function<void()> onChanged;

    Impl(int w, int h, Colour backColour);
    fonts::Key FontKey() const;
    void Append(DrawOp op);
    void Clear();
    void Resize(int w, int h);
    const QImage& Rasterise();
    // The rows whose pixels may differ between the pictures of two lists of commands over
    // the same base, as bands across the whole surface.
    QRegion ChangedRows(const std::vector<DrawOp>& before, const std::vector<DrawOp>& after) const;
};

}  // namespace platform
