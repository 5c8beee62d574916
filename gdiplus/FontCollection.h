// A GDI+ font collection, as far as a font family names one to search. The layer makes and
// deletes no collection: an object holds whatever handle it was given, and a blank one (handle
// 0) stands for the installed fonts.
#pragma once

#include <cstdint>

#include "gdiplus/GdipObject.h"

namespace charart {

class FontCollection : public GdipObject {
public:
    FontCollection() = default;
    // Releases nothing: no collection is owned by its wrapper.
    ~FontCollection() override = default;

    uint32_t NativeCollection() const { return nativeCollection; }

protected:
    void SetNativeHandle(uint32_t h) final {
        nativeCollection = h;
        SetNativeCollection(h);
    }
    // The second stage of storing a handle; a collection keeps no second copy.
    virtual void SetNativeCollection(uint32_t) {}

private:
    uint32_t nativeCollection = 0;
};

}  // namespace charart
