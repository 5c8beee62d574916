#include "engine/MeasureTextBounds.h"

#include <string>

#include "platform/win32/handle_number.h"

namespace charart {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

template <class T>
T* Native(uint32_t handle) {
    return platform::ToOpaque<T>(handle);
}

}  // namespace

bool MeasureTextBounds(uint32_t graphics, const ByteBuffer& text, uint32_t font, uint32_t format,
                       int32_t first, int32_t length, const std::optional<RectF>& layout,
                       RectF* bounds, std::vector<uint32_t>* regions) {
    CharacterRange range{first, length};
    GdipSetStringFormatMeasurableCharacterRanges(Native<GpStringFormat>(format), 1, &range);

    GpRegion* region = nullptr;
    GdipCreateRegion(&region);

    // The text runs to its NUL (length -1). A copy guarantees there is one: a buffer that lacks
    // it is measured to its last whole unit instead of being read past its end.
    const std::u16string units = Utf16FromBuffer(text);
    const RectF layoutRect = layout.value_or(RectF{0, 0, 0, 0});
    const Status status = GdipMeasureCharacterRanges(Native<GpGraphics>(graphics), units.c_str(),
                                                     -1, Native<GpFont>(font), layoutRect,
                                                     Native<GpStringFormat>(format), 1, &region);

    // GDI+ writes straight into the caller's record; a failed query leaves it as it was, and
    // it is widened all the same.
    RectF scratch{0, 0, 0, 0};
    RectF& measured = bounds ? *bounds : scratch;
    GdipGetRegionBounds(region, Native<GpGraphics>(graphics), &measured);
    measured.Width = measured.Width + 2.0f;

    if (regions)
        regions->assign(1, platform::HandleNumber(region));
    else
        GdipDeleteRegion(region);
    return status == Ok;
}

}  // namespace charart
