#include "platform/gdiplus/text_raster_p.h"

#include FT_BITMAP_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/gdiplus/font_faces_p.h"
#include "platform/gdiplus/kept_scratch_p.h"

namespace charart::gdiplus {
namespace {

using Gdiplus::Rect;
using Gdiplus::RectF;

using GlyphImage = Coverage;

// The coverage of the glyph slot's bitmap, whatever its pixel mode.
bool CopySlot(FT_Library library, FT_GlyphSlot slot, GlyphImage& out) {
    const FT_Bitmap& bitmap = slot->bitmap;
    out.x = slot->bitmap_left;
    out.y = -slot->bitmap_top;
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

// A 2 × 2 matrix on device coordinates (y down): x' = a x + b y, y' = c x + d y.
struct Linear {
    double a = 1, b = 0, c = 0, d = 1;

    bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1; }
    Linear Then(const Linear& o) const {
        return Linear{o.a * a + o.b * c, o.a * b + o.b * d, o.c * a + o.d * c, o.c * b + o.d * d};
    }
};

Linear LinearOf(const Affine& t) {
    return Linear{t.m11, t.m21, t.m12, t.m22};
}

// A glyph turned a quarter clockwise: its right goes down the device, its top to the right.
Linear OrientationOf(Orientation orientation) {
    return orientation == Orientation::Sideways ? Linear{0, -1, 1, 0} : Linear{};
}

// Loads a glyph as the layout draws it: its mode's hinting and bitmaps, then the slant and the
// weight the face lacks. Bitmaps only where the glyph is drawn as it stands.
bool LoadGlyph(const TextLayout& layout, FT_Face face, unsigned glyph, bool transformed) {
    FT_Int32 flags = LoadFlags(layout.mode) | FT_LOAD_COLOR;
    // Slanting and turning work on outlines only; a turned outline is not hinted, as its
    // hinting would snap it along the wrong axis.
    if (layout.slant || transformed)
        flags |= FT_LOAD_NO_BITMAP;
    if (transformed)
        flags |= FT_LOAD_NO_HINTING;
    if (FT_Load_Glyph(face, glyph, flags) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    if (layout.slant && slot->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_GlyphSlot_Oblique(slot);
    if (layout.embolden)
        FT_GlyphSlot_Embolden(slot);
    return true;
}

bool RenderGlyph(const TextLayout& layout, const PlacedGlyph& placed, const Affine& toDevice,
                 GlyphImage& out) {
    const PointD pen = toDevice.Apply(PointD{placed.x, placed.y});
    const double px = pen.x, py = pen.y;
    if (!Near(px) || !Near(py))
        return false;
    const Linear linear = OrientationOf(placed.orientation).Then(LinearOf(toDevice));
    const bool transformed = !linear.IsIdentity();
    FT_Face face = placed.face;
    const bool grid = IsGridFit(layout.mode) && !transformed;
    // Whole pixels go into the placement; what is left of a fractional position into the
    // outline, so unhinted text keeps its sub-pixel spacing.
    const double baseX = grid ? std::round(px) : std::floor(px);
    const double baseY = grid ? std::round(py) : std::floor(py);
    const long shiftX = grid ? 0 : std::lround((px - baseX) * 64);
    const long shiftY = grid ? 0 : std::lround((py - baseY) * 64);
    // An upright glyph's pixels depend on nothing else at the face's size, so it is drawn once.
    const DrawnGlyphKey key{placed.glyph, static_cast<int>(layout.mode), layout.slant,
                            layout.embolden, shiftX, shiftY};
    if (const Coverage* known = transformed ? nullptr : KnownDrawnGlyph(face, key)) {
        out = *known;
    } else {
        if (!LoadGlyph(layout, face, placed.glyph, transformed))
            return false;
        FT_GlyphSlot slot = face->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (transformed) {
                // FreeType's outlines have y up.
                FT_Matrix matrix{static_cast<FT_Fixed>(std::lround(linear.a * 65536)),
                                 static_cast<FT_Fixed>(std::lround(-linear.b * 65536)),
                                 static_cast<FT_Fixed>(std::lround(-linear.c * 65536)),
                                 static_cast<FT_Fixed>(std::lround(linear.d * 65536))};
                FT_Outline_Transform(&slot->outline, &matrix);
            }
            if (!grid)
                FT_Outline_Translate(&slot->outline, shiftX, -shiftY);
        }
        if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
            FT_Render_Glyph(slot,
                            IsMono(layout.mode) ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
            return false;
        if (!CopySlot(slot->library, slot, out))
            return false;
        if (!transformed)
            RememberDrawnGlyph(face, key, out);
    }
    out.x += static_cast<int>(baseX);
    out.y += static_cast<int>(baseY);
    return true;
}

// A filled rectangle of layout space on the device: whole pixels where it lies on them, else a
// polygon through cairo, with smooth edges unless the text has none.
bool RenderRule(const RectF& rule, const Affine& toDevice, bool mono, GlyphImage& out) {
    const double xs[] = {rule.X, rule.X + rule.Width, rule.X + rule.Width, rule.X};
    const double ys[] = {rule.Y, rule.Y, rule.Y + rule.Height, rule.Y + rule.Height};
    double dx[4], dy[4];
    for (int i = 0; i < 4; ++i) {
        const PointD corner = toDevice.Apply(PointD{xs[i], ys[i]});
        dx[i] = corner.x;
        dy[i] = corner.y;
        if (!Near(dx[i]) || !Near(dy[i]))
            return false;
    }
    const double minX = *std::min_element(dx, dx + 4), maxX = *std::max_element(dx, dx + 4);
    const double minY = *std::min_element(dy, dy + 4), maxY = *std::max_element(dy, dy + 4);
    const int left = static_cast<int>(std::floor(minX));
    const int top = static_cast<int>(std::floor(minY));
    const int right = static_cast<int>(std::ceil(maxX));
    const int bottom = static_cast<int>(std::ceil(maxY));
    if (right <= left || bottom <= top)
        return false;
    out = GlyphImage{left, top, right - left, bottom - top, {}};
    out.alpha.assign(static_cast<std::size_t>(out.width) * out.height, 255);
    if (LinearOf(toDevice).IsIdentity() && minX == left && minY == top && maxX == right &&
        maxY == bottom)
        return true;
    std::fill(out.alpha.begin(), out.alpha.end(), 0);
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, out.width);
    std::vector<unsigned char> mask(static_cast<std::size_t>(stride) * out.height, 0);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(mask.data(), CAIRO_FORMAT_A8,
                                                                   out.width, out.height, stride);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, mono ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
    cairo_move_to(cr, dx[0] - left, dy[0] - top);
    for (int i = 1; i < 4; ++i)
        cairo_line_to(cr, dx[i] - left, dy[i] - top);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    for (int y = 0; y < out.height; ++y)
        std::copy_n(mask.data() + static_cast<std::size_t>(y) * stride, out.width,
                    out.alpha.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
    return true;
}

// Whether layout point (x, y) lies in the clip, given the device point's inverse.
bool InClip(const TextLayout& layout, double x, double y) {
    return x >= layout.clip.X && x < static_cast<double>(layout.clip.X) + layout.clip.Width &&
           y >= layout.clip.Y && y < static_cast<double>(layout.clip.Y) + layout.clip.Height;
}

}  // namespace

bool GlyphInkExtent(FT_Face face, unsigned glyph, const TextLayout& layout, double* left,
                    double* right) {
    // Synthesis changes the ink: it is part of what the extent is remembered by.
    const FT_Int32 key =
        LoadFlags(layout.mode) | (layout.slant ? 1 << 30 : 0) | (layout.embolden ? 1 << 29 : 0);
    std::optional<InkExtent> ink = KnownInk(face, glyph, key);
    if (!ink) {
        ink = InkExtent{};
        if (LoadGlyph(layout, face, glyph, false)) {
            FT_GlyphSlot slot = face->glyph;
            if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
                FT_BBox box;
                FT_Outline_Get_CBox(&slot->outline, &box);
                *ink = InkExtent{box.xMin / 64.0, box.xMax / 64.0, box.xMax > box.xMin};
            } else if (slot->format == FT_GLYPH_FORMAT_BITMAP && slot->bitmap.width > 0) {
                *ink = InkExtent{static_cast<double>(slot->bitmap_left),
                                 slot->bitmap_left + static_cast<double>(slot->bitmap.width), true};
            }
        }
        RememberInk(face, glyph, key, *ink);
    }
    *left = ink->left;
    *right = ink->right;
    return ink->inked;
}

// The glyph images of a text and the faces set to its size, kept by each thread from text to
// text: a glyph image copied from the drawn glyphs reuses the memory of the one before it.
// Images of more glyphs than this are let go after use.
constexpr std::size_t kKeptImages = 1024;
struct RasterScratch {
    std::vector<GlyphImage> images;
    std::size_t used = 0;
    std::vector<FT_Face> sized;

