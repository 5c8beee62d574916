#include "platform/gdiplus/text_raster_p.h"

#include FT_BITMAP_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>

#include "platform/gdiplus/font_faces_p.h"

namespace charart::gdiplus {
namespace {

using Gdiplus::Rect;

struct GlyphImage {
    int left;
    int top;
    int width;
    int height;
    std::vector<uint8_t> alpha;
};

FT_Int32 RasterLoadFlags(GlyphMode mode, bool slant) {
    FT_Int32 flags = FT_LOAD_DEFAULT;
    switch (mode) {
        case GlyphMode::Strike:
        case GlyphMode::MonoGridFit:
            flags = FT_LOAD_TARGET_MONO;
            break;
        case GlyphMode::Mono:
            flags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO;
            break;
        case GlyphMode::GrayGridFit:
            flags = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL;
            break;
        case GlyphMode::Gray:
            flags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
            break;
    }
    // Slanting works on outlines only.
    if (slant)
        flags |= FT_LOAD_NO_BITMAP;
    return flags | FT_LOAD_COLOR;
}

// The coverage of the glyph slot's bitmap, whatever its pixel mode.
bool CopySlot(FT_Library library, FT_GlyphSlot slot, GlyphImage& out) {
    const FT_Bitmap& bitmap = slot->bitmap;
    out.left = slot->bitmap_left;
    out.top = -slot->bitmap_top;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.alpha.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    if (out.width == 0 || out.height == 0)
        return true;
    const int pitch = bitmap.pitch;
    auto row = [&](int y) {
        return pitch >= 0
                   ? bitmap.buffer + static_cast<std::ptrdiff_t>(y) * pitch
                   : bitmap.buffer + static_cast<std::ptrdiff_t>(out.height - 1 - y) * -pitch;
    };
    switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_MONO:
            for (int y = 0; y < out.height; ++y)
                for (int x = 0; x < out.width; ++x)
                    out.alpha[y * out.width + x] = (row(y)[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            return true;
        case FT_PIXEL_MODE_GRAY:
            for (int y = 0; y < out.height; ++y)
                std::copy_n(row(y), out.width, out.alpha.begin() + y * out.width);
            return true;
        case FT_PIXEL_MODE_BGRA:
            // A colour glyph (emoji) keeps its shape; the brush gives the colour.
            for (int y = 0; y < out.height; ++y)
                for (int x = 0; x < out.width; ++x)
                    out.alpha[y * out.width + x] = row(y)[x * 4 + 3];
            return true;
        default: {
            FT_Bitmap converted;
            FT_Bitmap_Init(&converted);
            if (FT_Bitmap_Convert(library, &bitmap, &converted, 1) != 0) {
                FT_Bitmap_Done(library, &converted);
                return false;
            }
            const int levels = std::max<int>(converted.num_grays - 1, 1);
            for (int y = 0; y < out.height; ++y)
                for (int x = 0; x < out.width; ++x)
                    out.alpha[y * out.width + x] = static_cast<uint8_t>(
                        std::min(255, converted.buffer[y * converted.pitch + x] * 255 / levels));
            FT_Bitmap_Done(library, &converted);
            return true;
        }
    }
}

// Positions beyond this are off every bitmap, and kept out of integer arithmetic.
constexpr double kFarAway = 1e9;

bool Near(double value) {
    return std::abs(value) < kFarAway;
}

bool RenderGlyph(const TextLayout& layout, const PlacedGlyph& placed, GlyphImage& out) {
    if (!Near(placed.x) || !Near(placed.y))
        return false;
    FT_Face face = placed.face;
    const bool grid = IsGridFit(layout.mode);
    // Whole pixels go into the placement; what is left of a fractional position into the
    // outline, so unhinted text keeps its sub-pixel spacing.
    const double baseX = grid ? std::round(placed.x) : std::floor(placed.x);
    const double baseY = grid ? std::round(placed.y) : std::floor(placed.y);
    FT_Vector delta{static_cast<FT_Pos>(std::lround((placed.x - baseX) * 64)),
                    -static_cast<FT_Pos>(std::lround((placed.y - baseY) * 64))};
    FT_Set_Transform(face, nullptr, grid ? nullptr : &delta);
    const FT_Error loaded =
        FT_Load_Glyph(face, placed.glyph, RasterLoadFlags(layout.mode, layout.slant));
    FT_Set_Transform(face, nullptr, nullptr);
    if (loaded != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    if (layout.slant && slot->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_GlyphSlot_Oblique(slot);
    if (layout.embolden)
        FT_GlyphSlot_Embolden(slot);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, IsMono(layout.mode) ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) !=
            0)
        return false;
    if (!CopySlot(slot->library, slot, out))
        return false;
    out.left += static_cast<int>(baseX);
    out.top += static_cast<int>(baseY);
    return true;
}

}  // namespace

Coverage RasterizeText(const TextLayout& layout, const Rect& limit) {
    std::vector<GlyphImage> images;
    images.reserve(layout.glyphs.size() + layout.rules.size());
    // Every face at the layout's size: a face may be shared with other text and other sizes.
    std::vector<FT_Face> sized;
    // A glyph's ink lies within a few ems of its pen position: glyphs farther off the surface
    // are not rendered at all.
    const double margin = 4 * layout.emPixels + 64;
    for (const PlacedGlyph& placed : layout.glyphs) {
        if (placed.x < limit.X - margin || placed.x > limit.X + double(limit.Width) + margin ||
            placed.y < limit.Y - margin || placed.y > limit.Y + double(limit.Height) + margin)
            continue;
        if (std::find(sized.begin(), sized.end(), placed.face) == sized.end()) {
            const auto size = static_cast<FT_F26Dot6>(std::lround(layout.emPixels * 64));
            FT_Set_Char_Size(placed.face, 0, std::max<FT_F26Dot6>(size, 1), 72, 72);
            sized.push_back(placed.face);
        }
        GlyphImage image;
        if (RenderGlyph(layout, placed, image) && image.width > 0 && image.height > 0)
            images.push_back(std::move(image));
    }
    for (const Gdiplus::RectF& rule : layout.rules) {
        if (!Near(rule.X) || !Near(rule.Y) || !Near(rule.X + rule.Width) ||
            !Near(rule.Y + rule.Height))
            continue;
        const int left = static_cast<int>(std::floor(rule.X));
        const int top = static_cast<int>(std::floor(rule.Y));
        const int right = static_cast<int>(std::ceil(rule.X + rule.Width));
        const int bottom = static_cast<int>(std::ceil(rule.Y + rule.Height));
        if (right <= left || bottom <= top)
            continue;
        images.push_back(GlyphImage{
            left, top, right - left, bottom - top,
            std::vector<uint8_t>(static_cast<std::size_t>(right - left) * (bottom - top), 255)});
    }

    // The pixels any of them touch, inside the surface and the clip.
    long long x0 = limit.X, y0 = limit.Y;
    long long x1 = static_cast<long long>(limit.X) + limit.Width;
    long long y1 = static_cast<long long>(limit.Y) + limit.Height;
    if (layout.clipped &&
        !(Near(layout.clip.X) && Near(layout.clip.Y) && Near(layout.clip.X + layout.clip.Width) &&
          Near(layout.clip.Y + layout.clip.Height))) {
        // A clip reaching that far holds the whole surface on the sides it reaches past.
        const auto clampEdge = [](double v) { return std::clamp(v, -kFarAway, kFarAway); };
        const double left = clampEdge(layout.clip.X), top = clampEdge(layout.clip.Y);
        const double right = clampEdge(static_cast<double>(layout.clip.X) + layout.clip.Width);
        const double bottom = clampEdge(static_cast<double>(layout.clip.Y) + layout.clip.Height);
        x0 = std::max<long long>(x0, std::llround(std::ceil(left - 0.5)));
        y0 = std::max<long long>(y0, std::llround(std::ceil(top - 0.5)));
        x1 = std::min<long long>(x1, std::llround(std::ceil(right - 0.5)));
        y1 = std::min<long long>(y1, std::llround(std::ceil(bottom - 0.5)));
    } else if (layout.clipped) {
        // A pixel belongs to the clip when its centre does.
        x0 = std::max<long long>(x0, std::llround(std::ceil(layout.clip.X - 0.5)));
        y0 = std::max<long long>(y0, std::llround(std::ceil(layout.clip.Y - 0.5)));
        x1 = std::min<long long>(x1,
                                 std::llround(std::ceil(layout.clip.X + layout.clip.Width - 0.5)));
        y1 = std::min<long long>(y1,
                                 std::llround(std::ceil(layout.clip.Y + layout.clip.Height - 0.5)));
    }
    long long inkX0 = x1, inkY0 = y1, inkX1 = x0, inkY1 = y0;
    for (const GlyphImage& image : images) {
        inkX0 = std::min<long long>(inkX0, image.left);
        inkY0 = std::min<long long>(inkY0, image.top);
        inkX1 = std::max<long long>(inkX1, static_cast<long long>(image.left) + image.width);
        inkY1 = std::max<long long>(inkY1, static_cast<long long>(image.top) + image.height);
    }
    x0 = std::max(x0, inkX0);
    y0 = std::max(y0, inkY0);
    x1 = std::min(x1, inkX1);
    y1 = std::min(y1, inkY1);
    Coverage coverage;
    if (x1 <= x0 || y1 <= y0)
        return coverage;
    coverage.x = static_cast<int>(x0);
    coverage.y = static_cast<int>(y0);
    coverage.width = static_cast<int>(x1 - x0);
    coverage.height = static_cast<int>(y1 - y0);
    coverage.alpha.assign(static_cast<std::size_t>(coverage.width) * coverage.height, 0);
    for (const GlyphImage& image : images) {
        for (int y = 0; y < image.height; ++y) {
            const long long cy = static_cast<long long>(image.top) + y - y0;
            if (cy < 0 || cy >= coverage.height)
                continue;
            for (int x = 0; x < image.width; ++x) {
                const long long cx = static_cast<long long>(image.left) + x - x0;
                if (cx < 0 || cx >= coverage.width)
                    continue;
                uint8_t& to = coverage.alpha[cy * coverage.width + cx];
                to = std::max(to, image.alpha[static_cast<std::size_t>(y) * image.width + x]);
            }
        }
    }
    return coverage;
}

}  // namespace charart::gdiplus
