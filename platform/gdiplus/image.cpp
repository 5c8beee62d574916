// Image-level flat functions: queries, disposal, and loading and saving through the codecs.
#include "platform/gdiplus/image_p.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdiplus/bitmap_p.h"
#include "platform/gdiplus/codecs_p.h"
#include "platform/gdiplus/gdiplus_flat_bitmap.h"
#include "platform/gdiplus/gdiplus_flat_image.h"

using namespace Gdiplus;

namespace charart::gdiplus {

const Property* PropertyStore::Find(PROPID id) const {
    for (const Property& item : items_)
        if (item.id == id)
            return &item;
    return nullptr;
}

void PropertyStore::Set(Property property) {
    for (Property& item : items_) {
        if (item.id == property.id) {
            item = std::move(property);
            return;
        }
    }
    items_.push_back(std::move(property));
}

bool PropertyStore::Remove(PROPID id) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it->id == id) {
            items_.erase(it);
            return true;
        }
    }
    return false;
}

size_t PropertyStore::TotalSize() const {
    size_t size = items_.size() * sizeof(PropertyItem);
    for (const Property& item : items_)
        size += item.value.size();
    return size;
}

}  // namespace charart::gdiplus

using namespace charart::gdiplus;

namespace {

// A UTF-16 file name as the UTF-8 path Linux opens; false for an unpaired surrogate or a NUL-less
// name too long to be one.
bool ToPath(const WCHAR* name, std::string* path) {
    path->clear();
    for (size_t i = 0; name[i]; ++i) {
        if (i > 1 << 20)
            return false;
        uint32_t c = name[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            const uint32_t low = name[i + 1];
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        if (c < 0x80) {
            *path += static_cast<char>(c);
        } else if (c < 0x800) {
            *path += static_cast<char>(0xC0 | c >> 6);
            *path += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *path += static_cast<char>(0xE0 | c >> 12);
            *path += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *path += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *path += static_cast<char>(0xF0 | c >> 18);
            *path += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *path += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *path += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return true;
}

Status FromErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return FileNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return AccessDenied;
        case ENOMEM:
            return OutOfMemory;
        default:
            return Win32Error;
    }
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A stream that frees its block when released.
struct StreamReleaser {
    void operator()(IStream* stream) const { stream->Release(); }
};
using OwnedStream = std::unique_ptr<IStream, StreamReleaser>;

Status NewMemoryStream(OwnedStream* out) {
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) || !stream)
        return OutOfMemory;
    out->reset(stream);
    return Ok;
}

// The whole file in a memory stream positioned at its start.
Status ReadFileToStream(const WCHAR* filename, OwnedStream* out) {
    if (!filename)
        return InvalidParameter;
    std::string path;
    if (!ToPath(filename, &path))
        return InvalidParameter;
    // Opened without blocking, so that a FIFO without a writer is refused rather than waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return FromErrno(errno);
    File file(::fdopen(fd, "rb"));
    if (!file) {
        const int error = errno;
        ::close(fd);
        return FromErrno(error);
    }
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return FromErrno(errno);
    if (!S_ISREG(info.st_mode))
        return AccessDenied;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (static_cast<uint64_t>(info.st_size) > Bitmap::kMaxPixelBytes)
        return OutOfMemory;
    if (const Status status = NewMemoryStream(out); status != Ok)
        return status;
    std::vector<BYTE> buffer(64 * 1024);
    for (;;) {
        const size_t read = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (read > 0) {
            ULONG written = 0;
            if (FAILED((*out)->Write(buffer.data(), static_cast<ULONG>(read), &written)) ||
                written != read)
                return OutOfMemory;
        }
        if (read < buffer.size()) {
            if (std::ferror(file.get()))
                return FromErrno(errno);
            break;
        }
    }
    LARGE_INTEGER zero{};
    (*out)->Seek(zero, STREAM_SEEK_SET, nullptr);
    return Ok;
}

// Reads the first bytes of the stream to find its decoder, then puts the position back.
Status Decode(IStream* stream, std::unique_ptr<Bitmap>& out) {
    if (!stream)
        return InvalidParameter;
    LARGE_INTEGER zero{};
    ULARGE_INTEGER start{};
    if (FAILED(stream->Seek(zero, STREAM_SEEK_CUR, &start)))
        return InvalidParameter;
    std::vector<BYTE> header(LongestSignature());
    ULONG read = 0;
    if (FAILED(stream->Read(header.data(), static_cast<ULONG>(header.size()), &read)))
        return InvalidParameter;
    header.resize(read);
    LARGE_INTEGER back{};
    back.QuadPart = static_cast<LONGLONG>(start.QuadPart);
    if (FAILED(stream->Seek(back, STREAM_SEEK_SET, nullptr)))
        return InvalidParameter;
    const Codec* codec = FindDecoder(header);
    if (!codec)
        return UnknownImageFormat;
    return codec->decode(stream, out);
}

template <class Opaque>
Status LoadFromStream(IStream* stream, Opaque** out) {
    return CreateObject(out, [&]() -> Made {
        std::unique_ptr<Bitmap> bitmap;
        if (const Status status = Decode(stream, bitmap); status != Ok)
            return status;
        return bitmap;
    });
}

template <class Opaque>
Status LoadFromFile(const WCHAR* filename, Opaque** out) {
    return CreateObject(out, [&]() -> Made {
        OwnedStream stream;
        if (const Status status = ReadFileToStream(filename, &stream); status != Ok)
            return status;
        std::unique_ptr<Bitmap> bitmap;
        if (const Status status = Decode(stream.get(), bitmap); status != Ok)
            return status;
        return bitmap;
    });
}

// The bitmap behind an image that is to be encoded.
Status EncodeImage(Image& image, IStream* stream, const CLSID* clsidEncoder,
                   const EncoderParameters* encoderParams) {
    if (!stream || !clsidEncoder)
        return InvalidParameter;
    auto* bitmap = dynamic_cast<Bitmap*>(&image);
    if (!bitmap)
        return NotImplemented;
    if (bitmap->IsLocked())
        return WrongState;
    const Codec* codec = FindEncoder(*clsidEncoder);
    if (!codec)
        return UnknownImageFormat;
    return codec->encode(*bitmap, stream, encoderParams);
}

Status WriteStreamToFile(IStream* stream, const std::string& path) {
    HGLOBAL block = nullptr;
    if (FAILED(GetHGlobalFromStream(stream, &block)))
        return GenericError;
    STATSTG stat{};
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME)))
        return GenericError;
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return FromErrno(errno);
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
    const size_t size = static_cast<size_t>(stat.cbSize.QuadPart);
    const bool written = size == 0 || (bytes && std::fwrite(bytes, 1, size, file.get()) == size);
    const int writeError = errno;
    GlobalUnlock(block);
    if (!written)
        return FromErrno(writeError);
    if (std::fclose(file.release()) != 0)
        return FromErrno(errno);
    return Ok;
}

}  // namespace

