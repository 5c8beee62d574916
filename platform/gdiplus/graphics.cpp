#include "platform/gdiplus/graphics_p.h"

#include <cstdint>

#include "platform/gdiplus/bitmap_p.h"

using namespace charart::gdiplus;

namespace charart::gdiplus {

Lease<Bitmap> Graphics::TakeTarget() const {
    return Acquire<Bitmap>(target_, Access::Exclusive);
}

}  // namespace charart::gdiplus

namespace Gdiplus::DllExports {

GpStatus GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics) {
    return CreateObject(graphics, [&]() -> Made {
        Lease<charart::gdiplus::Image> found = Borrow<charart::gdiplus::Image>(image);
        if (!found)
            return found.Status();
        if (found->GetKind() != Kind::Bitmap)
            return NotImplemented;
        // As GDI+ answers: no graphics draws into a palette.
        if (found->Format() & PixelFormatIndexed)
            return OutOfMemory;
        return std::make_unique<charart::gdiplus::Graphics>(image);
    });
}

GpStatus GdipDeleteGraphics(GpGraphics* graphics) {
    return Delete<charart::gdiplus::Graphics>(graphics);
}

GpStatus GdipSetTextRenderingHint(GpGraphics* graphics, TextRenderingHint mode) {
    return WithObject<charart::gdiplus::Graphics>(graphics, [&](charart::gdiplus::Graphics& g) {
        const auto hint =
            EnumArgument(mode, TextRenderingHintSystemDefault, TextRenderingHintClearTypeGridFit);
        if (!hint)
            return InvalidParameter;
        g.SetTextHint(*hint);
        return Ok;
    });
}

GpStatus GdipGetTextRenderingHint(GpGraphics* graphics, TextRenderingHint* mode) {
    return WithObject<charart::gdiplus::Graphics>(graphics, [&](charart::gdiplus::Graphics& g) {
        if (!mode)
            return InvalidParameter;
        *mode = g.TextHint();
        return Ok;
    });
}

GpStatus GdipGetDpiX(GpGraphics* graphics, REAL* dpi) {
    return WithObject<charart::gdiplus::Graphics>(graphics, [&](charart::gdiplus::Graphics& g) {
        if (!dpi)
            return InvalidParameter;
        *dpi = static_cast<REAL>(g.DpiX());
        return Ok;
    });
}

GpStatus GdipGetDpiY(GpGraphics* graphics, REAL* dpi) {
    return WithObject<charart::gdiplus::Graphics>(graphics, [&](charart::gdiplus::Graphics& g) {
        if (!dpi)
            return InvalidParameter;
        *dpi = static_cast<REAL>(g.DpiY());
        return Ok;
    });
}

}  // namespace Gdiplus::DllExports