    GlyphImage& Next() {
        if (used == images.size())
            images.emplace_back();
        return images[used++];
    }
    void Drop() { --used; }
    std::span<const GlyphImage> Used() const { return {images.data(), used}; }
};

Coverage RasterizeText(const TextLayout& layout, const Rect& limit, const Affine& toDevice) {
    thread_local RasterScratch scratch;
    scratch.used = 0;
    scratch.sized.clear();
    struct LetGo {
        RasterScratch& scratch;
        ~LetGo() { LetGoIfLarge(scratch.images, kKeptImages); }
    } letGo{scratch};
    // Every face at the layout's size: a face may be shared with other text and other sizes.
    std::vector<FT_Face>& sized = scratch.sized;
    // A glyph's ink lies within a few ems of its pen position: glyphs farther off the surface
    // are not rendered at all.
    const double scale = std::max(toDevice.MaxStretch(), 1.0);
    const double margin = (4 * layout.emPixels + 64) * scale;
    for (const PlacedGlyph& placed : layout.glyphs) {
        const PointD pen = toDevice.Apply(PointD{placed.x, placed.y});
        const double px = pen.x, py = pen.y;
        if (!(px >= limit.X - margin && px <= limit.X + double(limit.Width) + margin &&
              py >= limit.Y - margin && py <= limit.Y + double(limit.Height) + margin))
            continue;
        if (std::find(sized.begin(), sized.end(), placed.face) == sized.end()) {
            SetPixelSize(placed.face, layout.emPixels);
            sized.push_back(placed.face);
        }
        GlyphImage& image = scratch.Next();
        if (!RenderGlyph(layout, placed, toDevice, image) || image.width <= 0 || image.height <= 0)
            scratch.Drop();
    }
    for (const RectF& rule : layout.rules)
        if (!RenderRule(rule, toDevice, IsMono(layout.mode), scratch.Next()))
            scratch.Drop();
    const std::span<const GlyphImage> images = scratch.Used();

    // The pixels any of them touch, inside the surface and the clip.
    long long x0 = limit.X, y0 = limit.Y;
    long long x1 = static_cast<long long>(limit.X) + limit.Width;
    long long y1 = static_cast<long long>(limit.Y) + limit.Height;
    const bool straight = LinearOf(toDevice).IsIdentity();
    if (layout.clipped && straight) {
        // A pixel belongs to the clip when its centre does; a clip reaching past every bitmap
        // holds the whole surface on the sides it reaches past.
        const auto clampEdge = [](double v) { return std::clamp(v, -kFarAway, kFarAway); };
        const double left = clampEdge(layout.clip.X + toDevice.dx);
        const double top = clampEdge(layout.clip.Y + toDevice.dy);
        const double right =
            clampEdge(static_cast<double>(layout.clip.X) + layout.clip.Width + toDevice.dx);
        const double bottom =
            clampEdge(static_cast<double>(layout.clip.Y) + layout.clip.Height + toDevice.dy);
        x0 = std::max<long long>(x0, std::llround(std::ceil(left - 0.5)));
        y0 = std::max<long long>(y0, std::llround(std::ceil(top - 0.5)));
        x1 = std::min<long long>(x1, std::llround(std::ceil(right - 0.5)));
        y1 = std::min<long long>(y1, std::llround(std::ceil(bottom - 0.5)));
    }
    long long inkX0 = x1, inkY0 = y1, inkX1 = x0, inkY1 = y0;
    for (const GlyphImage& image : images) {
        inkX0 = std::min<long long>(inkX0, image.x);
        inkY0 = std::min<long long>(inkY0, image.y);
        inkX1 = std::max<long long>(inkX1, static_cast<long long>(image.x) + image.width);
        inkY1 = std::max<long long>(inkY1, static_cast<long long>(image.y) + image.height);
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
            const long long cy = static_cast<long long>(image.y) + y - y0;
            if (cy < 0 || cy >= coverage.height)
                continue;
            for (int x = 0; x < image.width; ++x) {
                const long long cx = static_cast<long long>(image.x) + x - x0;
                if (cx < 0 || cx >= coverage.width)
                    continue;
                uint8_t& to = coverage.alpha[cy * coverage.width + cx];
                to = std::max(to, image.alpha[static_cast<std::size_t>(y) * image.width + x]);
            }
        }
    }
    if (layout.clipped && !straight) {
        // The layout rectangle turned with the text: a pixel stays when its centre, taken back
        // into layout space, lies in it.
        const std::optional<Affine> back = toDevice.Inverse();
        if (!back)
            return Coverage{};
        for (int y = 0; y < coverage.height; ++y)
            for (int x = 0; x < coverage.width; ++x) {
                const PointD centre =
                    back->Apply(PointD{coverage.x + x + 0.5, coverage.y + y + 0.5});
                if (!InClip(layout, centre.x, centre.y))
                    coverage.alpha[static_cast<std::size_t>(y) * coverage.width + x] = 0;
            }
    }
    return coverage;
}

}  // namespace charart::gdiplus
