// Graphics: the kind that GpGraphics handles name, a drawing surface over a bitmap.
//
// A graphics keeps its bitmap's handle, never its address. Each drawing call takes the bitmap
// from the table for that call alone (exclusively, as its pixels are written), so a bitmap
// disposed while a graphics on it lives makes the next drawing call answer InvalidParameter
// instead of writing through a dangling pointer, and a bitmap in use by another thread makes it
// answer ObjectBusy.
#pragma once

#include "platform/gdiplus/objects_p.h"

namespace charart::gdiplus {

class Bitmap;

class Graphics final : public Object {
public:
    static constexpr Kind kKind = Kind::Graphics;
    // GDI+ draws on a bitmap at the screen's resolution unless the bitmap says otherwise.
    static constexpr double kDefaultDpi = 96.0;

    explicit Graphics(const Gdiplus::GpImage* target) : target_(target) {}
    Kind GetKind() const override { return kKind; }

    // The bitmap, held for one drawing call.
    Lease<Bitmap> TakeTarget() const;

    Gdiplus::TextRenderingHint TextHint() const { return textHint_; }
    void SetTextHint(Gdiplus::TextRenderingHint hint) { textHint_ = hint; }
    double DpiX() const { return kDefaultDpi; }
    double DpiY() const { return kDefaultDpi; }

private:
    const Gdiplus::GpImage* const target_;
    Gdiplus::TextRenderingHint textHint_ = Gdiplus::TextRenderingHintSystemDefault;
};

}  // namespace charart::gdiplus
