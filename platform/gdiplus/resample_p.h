// Resampling: the colours an image lays on device pixels under any affine map, in each
// interpolation mode, continued past its edges as a wrap mode says.
//
// The image is a Paint, so it reaches the pixels of a surface through the one blend:
//
//     ImageSampler sampler(window, deviceToSource, graphics.Interpolation(), edge);
//     if (const Status ready = sampler.Prepare(); ready != Ok)   // prefilters when shrinking
//         return ready;
//     Blend(..., coverage of the destination, ..., sampler, ...);
//
// Source coordinates are pixel areas: pixel (i, j) of the window spans [i, i + 1) × [j, j + 1),
// and the colour of device pixel (x, y) is the one at the source point its centre
// (x + 0.5, y + 0.5) maps to. Colours are interpolated premultiplied, so transparent pixels
// lend no colour to their neighbours.
//
// Nearest neighbour takes the pixel the point lies in; bilinear the four nearest pixel centres,
// bicubic the sixteen nearest (the cubic of parameter -0.5). The high-quality modes first
// shrink the window by averaging (a box for bilinear, a cubic widened by the shrink for
// bicubic) until one device pixel spans no more than one source pixel along either axis, then
// interpolate as their plain modes do. The default and low-quality modes are bilinear, the
// high-quality mode high-quality bicubic.
//
// An upright map (no turn, no shear) is sampled one axis at a time: the taps of every device
// column and row (source pixels and their weights, the shrink of the high-quality modes folded
// in) are worked out once, source rows are filtered across once each into a few cached rows, and
// each device row mixes those down. The results agree with the general walk to within rounding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdiplus/gdiplus_enums.h"
#include "platform/gdiplus/matrix_p.h"
#include "platform/gdiplus/paint_p.h"

namespace charart::gdiplus {

// Rows of 32-bit pixels to sample.
struct SampleWindow {
    enum class Words {
        Argb,   // straight ARGB
        Pargb,  // premultiplied ARGB
        Rgb,    // the fourth byte ignored: every pixel opaque
    };
    const uint8_t* first = nullptr;
    ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;
    Words words = Words::Argb;
};

// How the window continues past its edges: the border colour everywhere outside it (clamp), or
// tiled, mirrored at every other tile along the axes the mode flips.
struct SampleEdge {
    Gdiplus::WrapMode wrap = Gdiplus::WrapModeClamp;
    Gdiplus::ARGB border = 0;
};

class ImageSampler final : public Paint {
public:
    // window must stay valid while the sampler is used.
    ImageSampler(const SampleWindow& window, const Affine& deviceToSource,
                 Gdiplus::InterpolationMode mode, const SampleEdge& edge);
    ~ImageSampler() override;

    // Prefilters the window when the mode asks for it. OutOfMemory when the copy cannot be had.
    Gdiplus::Status Prepare();

    void Colors(int x, int y, int count, uint32_t* argb) const override;
    // Upright maps only: the pixels whose taps all fall on opaque source rows and columns (or on
    // an opaque border).
    PixelRun OpaqueRun(int x, int y, int count) const override;

private:
    enum class Filter { Nearest, Bilinear, Bicubic };
    struct Upright;

    uint32_t Fetch(int i, int j) const;
    template <SampleWindow::Words kWords>
    void NearestWalk(double u, double v, double du, double dv, int count, uint32_t* out) const;
    template <SampleWindow::Words kWords>
    void BilinearWalk(double u, double v, double du, double dv, int count, uint32_t* out) const;
    void BicubicRow(double u, double v, double du, double dv, int count, uint32_t* out) const;
    template <SampleWindow::Words kWords>
    void UprightRow(int x, int y, int count, uint32_t* out) const;
    // Nearest neighbour, upright: the straight colours of source row j (or the border) for device
    // columns [x, x + count). The AND of those picked inside the window, whose alpha byte says
    // whether they are all opaque.
    template <SampleWindow::Words kWords>
    uint32_t Pick(int32_t j, int x, int count, uint32_t* out) const;
    template <SampleWindow::Words kWords>
    void FilterAcross(int j, int16_t* out) const;
    void TapsFor(int x, int y, int count) const;
    bool RowOpaque(int32_t j) const;
    bool ReachOpaque(const uint8_t* row) const;
    template <SampleWindow::Words kWords>
    void CacheRows() const;

    SampleWindow window_;
    Affine map_;
    Filter filter_ = Filter::Bilinear;
    bool prefilter_ = false;
    SampleEdge edge_;
    uint32_t border_ = 0;  // premultiplied
    std::vector<uint32_t> shrunk_;
    // A row's worth of source columns mixed between two source rows; a sampler serves one call.
    mutable std::vector<uint32_t> scratch_;
    // The axis-at-a-time state of an upright map; none for any other.
    mutable std::unique_ptr<Upright> upright_;
};

}  // namespace charart::gdiplus
