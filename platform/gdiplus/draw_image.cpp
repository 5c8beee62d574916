#include "platform/gdiplus/draw_image_p.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gdiplus/bitmap_p.h"
#include "platform/gdiplus/gdiplus_flat_image_drawing.h"
#include "platform/gdiplus/render_p.h"

using namespace Gdiplus;

namespace charart::gdiplus {

namespace {

// How a source's 32-bit words can be sampled where they lie; none for other formats.
std::optional<SampleWindow::Words> DirectWords(PixelFormat format) {
    switch (format) {
        case PixelFormat32bppARGB:
            return SampleWindow::Words::Argb;
        case PixelFormat32bppPARGB:
            return SampleWindow::Words::Pargb;
        case PixelFormat32bppRGB:
            return SampleWindow::Words::Rgb;
        default:
            return std::nullopt;
    }
}

}  // namespace

Status DrawImagePixels(const Graphics& graphics, const Surface& surface, const ImagePixels& pixels,
                       const RectD& source, const PointD (&corners)[3], const Recolor& recolor,
                       const SampleEdge& edge, const std::function<bool()>& stop) {
    const auto sourceToWorld = Affine::RectToParallelogram(source.left, source.top, source.Width(),
                                                           source.Height(), corners);
    if (!sourceToWorld)
        return InvalidParameter;
    const Affine sourceToDevice = *sourceToWorld * graphics.WorldToDevice();
    const auto deviceToSource = sourceToDevice.Inverse();
    if (!deviceToSource || !sourceToDevice.IsFinite())
        return Ok;

    // The whole pixels the source rectangle reaches, inside the image.
    const auto clampTo = [](double v, int size) {
        return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(size)));
    };
    const int left = clampTo(std::floor(std::min(source.left, source.right)), pixels.width);
    const int right = clampTo(std::ceil(std::max(source.left, source.right)), pixels.width);
    const int top = clampTo(std::floor(std::min(source.top, source.bottom)), pixels.height);
    const int bottom = clampTo(std::ceil(std::max(source.top, source.bottom)), pixels.height);
    if (left >= right || top >= bottom)
        return Ok;

    SampleWindow window;
    window.width = right - left;
    window.height = bottom - top;
    std::vector<uint32_t> converted;
    const std::optional<SampleWindow::Words> direct = DirectWords(pixels.codec->format);
    if (direct && recolor.Identity()) {
        window.first = pixels.scan0 + top * pixels.stride + 4 * static_cast<ptrdiff_t>(left);
        window.stride = pixels.stride;
        window.words = *direct;
    } else {
        const auto w = static_cast<size_t>(window.width);
        converted.resize(w * static_cast<size_t>(window.height));
        for (int j = 0; j < window.height; ++j) {
            uint32_t* row = converted.data() + static_cast<size_t>(j) * w;
            pixels.codec->toArgb(pixels.scan0 + (top + j) * pixels.stride, left, window.width, row,
                                 pixels.palette);
            recolor.Apply(row, w);
        }
        window.first = reinterpret_cast<const uint8_t*>(converted.data());
        window.stride = static_cast<ptrdiff_t>(w * 4);
        window.words = SampleWindow::Words::Argb;
    }

    ImageSampler sampler(window, *deviceToSource * Affine::Translation(-left, -top),
                         graphics.Interpolation(), edge);
    if (const Status prepared = sampler.Prepare(); prepared != Ok)
        return prepared;

    const auto device = [&](double x, double y) { return sourceToDevice.Apply({x, y}); };
    FlatPath figures{{{device(source.left, source.top), device(source.right, source.top),
                       device(source.right, source.bottom), device(source.left, source.bottom)},
                      true}};
    const Edges edges = graphics.Interpolation() == InterpolationModeNearestNeighbor
                            ? Edges::Aliased
                            : Edges::AntiAliased;
    return FillFiguresInBands(graphics, surface, std::move(figures), edges, sampler, stop);
}

}  // namespace charart::gdiplus

using namespace charart::gdiplus;

