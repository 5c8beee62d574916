// Images: the family of kinds that GpImage handles name.
#pragma once

#include "platform/gdiplus/gdiplus_imaging.h"
#include "platform/gdiplus/objects_p.h"

namespace charart::gdiplus {

class Image : public Object {
public:
    static constexpr bool Accepts(Kind kind) {
        return kind == Kind::Bitmap || kind == Kind::Metafile;
    }

    virtual Gdiplus::ImageType Type() const = 0;
    virtual UINT Width() const = 0;
    virtual UINT Height() const = 0;
    virtual Gdiplus::PixelFormat Format() const = 0;
    // The file format the image was decoded from; ImageFormatMemoryBMP for one made in memory.
    virtual GUID RawFormat() const = 0;
};

}  // namespace charart::gdiplus
