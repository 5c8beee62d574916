// Pens: the width, unit and colour with which outlines are drawn.
#pragma once

#include <memory>

#include "platform/gdiplus/objects_p.h"

namespace charart::gdiplus {

class Pen final : public Object {
public:
    static constexpr Kind kKind = Kind::Pen;

    Pen(Gdiplus::ARGB color, Gdiplus::REAL width, Gdiplus::Unit unit)
        : color_(color), width_(width), unit_(unit) {}

    Kind GetKind() const override { return kKind; }
    std::unique_ptr<Pen> Clone() const { return std::make_unique<Pen>(*this); }

    Gdiplus::ARGB Color() const { return color_; }
    void SetColor(Gdiplus::ARGB color) { color_ = color; }
    // In the pen's unit; a world-unit pen scales with the graphics' transform.
    Gdiplus::REAL Width() const { return width_; }
    void SetWidth(Gdiplus::REAL width) { width_ = width; }
    Gdiplus::Unit Unit() const { return unit_; }
    void SetUnit(Gdiplus::Unit unit) { unit_ = unit; }

    // The units a pen may be measured in: every published one but UnitDisplay, which has no
    // fixed size apart from a device.
    static constexpr bool IsPenUnit(Gdiplus::Unit unit) {
        return unit >= Gdiplus::UnitWorld && unit <= Gdiplus::UnitMillimeter &&
               unit != Gdiplus::UnitDisplay;
    }

private:
    Gdiplus::ARGB color_;
    Gdiplus::REAL width_;
    Gdiplus::Unit unit_;
};

}  // namespace charart::gdiplus