namespace {

// Where an image goes: the three corners of its parallelogram in world coordinates, or only the
// upper-left one when it keeps its physical size (the source's size at the image's resolution,
// shown at the graphics' resolution).
struct Destination {
    PointD corners[3];
    bool physicalSize = false;
};

// The part of the image drawn, in unit at the image's resolution; the whole image when absent.
// unit is none for a number that names no unit an image is measured in.
struct SourceArea {
    double x, y, width, height;
    std::optional<Unit> unit;
};

// The caller's unit read as the number it passed (EnumArgument), never loaded as a Unit.
std::optional<Unit> SourceUnit(const Unit& unit) {
    return EnumArgument(unit, UnitPixel, UnitMillimeter);
}

// A source rectangle in the caller's unit, from either form's numbers.
SourceArea Source(double x, double y, double width, double height, const Unit& unit) {
    return {x, y, width, height, SourceUnit(unit)};
}

bool Finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// The source area in pixels of an image of that size and resolution.
Status SourceInPixels(const std::optional<SourceArea>& area, const Bitmap& image, RectD& out) {
    if (!area) {
        out = {0, 0, static_cast<double>(image.Width()), static_cast<double>(image.Height())};
        return Ok;
    }
    const std::optional<Unit> unit = area->unit;
    if (!unit || !Finite({area->x, area->y, area->width, area->height}))
        return InvalidParameter;
    const double sx = PixelsPerUnit(*unit, image.DpiX()), sy = PixelsPerUnit(*unit, image.DpiY());
    out = {area->x * sx, area->y * sy, (area->x + area->width) * sx, (area->y + area->height) * sy};
    if (out.Width() == 0 || out.Height() == 0)
        return InvalidParameter;
    return Ok;
}

// The destination's other corners for an image kept at its physical size. A graphics on a bitmap
// shows it against the bitmap's own resolution, so that a canvas given its source's resolution
// takes the source pixel for pixel; on a device context, against the graphics' resolution.
void PlacePhysically(const Graphics& g, const Bitmap& image, const RectD& source,
                     Destination& destination) {
    double dpiX = g.DpiX(), dpiY = g.DpiY();
    if (const Lease<Bitmap> target = g.TakeTarget()) {
        dpiX = target->DpiX();
        dpiY = target->DpiY();
    }
    const Affine page = g.PageToDevice();
    const double width = source.Width() * dpiX / image.DpiX() / page.m11;
    const double height = source.Height() * dpiY / image.DpiY() / page.m22;
    const PointD origin = destination.corners[0];
    destination.corners[1] = {origin.x + width, origin.y};
    destination.corners[2] = {origin.x, origin.y + height};
}

// The frame of every image-drawing call: the graphics, the attributes and the image held, the
// source rectangle and destination made whole, then drawn. A bitmap drawn on itself is drawn
// from a copy of its pixels.
GpStatus DrawImage(GpGraphics* graphics, GpImage* image, Destination destination,
                   const std::optional<SourceArea>& area, const GpImageAttributes* imageAttributes,
                   DrawImageAbort callback, void* callbackData) {
    return WithGraphics(graphics, [&](Graphics& g) -> Status {
        for (const PointD& p : destination.corners)
            if (!IsFinite(p))
                return InvalidParameter;
        std::optional<Lease<ImageAttributes>> attributes;
        if (imageAttributes) {
            attributes.emplace(Borrow<ImageAttributes>(imageAttributes));
            if (!*attributes)
                return attributes->Status();
        }
        const Recolor recolor =
            attributes ? (*attributes)->RecolorFor(ColorAdjustTypeBitmap) : Recolor{};
        const SampleEdge edge =
            attributes ? SampleEdge{(*attributes)->Wrap(), (*attributes)->Border()} : SampleEdge{};
        const std::function<bool()> stop =
            callback ? std::function<bool()>([&] { return callback(callbackData) != FALSE; })
                     : std::function<bool()>();

        // A bitmap drawn on itself is read from a copy, as its pixels change under the drawing.
        std::unique_ptr<Bitmap> copy;
        std::optional<Lease<Image>> held;
        const Bitmap* bitmap = nullptr;
        if (g.Targets(image)) {
            const Lease<Bitmap> target = g.TakeTarget();
            if (!target)
                return target.Status();
            if (target->IsLocked())
                return WrongState;
            if (const Status cloned = target->Clone(copy); cloned != Ok)
                return cloned;
            bitmap = copy.get();
        } else {
            held.emplace(Borrow<Image>(image));
            if (!*held)
                return held->Status();
            bitmap = dynamic_cast<const Bitmap*>(held->Get());
            if (!bitmap)
                return NotImplemented;
            if (bitmap->IsLocked())
                return WrongState;
        }
        RectD source;
        if (const Status read = SourceInPixels(area, *bitmap, source); read != Ok)
            return read;
        if (destination.physicalSize)
            PlacePhysically(g, *bitmap, source, destination);
        Surface surface;
        if (const Status opened = g.OpenSurface(surface); opened != Ok)
            return opened;
        const ImagePixels pixels{bitmap->Row(0),
                                 bitmap->Stride(),
                                 static_cast<int>(bitmap->Width()),
                                 static_cast<int>(bitmap->Height()),
                                 &bitmap->Codec(),
                                 &bitmap->CurrentPalette()};
        return DrawImagePixels(g, surface, pixels, source, destination.corners, recolor, edge,
                               stop);
    });
}

Destination AtPoint(double x, double y) {
    Destination d;
    d.corners[0] = {x, y};
    d.physicalSize = true;
    return d;
}

Destination InRect(double x, double y, double width, double height) {
    Destination d;
    d.corners[0] = {x, y};
    d.corners[1] = {x + width, y};
    d.corners[2] = {x, y + height};
    return d;
}

// Three points, as GDI+ takes them; InvalidParameter for any other count.
template <class Record>
Status ThreePoints(const Record* points, INT count, Destination& d) {
    if (!points || count != 3)
        return InvalidParameter;
    for (int i = 0; i < 3; ++i)
        d.corners[i] = ToPointD(points[i]);
    return Ok;
}

// Draws at the parallelogram of three points, once they are read.
template <class Record>
GpStatus DrawAtThreePoints(GpGraphics* graphics, GpImage* image, const Record* points, INT count,
                           const std::optional<SourceArea>& area,
                           const GpImageAttributes* imageAttributes, DrawImageAbort callback,
                           void* callbackData) {
    Destination d;
    if (const Status read = ThreePoints(points, count, d); read != Ok)
        return IsStarted() ? read : GdiplusNotInitialized;
    return DrawImage(graphics, image, d, area, imageAttributes, callback, callbackData);
}

}  // namespace

