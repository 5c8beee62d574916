// A GDI+ pen: the colour, width and unit with which outlines are drawn.
#pragma once

#include <cstdint>
#include <optional>

#include "gdiplus/GdipObject.h"

namespace charart {

class Pen : public GdipObject {
public:
    Pen() = default;
    ~Pen() override { Delete(); }

    // Deletes the native pen and empties the object. False, with no GDI+ call and
    // g_lastStatus untouched, when there is no pen.
    bool Delete();
    // Creates a pen of an ARGB colour and a width in unit (UnitWorld when omitted). A pen held
    // before is not deleted.
    bool Create(uint32_t color, float width, std::optional<int32_t> unit = std::nullopt);
    // Makes an independent copy in target; the target's previous pen is not deleted, and a
    // failed clone leaves the target empty.
    bool Clone(Pen& target) const;
    float GetWidth() const;
    bool SetWidth(float width);
    int32_t GetUnit() const;
    // The unit arrives as a float and is truncated toward zero: 2.9 is UnitPixel (2).
    bool SetUnit(float unit);
    uint32_t GetColor() const;
    bool SetColor(uint32_t color);

    uint32_t NativePen() const { return nativePen; }

protected:
    void SetNativeHandle(uint32_t h) override { nativePen = h; }

private:
    uint32_t nativePen = 0;
};

}  // namespace charart
