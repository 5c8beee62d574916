// Image-level flat functions beyond the pixels: resolution, flags, palettes, thumbnails,
// frames, rotation and property items.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gdiplus/bitmap_p.h"
#include "platform/gdiplus/gdiplus_flat_bitmap.h"
#include "platform/gdiplus/gdiplus_flat_image.h"

using namespace Gdiplus;
using namespace charart::gdiplus;

namespace {

constexpr UINT kMaxPaletteEntries = 256;
constexpr UINT kDefaultThumbnailSize = 120;

// The image as a bitmap, for the calls that only bitmaps answer.
template <class Call>
Status WithBitmap(GpImage* image, Call&& call) {
    return WithObject<Image>(image, [&](Image& found) -> Status {
        auto* bitmap = dynamic_cast<Bitmap*>(&found);
        if (!bitmap)
            return NotImplemented;
        return call(*bitmap);
    });
}

INT PaletteBytes(const Palette& palette) {
    return static_cast<INT>(offsetof(ColorPalette, Entries) + 4 * palette.entries.size());
}

// Area-average scaling of the whole bitmap: each thumbnail pixel is the mean of the bitmap area
// it covers, partly covered pixels weighed by how much of them it covers. Colours are averaged
// premultiplied, so that transparent pixels lend no colour.
struct AxisSpan {
    int first;
    std::vector<double> weights;
};

std::vector<AxisSpan> Spans(UINT from, UINT to) {
    std::vector<AxisSpan> spans(to);
    const double scale = static_cast<double>(from) / to;
    for (UINT i = 0; i < to; ++i) {
        const double start = i * scale, end = (i + 1) * scale;
        const int first = static_cast<int>(std::floor(start));
        const int last = std::min(static_cast<int>(std::ceil(end)), static_cast<int>(from));
        AxisSpan& span = spans[i];
        span.first = first;
        for (int s = first; s < last; ++s) {
            const double covered = std::min<double>(end, s + 1) - std::max<double>(start, s);
            span.weights.push_back(covered / scale);
        }
    }
    return spans;
}

Status MakeThumbnail(const Bitmap& source, UINT width, UINT height, GetThumbnailImageAbort abort,
                     void* abortData, std::unique_ptr<Bitmap>& out) {
    std::unique_ptr<Bitmap> thumb;
    if (const Status status = Bitmap::Create(static_cast<INT>(width), static_cast<INT>(height),
                                             PixelFormat32bppARGB, thumb);
        status != Ok)
        return status;
    const UINT sw = source.Width(), sh = source.Height();
    const std::vector<AxisSpan> columns = Spans(sw, width), rows = Spans(sh, height);
    // The source rows as premultiplied channels, read as each thumbnail row needs them.
    std::vector<uint32_t> argb(sw);
    std::vector<double> sums(static_cast<size_t>(width) * 4);
    std::vector<uint32_t> result(width);
    for (UINT ty = 0; ty < height; ++ty) {
        if (abort && abort(abortData))
            return Aborted;
        std::fill(sums.begin(), sums.end(), 0.0);
        const AxisSpan& row = rows[ty];
        for (size_t r = 0; r < row.weights.size(); ++r) {
            const UINT sy = static_cast<UINT>(row.first) + static_cast<UINT>(r);
            source.Codec().toArgb(source.Row(sy), 0, static_cast<int>(sw), argb.data(),
                                  &source.CurrentPalette());
            for (UINT tx = 0; tx < width; ++tx) {
                const AxisSpan& column = columns[tx];
                double* sum = &sums[4 * static_cast<size_t>(tx)];
                for (size_t c = 0; c < column.weights.size(); ++c) {
                    const uint32_t p = argb[static_cast<size_t>(column.first) + c];
                    const double w = row.weights[r] * column.weights[c];
                    const double a = (p >> 24) / 255.0;
                    sum[0] += w * (p >> 24);
                    sum[1] += w * a * ((p >> 16) & 0xFF);
                    sum[2] += w * a * ((p >> 8) & 0xFF);
                    sum[3] += w * a * (p & 0xFF);
                }
            }
        }
        for (UINT tx = 0; tx < width; ++tx) {
            const double* sum = &sums[4 * static_cast<size_t>(tx)];
            const double alpha = sum[0];
            uint32_t pixel = 0;
            if (alpha > 0.0) {
                auto channel = [&](double premultiplied) {
                    const double v = premultiplied * 255.0 / alpha;
                    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 255.0)));
                };
                const auto a = static_cast<uint32_t>(std::lround(std::clamp(alpha, 0.0, 255.0)));
                pixel = a << 24 | channel(sum[1]) << 16 | channel(sum[2]) << 8 | channel(sum[3]);
            }
            result[tx] = pixel;
        }
        thumb->Codec().fromArgb(result.data(), static_cast<int>(width), thumb->Row(ty), 0, nullptr);
    }
    thumb->SetResolution(source.DpiX(), source.DpiY());
    out = std::move(thumb);
    return Ok;
}

