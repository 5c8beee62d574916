// The one table of GDI+ objects, and the frames that every flat function starts in.
//
// A flat function on an existing object is written as
//
//     GpStatus GdipSetSolidFillColor(GpSolidFill* brush, ARGB color) {
//         return WithObject<SolidFill>(brush, [&](SolidFill& fill) { ...; return Ok; });
//     }
//
// and one that makes an object as
//
//     GpStatus GdipCreateSolidFill(ARGB color, GpSolidFill** brush) {
//         return CreateObject(brush, [&]() -> Made { return std::make_unique<SolidFill>(color); });
//     }
//
// The frames check the session, look the handle up by kind, hold the object for the call (a
// second thread on the same object meanwhile gets ObjectBusy) and turn any exception into a
// Status, so none crosses the C interface. Other objects that a call reads (the font of a
// DrawString, the brush of a fill) are held with Borrow<T> for as long as the call needs them.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>

#include "platform/gdiplus/gdiplus.h"
#include "platform/win32/handle_table_p.h"

namespace charart::gdiplus {

// The kind of object a handle names, kept in the table beside the object so that a look-up
// checks it without touching the object. Families of kinds are contiguous ranges.
enum class Kind : uint16_t {
    None = 0,
    SolidFill,
    HatchFill,
    TextureFill,
    PathGradient,
    LinearGradient,
    Bitmap,
    Metafile,
    Graphics,
    Pen,
    Font,
    FontFamily,
    InstalledFontCollection,
    PrivateFontCollection,
    StringFormat,
    Region,
    Matrix,
    Path,
    PathIterator,
    ImageAttributes,
    CachedBitmap,
    CustomLineCap,
    AdjustableArrowCap,
    Effect,
};

// The base of every object that a GDI+ handle names. A concrete kind declares
//     static constexpr Kind kKind = Kind::...;
// and returns it from GetKind; an abstract family (Brush, Image, FontCollection, CustomLineCap)
// declares static constexpr bool Accepts(Kind) instead.
class Object {
public:
    virtual ~Object() = default;
    virtual Kind GetKind() const = 0;
};

template <class T>
constexpr bool IsOfKind(Kind kind) {
    if constexpr (requires { T::kKind; })
        return kind == T::kKind;
    else
        return T::Accepts(kind);
}

using ObjectTable = platform::HandleTable<Object>;
ObjectTable& Objects();

// True between the first GdiplusStartup and the last GdiplusShutdown.
inline bool IsStarted() {
    return Objects().IsOpen();
}

using platform::Access;
using platform::HandleNumber;
using platform::ToOpaque;

// An object of kind T held for the length of a call.
template <class T>
class Lease {
public:
    // A lease of nothing, as of a handle that names no object.
    Lease() = default;
    explicit Lease(ObjectTable::Lease lease) : lease_(std::move(lease)) {}

    explicit operator bool() const { return static_cast<bool>(lease_); }
    // InvalidParameter for a handle that names no object of kind T, ObjectBusy for one in use.
    Gdiplus::Status Status() const {
        if (lease_)
            return Gdiplus::Ok;
        return lease_.Error() == platform::LeaseError::Busy ? Gdiplus::ObjectBusy
                                                            : Gdiplus::InvalidParameter;
    }
    T& operator*() const { return *static_cast<T*>(lease_.Get()); }
    T* operator->() const { return static_cast<T*>(lease_.Get()); }
    T* Get() const { return static_cast<T*>(lease_.Get()); }