namespace Gdiplus::DllExports {

GpStatus GdipDrawImage(GpGraphics* graphics, GpImage* image, REAL x, REAL y) {
    return DrawImage(graphics, image, AtPoint(x, y), std::nullopt, nullptr, nullptr, nullptr);
}

GpStatus GdipDrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y) {
    return DrawImage(graphics, image, AtPoint(x, y), std::nullopt, nullptr, nullptr, nullptr);
}

GpStatus GdipDrawImageRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width,
                           REAL height) {
    return DrawImage(graphics, image, InRect(x, y, width, height), std::nullopt, nullptr, nullptr,
                     nullptr);
}

GpStatus GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width,
                            INT height) {
    return DrawImage(graphics, image, InRect(x, y, width, height), std::nullopt, nullptr, nullptr,
                     nullptr);
}

GpStatus GdipDrawImagePoints(GpGraphics* graphics, GpImage* image, const GpPointF* dstpoints,
                             INT count) {
    return DrawAtThreePoints(graphics, image, dstpoints, count, std::nullopt, nullptr, nullptr,
                             nullptr);
}

GpStatus GdipDrawImagePointsI(GpGraphics* graphics, GpImage* image, const GpPoint* dstpoints,
                              INT count) {
    return DrawAtThreePoints(graphics, image, dstpoints, count, std::nullopt, nullptr, nullptr,
                             nullptr);
}

GpStatus GdipDrawImagePointRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL srcx,
                                REAL srcy, REAL srcwidth, REAL srcheight, GpUnit srcUnit) {
    return DrawImage(graphics, image, AtPoint(x, y),
                     Source(srcx, srcy, srcwidth, srcheight, srcUnit), nullptr, nullptr, nullptr);
}

GpStatus GdipDrawImagePointRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT srcx,
                                 INT srcy, INT srcwidth, INT srcheight, GpUnit srcUnit) {
    return DrawImage(graphics, image, AtPoint(x, y),
                     Source(srcx, srcy, srcwidth, srcheight, srcUnit), nullptr, nullptr, nullptr);
}

GpStatus GdipDrawImageRectRect(GpGraphics* graphics, GpImage* image, REAL dstx, REAL dsty,
                               REAL dstwidth, REAL dstheight, REAL srcx, REAL srcy, REAL srcwidth,
                               REAL srcheight, GpUnit srcUnit,
                               const GpImageAttributes* imageAttributes, DrawImageAbort callback,
                               void* callbackData) {
    return DrawImage(graphics, image, InRect(dstx, dsty, dstwidth, dstheight),
                     Source(srcx, srcy, srcwidth, srcheight, srcUnit), imageAttributes, callback,
                     callbackData);
}

GpStatus GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT dstx, INT dsty,
                                INT dstwidth, INT dstheight, INT srcx, INT srcy, INT srcwidth,
                                INT srcheight, GpUnit srcUnit,
                                const GpImageAttributes* imageAttributes, DrawImageAbort callback,
                                void* callbackData) {
    return DrawImage(
        graphics, image,
        InRect(dstx, dsty, static_cast<double>(dstwidth), static_cast<double>(dstheight)),
        Source(srcx, srcy, srcwidth, srcheight, srcUnit), imageAttributes, callback, callbackData);
}

GpStatus GdipDrawImagePointsRect(GpGraphics* graphics, GpImage* image, const GpPointF* points,
                                 INT count, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight,
                                 GpUnit srcUnit, const GpImageAttributes* imageAttributes,
                                 DrawImageAbort callback, void* callbackData) {
    return DrawAtThreePoints(graphics, image, points, count,
                             Source(srcx, srcy, srcwidth, srcheight, srcUnit), imageAttributes,
                             callback, callbackData);
}

GpStatus GdipDrawImagePointsRectI(GpGraphics* graphics, GpImage* image, const GpPoint* points,
                                  INT count, INT srcx, INT srcy, INT srcwidth, INT srcheight,
                                  GpUnit srcUnit, const GpImageAttributes* imageAttributes,
                                  DrawImageAbort callback, void* callbackData) {
    return DrawAtThreePoints(graphics, image, points, count,
                             Source(srcx, srcy, srcwidth, srcheight, srcUnit), imageAttributes,
                             callback, callbackData);
}

}  // namespace Gdiplus::DllExports