// Writes the item's record into *record and its value at *value, advancing it.
void WriteItem(const Property& item, PropertyItem* record, BYTE** value) {
    record->id = item.id;
    record->length = static_cast<ULONG>(item.value.size());
    record->type = item.type;
    record->value = item.value.empty() ? nullptr : *value;
    if (!item.value.empty())
        std::memcpy(*value, item.value.data(), item.value.size());
    *value += item.value.size();
}

}  // namespace

namespace Gdiplus::DllExports {

GpStatus GdipCloneImage(GpImage* image, GpImage** cloneImage) {
    return WithBitmap(image, [&](Bitmap& bitmap) -> Status {
        if (!cloneImage)
            return InvalidParameter;
        *cloneImage = nullptr;
        if (bitmap.IsLocked())
            return WrongState;
        std::unique_ptr<Bitmap> clone;
        if (const Status status = bitmap.Clone(clone); status != Ok)
            return status;
        return Register(std::move(clone), cloneImage);
    });
}

GpStatus GdipGetImageDimension(GpImage* image, REAL* width, REAL* height) {
    return WithObject<Image>(image, [&](Image& found) {
        if (!width || !height)
            return InvalidParameter;
        *width = static_cast<REAL>(found.Width());
        *height = static_cast<REAL>(found.Height());
        return Ok;
    });
}

GpStatus GdipGetImageBounds(GpImage* image, GpRectF* srcRect, GpUnit* srcUnit) {
    return WithObject<Image>(image, [&](Image& found) {
        if (!srcRect || !srcUnit)
            return InvalidParameter;
        *srcRect = RectF{0, 0, static_cast<REAL>(found.Width()), static_cast<REAL>(found.Height())};
        *srcUnit = UnitPixel;
        return Ok;
    });
}

GpStatus GdipGetImageHorizontalResolution(GpImage* image, REAL* resolution) {
    return WithObject<Image>(image, [&](Image& found) {
        if (!resolution)
            return InvalidParameter;
        *resolution = found.DpiX();
        return Ok;
    });
}

GpStatus GdipGetImageVerticalResolution(GpImage* image, REAL* resolution) {
    return WithObject<Image>(image, [&](Image& found) {
        if (!resolution)
            return InvalidParameter;
        *resolution = found.DpiY();
        return Ok;
    });
}

GpStatus GdipGetImageFlags(GpImage* image, UINT* flags) {
    return WithObject<Image>(image, [&](Image& found) {
        if (!flags)
            return InvalidParameter;
        *flags = found.Flags();
        return Ok;
    });
}

GpStatus GdipBitmapSetResolution(GpBitmap* bitmap, REAL xdpi, REAL ydpi) {
    return WithObject<Bitmap>(bitmap, [&](Bitmap& found) {
        if (!(xdpi > 0 && ydpi > 0 && std::isfinite(xdpi) && std::isfinite(ydpi)))
            return InvalidParameter;
        found.SetResolution(xdpi, ydpi);
        return Ok;
    });
}

GpStatus GdipGetImagePaletteSize(GpImage* image, INT* size) {
    return WithBitmap(image, [&](Bitmap& bitmap) {
        if (!size)
            return InvalidParameter;
        *size = PaletteBytes(bitmap.CurrentPalette());
        return Ok;
    });
}

GpStatus GdipGetImagePalette(GpImage* image, ColorPalette* palette, INT size) {
    return WithBitmap(image, [&](Bitmap& bitmap) {
        const Palette& colours = bitmap.CurrentPalette();
        if (!palette || size < PaletteBytes(colours))
            return InvalidParameter;
        palette->Flags = colours.flags;
        palette->Count = static_cast<UINT>(colours.entries.size());
        if (!colours.entries.empty())
            std::memcpy(reinterpret_cast<BYTE*>(palette) + offsetof(ColorPalette, Entries),
                        colours.entries.data(), 4 * colours.entries.size());
        return Ok;
    });
}

GpStatus GdipSetImagePalette(GpImage* image, const ColorPalette* palette) {
    return WithBitmap(image, [&](Bitmap& bitmap) {
        if (!palette || palette->Count == 0 || palette->Count > kMaxPaletteEntries)
            return InvalidParameter;
        if (bitmap.IsLocked())
            return WrongState;
        Palette colours;
        colours.flags = palette->Flags;
        colours.entries.resize(palette->Count);
        std::memcpy(colours.entries.data(),
                    reinterpret_cast<const BYTE*>(palette) + offsetof(ColorPalette, Entries),
                    4 * colours.entries.size());
        bitmap.SetPalette(std::move(colours));
        return Ok;
    });
}

GpStatus GdipGetImageThumbnail(GpImage* image, UINT thumbWidth, UINT thumbHeight,
                               GpImage** thumbImage, GetThumbnailImageAbort callback,
                               void* callbackData) {
    return WithBitmap(image, [&](Bitmap& bitmap) -> Status {
        if (!thumbImage)
            return InvalidParameter;
        *thumbImage = nullptr;
        const UINT width = thumbWidth ? thumbWidth : kDefaultThumbnailSize;
        const UINT height = thumbHeight ? thumbHeight : kDefaultThumbnailSize;
        if (width > INT32_MAX || height > INT32_MAX)
            return InvalidParameter;
        if (bitmap.IsLocked())
            return WrongState;
        std::unique_ptr<Bitmap> thumb;
        if (const Status status =
                MakeThumbnail(bitmap, width, height, callback, callbackData, thumb);
            status != Ok)
            return status;
        return Register(std::move(thumb), thumbImage);
    });
}

GpStatus GdipImageGetFrameDimensionsCount(GpImage* image, UINT* count) {
    return WithBitmap(image, [&](Bitmap&) {
        if (!count)
            return InvalidParameter;
        *count = 1;
        return Ok;
    });
}

GpStatus GdipImageGetFrameDimensionsList(GpImage* image, GUID* dimensionIDs, UINT count) {
    return WithBitmap(image, [&](Bitmap& bitmap) {
        if (!dimensionIDs || count != 1)
            return InvalidParameter;
        dimensionIDs[0] = bitmap.FrameDimension();
        return Ok;
    });
}

GpStatus GdipImageGetFrameCount(GpImage* image, const GUID* dimensionID, UINT* count) {
    return WithBitmap(image, [&](Bitmap& bitmap) {
        if (!dimensionID || !count || *dimensionID != bitmap.FrameDimension())
            return InvalidParameter;
        *count = bitmap.FrameCount();
        return Ok;
    });
}

GpStatus GdipImageSelectActiveFrame(GpImage* image, const GUID* dimensionID, UINT frameIndex) {
    return WithBitmap(image, [&](Bitmap& bitmap) {
        if (!dimensionID || *dimensionID != bitmap.FrameDimension())
            return InvalidParameter;
        if (bitmap.IsLocked())
            return WrongState;
        return bitmap.SelectFrame(frameIndex);
    });
}

GpStatus GdipImageRotateFlip(GpImage* image, RotateFlipType rfType) {
    return WithBitmap(image, [&](Bitmap& bitmap) {
        if (bitmap.IsLocked())
            return WrongState;
        const auto type = EnumArgument(rfType, RotateNoneFlipNone, Rotate270FlipX);
        if (!type)
            return InvalidParameter;
        return bitmap.RotateFlip(*type);
    });
}

GpStatus GdipGetPropertyCount(GpImage* image, UINT* numOfProperty) {
    return WithObject<Image>(image, [&](Image& found) {
        if (!numOfProperty)
            return InvalidParameter;
        *numOfProperty = static_cast<UINT>(found.Properties().Items().size());
        return Ok;
    });
}

GpStatus GdipGetPropertyIdList(GpImage* image, UINT numOfProperty, PROPID* list) {
    return WithObject<Image>(image, [&](Image& found) {
        const auto& items = found.Properties().Items();
        if (numOfProperty != items.size() || (!list && numOfProperty > 0))
            return InvalidParameter;
        for (size_t i = 0; i < items.size(); ++i)
            list[i] = items[i].id;
        return Ok;
    });
}

GpStatus GdipGetPropertyItemSize(GpImage* image, PROPID propId, UINT* size) {
    return WithObject<Image>(image, [&](Image& found) {
        if (!size)
            return InvalidParameter;
        const Property* item = found.Properties().Find(propId);
        if (!item)
            return PropertyNotFound;
        *size = static_cast<UINT>(sizeof(PropertyItem) + item->value.size());
        return Ok;
    });
}

GpStatus GdipGetPropertyItem(GpImage* image, PROPID propId, UINT propSize, PropertyItem* buffer) {
    return WithObject<Image>(image, [&](Image& found) {
        if (!buffer)
            return InvalidParameter;
        const Property* item = found.Properties().Find(propId);
        if (!item)
            return PropertyNotFound;
        if (propSize < sizeof(PropertyItem) + item->value.size())
            return InvalidParameter;
        BYTE* value = reinterpret_cast<BYTE*>(buffer + 1);
        WriteItem(*item, buffer, &value);
        return Ok;
    });
}

GpStatus GdipGetPropertySize(GpImage* image, UINT* totalBufferSize, UINT* numProperties) {
    return WithObject<Image>(image, [&](Image& found) {
        if (!totalBufferSize || !numProperties)
            return InvalidParameter;
        *totalBufferSize = static_cast<UINT>(found.Properties().TotalSize());
        *numProperties = static_cast<UINT>(found.Properties().Items().size());
        return Ok;
    });
}

GpStatus GdipGetAllPropertyItems(GpImage* image, UINT totalBufferSize, UINT numProperties,
                                 PropertyItem* allItems) {
    return WithObject<Image>(image, [&](Image& found) {
        const PropertyStore& store = found.Properties();
        const auto& items = store.Items();
        if (numProperties != items.size() || totalBufferSize < store.TotalSize() ||
            (!allItems && numProperties > 0))
            return InvalidParameter;
        BYTE* value = reinterpret_cast<BYTE*>(allItems + items.size());
        for (size_t i = 0; i < items.size(); ++i)
            WriteItem(items[i], allItems + i, &value);
        return Ok;
    });
}

GpStatus GdipRemovePropertyItem(GpImage* image, PROPID propId) {
    return WithObject<Image>(image, [&](Image& found) {
        return found.Properties().Remove(propId) ? Ok : PropertyNotFound;
    });
}

GpStatus GdipSetPropertyItem(GpImage* image, const PropertyItem* item) {
    return WithObject<Image>(image, [&](Image& found) {
        if (!item || (item->length > 0 && !item->value))
            return InvalidParameter;
        Property property;
        property.id = item->id;
        property.type = item->type;
        const auto* bytes = static_cast<const BYTE*>(item->value);
        property.value.assign(bytes, bytes + item->length);
        found.Properties().Set(std::move(property));
        return Ok;
    });
}

}  // namespace Gdiplus::DllExports