    // Takes the object out of the table for the caller to destroy; the lease must be exclusive
    // and is spent.
    std::unique_ptr<Object> Remove() { return Objects().Remove(lease_); }

private:
    ObjectTable::Lease lease_;
};

template <class T>
Lease<T> Acquire(const void* opaque, Access access) {
    return Lease<T>(Objects().Acquire(HandleNumber(opaque), access, [](uint16_t kind) {
        return IsOfKind<T>(static_cast<Kind>(kind));
    }));
}

// Holds another object that a call reads, shared with other readers.
template <class T>
Lease<T> Borrow(const void* opaque) {
    return Acquire<T>(opaque, Access::Shared);
}

// An enumeration argument, read as the number the caller passed: the C interface lets a caller
// pass any number there, and reading one that is no value of the enumeration as the enumeration
// is undefined. The value when it lies in [first, last]; nothing otherwise.
template <class Enum>
std::optional<Enum> EnumArgument(const Enum& argument, Enum first, Enum last) {
    static_assert(std::is_enum_v<Enum> && sizeof(Enum) == sizeof(int32_t));
    int32_t number;
    std::memcpy(&number, &argument, sizeof number);
    if (number < static_cast<int32_t>(first) || number > static_cast<int32_t>(last))
        return std::nullopt;
    return static_cast<Enum>(number);
}

// Runs body; an exception becomes OutOfMemory (allocation) or GenericError (anything else).
template <class Body>
Gdiplus::Status Guarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return Gdiplus::OutOfMemory;
    } catch (...) {
        return Gdiplus::GenericError;
    }
}

// The frame of every call on an existing object: GdiplusNotInitialized outside a session,
// InvalidParameter when the handle names no object of kind T, ObjectBusy while another call
// holds it, else what call(object) answers. The object is held alone for the call.
template <class T, class Call>
Gdiplus::Status WithObject(const void* opaque, Call&& call) noexcept {
    if (!IsStarted())
        return Gdiplus::GdiplusNotInitialized;
    return Guarded([&]() -> Gdiplus::Status {
        Lease<T> object = Acquire<T>(opaque, Access::Exclusive);
        if (!object)
            return object.Status();
        return call(*object);
    });
}

// Puts a new object in the table and writes its handle to *out (null when it fails).
// GdiplusNotInitialized when the last session has ended meanwhile, OutOfMemory when no handle
// is left.
template <class Opaque, class T>
Gdiplus::Status Register(std::unique_ptr<T> object, Opaque** out) {
    static_assert(std::is_base_of_v<Object, T>);
    *out = nullptr;
    std::unique_ptr<Object> owned = std::move(object);
    const auto kind = static_cast<uint16_t>(owned->GetKind());
    const auto inserted = Objects().Insert(owned, kind);
    switch (inserted.error) {
        case platform::InsertError::None:
            *out = ToOpaque<Opaque>(inserted.handle);
            return Gdiplus::Ok;
        case platform::InsertError::Closed:
            return Gdiplus::GdiplusNotInitialized;
        case platform::InsertError::Full:
            break;
    }
    return Gdiplus::OutOfMemory;
}

// What a creator makes: a new object, or the Status that says why there is none.
struct Made {
    Made(Gdiplus::Status failure) : status(failure) {}
    template <class T>
    Made(std::unique_ptr<T> made) : status(Gdiplus::Ok), object(std::move(made)) {}

    Gdiplus::Status status;
    std::unique_ptr<Object> object;
};

// The frame of every call that makes an object: GdiplusNotInitialized outside a session,
// InvalidParameter for a null out, else *out is null until make() has made the object and it has
// a handle.
template <class Opaque, class Make>
Gdiplus::Status CreateObject(Opaque** out, Make&& make) noexcept {
    if (!IsStarted())
        return Gdiplus::GdiplusNotInitialized;
    if (!out)
        return Gdiplus::InvalidParameter;
    *out = nullptr;
    return Guarded([&]() -> Gdiplus::Status {
        Made made = make();
        if (made.status != Gdiplus::Ok)
            return made.status;
        if (!made.object)
            return Gdiplus::OutOfMemory;
        return Register(std::move(made.object), out);
    });
}

// Deletes the object of kind T that the opaque pointer names. InvalidParameter when there is
// none, ObjectBusy while another call holds it.
template <class T>
Gdiplus::Status Delete(const void* opaque) noexcept {
    if (!IsStarted())
        return Gdiplus::GdiplusNotInitialized;
    return Guarded([&]() -> Gdiplus::Status {
        Lease<T> object = Acquire<T>(opaque, Access::Exclusive);
        if (!object)
            return object.Status();
        // Destroyed here, outside the table's lock.
        const std::unique_ptr<Object> removed = object.Remove();
        return Gdiplus::Ok;
    });
}

}  // namespace charart::gdiplus