namespace Gdiplus::DllExports {

GpStatus GdipGetImageType(GpImage* image, ImageType* type) {
    return WithObject<Image>(image, [&](Image& found) {
        if (!type)
            return InvalidParameter;
        *type = found.Type();
        return Ok;
    });
}

GpStatus GdipGetImageWidth(GpImage* image, UINT* width) {
    return WithObject<Image>(image, [&](Image& found) {
        if (!width)
            return InvalidParameter;
        *width = found.Width();
        return Ok;
    });
}

GpStatus GdipGetImageHeight(GpImage* image, UINT* height) {
    return WithObject<Image>(image, [&](Image& found) {
        if (!height)
            return InvalidParameter;
        *height = found.Height();
        return Ok;
    });
}

GpStatus GdipGetImagePixelFormat(GpImage* image, PixelFormat* format) {
    return WithObject<Image>(image, [&](Image& found) {
        if (!format)
            return InvalidParameter;
        *format = found.Format();
        return Ok;
    });
}

GpStatus GdipGetImageRawFormat(GpImage* image, GUID* format) {
    return WithObject<Image>(image, [&](Image& found) {
        if (!format)
            return InvalidParameter;
        *format = found.RawFormat();
        return Ok;
    });
}

GpStatus GdipDisposeImage(GpImage* image) {
    return Delete<Image>(image);
}

GpStatus GdipLoadImageFromStream(IStream* stream, GpImage** image) {
    return LoadFromStream(stream, image);
}

GpStatus GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap) {
    return LoadFromStream(stream, bitmap);
}

GpStatus GdipLoadImageFromFile(const WCHAR* filename, GpImage** image) {
    return LoadFromFile(filename, image);
}

GpStatus GdipCreateBitmapFromFile(const WCHAR* filename, GpBitmap** bitmap) {
    return LoadFromFile(filename, bitmap);
}

GpStatus GdipCreateBitmapFromStreamICM(IStream* stream, GpBitmap** bitmap) {
    return LoadFromStream(stream, bitmap);
}

GpStatus GdipCreateBitmapFromFileICM(const WCHAR* filename, GpBitmap** bitmap) {
    return LoadFromFile(filename, bitmap);
}

GpStatus GdipSaveImageToStream(GpImage* image, IStream* stream, const CLSID* clsidEncoder,
                               const EncoderParameters* encoderParams) {
    return WithObject<Image>(image, [&](Image& found) {
        return EncodeImage(found, stream, clsidEncoder, encoderParams);
    });
}

GpStatus GdipSaveImageToFile(GpImage* image, const WCHAR* filename, const CLSID* clsidEncoder,
                             const EncoderParameters* encoderParams) {
    return WithObject<Image>(image, [&](Image& found) -> Status {
        if (!filename)
            return InvalidParameter;
        std::string path;
        if (!ToPath(filename, &path))
            return InvalidParameter;
        // Encoded in memory first, so a failed encoding leaves an existing file as it was.
        OwnedStream stream;
        if (const Status status = NewMemoryStream(&stream); status != Ok)
            return status;
        if (const Status status = EncodeImage(found, stream.get(), clsidEncoder, encoderParams);
            status != Ok)
            return status;
        return WriteStreamToFile(stream.get(), path);
    });
}

}  // namespace Gdiplus::DllExports
