// Paint: what a brush lays on the device pixels of one drawing call. The blend reads it a row at a
// time, so a brush whose colour changes from pixel to pixel (a gradient, a texture, a hatch)
// plugs in by answering Colors; a brush of one colour also answers Uniform, and the blend then
// reads nothing per pixel. A paint that can tell where its colours are opaque before working them
// out answers OpaqueRun, and the blend then has Colors write those straight into the pixels of the
// formats that keep an opaque colour as its own word.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/gdiplus/gdiplus_types.h"
#include "platform/gdiplus/matrix_p.h"

namespace charart::gdiplus {

// Where a paint lies on the device: world coordinates reach device pixels through worldToDevice,
// and patterns that repeat from a point of the device (hatches) start at origin.
// Pixels [first, end) of a row, counted from the row's first pixel.
struct PixelRun {
    int first = 0;
    int end = 0;
};

struct PaintSpace {
    Affine worldToDevice;
    Gdiplus::Point origin{};
};

class Paint {
public:
    virtual ~Paint() = default;
    // The unpremultiplied ARGB colours of the count device pixels from (x, y) rightwards.
    virtual void Colors(int x, int y, int count, uint32_t* argb) const = 0;
    // The colour of every pixel, when the paint has a single one.
    virtual std::optional<Gdiplus::ARGB> Uniform() const { return std::nullopt; }
    // The pixels among the count from (x, y) rightwards whose colours are sure to be opaque: one
    // run, possibly empty.
    virtual PixelRun OpaqueRun(int, int, int) const { return {}; }
};

class SolidPaint final : public Paint {
public:
    explicit SolidPaint(Gdiplus::ARGB color) : color_(color) {}

    void Colors(int, int, int count, uint32_t* argb) const override {
        std::fill_n(argb, count, color_);
    }
    std::optional<Gdiplus::ARGB> Uniform() const override { return color_; }

private:
    Gdiplus::ARGB color_;
};

}  // namespace charart::gdiplus
