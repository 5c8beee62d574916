// A GDI+ region: an area of the plane built from rectangles and combined with set operations.
#pragma once

#include <cstdint>
#include <optional>

#include "gdiplus/GdipObject.h"

namespace charart {

class Region : public GdipObject {
public:
    Region() = default;
    ~Region() override { Delete(); }

    // Deletes the native region and empties the object. False, with no GDI+ call and
    // g_lastStatus untouched, when there is no region.
    bool Delete();
    // An infinite region. A region held before is not deleted (nor by the other creators).
    bool Create();
    bool CreateFromRect(const Gdiplus::RectF& rect);
    bool CreateFromRectI(const Gdiplus::Rect& rect);
    // Makes an independent copy in target; the target's previous region is not deleted, and a
    // failed clone leaves the target empty.
    bool Clone(Region& target) const;
    bool MakeInfinite();
    bool MakeEmpty();
    // Combine modes are CombineMode values; omitted, they intersect (1), not replace.
    bool CombineRect(const Gdiplus::RectF& rect, std::optional<int32_t> mode = std::nullopt);
    bool CombineRectI(const Gdiplus::Rect& rect, std::optional<int32_t> mode = std::nullopt);
    bool CombineRegion(const Region& region, std::optional<int32_t> mode = std::nullopt);
    bool Translate(float dx, float dy);
    bool TranslateI(int32_t dx, int32_t dy);
    // The bounding rectangle, all zero when GDI+ wrote nothing. graphics is any wrapper that
    // holds a native graphics.
    Gdiplus::RectF GetBounds(const GdipObject& graphics) const;
    Gdiplus::Rect GetBoundsI(const GdipObject& graphics) const;
    bool IsEmpty(const GdipObject& graphics) const;
    bool IsInfinite(const GdipObject& graphics) const;
    // Without a graphics, GDI+ receives null.
    bool IsVisiblePoint(const Gdiplus::PointF& point, const GdipObject* graphics = nullptr) const;
    bool IsVisiblePointI(const Gdiplus::Point& point, const GdipObject* graphics = nullptr) const;

    uint32_t NativeRegion() const { return nativeRegion; }

protected:
    void SetNativeHandle(uint32_t h) override { nativeRegion = h; }

private:
    uint32_t nativeRegion = 0;
};

}  // namespace charart
