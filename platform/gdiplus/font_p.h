// Font families and fonts: the kinds that GpFontFamily and GpFont handles name.
#pragma once

#include <string>

#include "platform/gdiplus/font_faces_p.h"
#include "platform/gdiplus/font_source_p.h"
#include "platform/gdiplus/objects_p.h"

namespace charart::gdiplus {

class FontFamily final : public Object {
public:
    static constexpr Kind kKind = Kind::FontFamily;
    explicit FontFamily(ResolvedFamily family) : family_(std::move(family)) {}
    Kind GetKind() const override { return kKind; }

    const ResolvedFamily& Resolved() const { return family_; }

private:
    const ResolvedFamily family_;
};

class Font final : public Object {
public:
    static constexpr Kind kKind = Kind::Font;
    Font(ResolvedFamily family, StyledFace face, DesignMetrics metrics, float emSize, int style,
         Gdiplus::Unit unit)
        : family_(std::move(family)),
          face_(std::move(face)),
          metrics_(metrics),
          emSize_(emSize),
          style_(style),
          unit_(unit) {}
    Kind GetKind() const override { return kKind; }

    const ResolvedFamily& Family() const { return family_; }
    const StyledFace& Face() const { return face_; }
    const DesignMetrics& Metrics() const { return metrics_; }
    float EmSize() const { return emSize_; }
    int Style() const { return style_; }
    Gdiplus::Unit SizeUnit() const { return unit_; }

    // The em size in pixels on a surface of dpi dots per inch whose world unit is one pixel.
    double EmPixels(double dpi) const;

private:
    const ResolvedFamily family_;
    const StyledFace face_;
    const DesignMetrics metrics_;
    const float emSize_;
    const int style_;
    const Gdiplus::Unit unit_;
};

}  // namespace charart::gdiplus
