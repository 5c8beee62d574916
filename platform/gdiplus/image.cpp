// Image-level flat functions: queries, disposal, and loading and saving through the codecs.
#include "platform/gdiplus/image_p.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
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

// The bitmap behind an image that is to be encoded, and its encoder.
Status EncodableBitmap(Image& image, const CLSID* clsidEncoder, Bitmap** bitmap,
                       const Codec** codec) {
    if (!clsidEncoder)
        return InvalidParameter;
    *bitmap = dynamic_cast<Bitmap*>(&image);
    if (!*bitmap)
        return NotImplemented;
    if ((*bitmap)->IsLocked())
        return WrongState;
    *codec = FindEncoder(*clsidEncoder);
    return *codec ? Ok : UnknownImageFormat;
}

Status EncodeImage(Image& image, IStream* stream, const CLSID* clsidEncoder,
                   const EncoderParameters* encoderParams) {
    if (!stream)
        return InvalidParameter;
    Bitmap* bitmap = nullptr;
    const Codec* codec = nullptr;
    if (const Status status = EncodableBitmap(image, clsidEncoder, &bitmap, &codec); status != Ok)
        return status;
    return codec->encode(*bitmap, stream, encoderParams);
}

// The value of the EncoderSaveFlag parameter; false when there is none.
bool SaveFlag(const EncoderParameters* parameters, ULONG* value) {
    if (!parameters)
        return false;
    const EncoderParameter* list = parameters->Parameter;
    for (UINT i = 0; i < parameters->Count; ++i)
        if (list[i].Guid == EncoderSaveFlag && list[i].NumberOfValues >= 1 && list[i].Value &&
            list[i].Type == EncoderParameterValueTypeLong) {
            std::memcpy(value, list[i].Value, sizeof(ULONG));
            return true;
        }
    return false;
}

// A copy of an EncoderParameters record with values of its own.
class OwnedParameters {
public:
    Status CopyFrom(const EncoderParameters* parameters) {
        if (!parameters)
            return Ok;
        const UINT count = parameters->Count;
        if (count > 1024)
            return InvalidParameter;
        records_.assign(
            (offsetof(EncoderParameters, Parameter) + size_t{count} * sizeof(EncoderParameter) +
             7) / 8 +
                1,
            0);
        auto* copy = reinterpret_cast<EncoderParameters*>(records_.data());
        copy->Count = count;
        values_.resize(count);
        const EncoderParameter* from = parameters->Parameter;
        EncoderParameter* to = copy->Parameter;
        for (UINT i = 0; i < count; ++i) {
            to[i] = from[i];
            const size_t width = from[i].Type == EncoderParameterValueTypeShort  ? 2
                                 : from[i].Type == EncoderParameterValueTypeLong ? 4
                                 : from[i].Type == EncoderParameterValueTypeRational ||
                                         from[i].Type == EncoderParameterValueTypeLongRange
                                     ? 8
                                 : from[i].Type == EncoderParameterValueTypeRationalRange ? 16
                                                                                          : 1;
            if (from[i].NumberOfValues > (1u << 20))
                return InvalidParameter;
            const size_t bytes = width * from[i].NumberOfValues;
            if (bytes && !from[i].Value)
                return InvalidParameter;
            const auto* first = static_cast<const BYTE*>(from[i].Value);
            values_[i].assign(first, first + bytes);
            to[i].Value = values_[i].empty() ? nullptr : values_[i].data();
        }
        return Ok;
    }
    const EncoderParameters* Get() const {
        return records_.empty() ? nullptr
                                : reinterpret_cast<const EncoderParameters*>(records_.data());
    }

private:
    std::vector<uint64_t> records_;
    std::vector<std::vector<BYTE>> values_;
};

// A multi-frame save that GdipSaveAdd and GdipSaveAddImage go on with: the frames so far,
// written again whole after each one (the codecs write a file at once), to the caller's stream
// from where the save began or to the file.
struct OpenSave {
    const Codec* codec = nullptr;
    OwnedStream stream;
    ULARGE_INTEGER start{};
    std::string path;
    OwnedParameters parameters;
    std::vector<std::unique_ptr<Bitmap>> frames;
};

std::mutex g_openSavesLock;
std::map<const Image*, std::unique_ptr<OpenSave>> g_openSaves;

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

Status WriteOpenSave(OpenSave& save) {
    std::vector<const Bitmap*> frames;
    for (const auto& frame : save.frames)
        frames.push_back(frame.get());
    if (save.stream) {
        LARGE_INTEGER start{};
        start.QuadPart = static_cast<LONGLONG>(save.start.QuadPart);
        if (FAILED(save.stream->Seek(start, STREAM_SEEK_SET, nullptr)))
            return Win32Error;
        return save.codec->encodeFrames(frames, save.stream.get(), save.parameters.Get());
    }
    OwnedStream memory;
    if (const Status status = NewMemoryStream(&memory); status != Ok)
        return status;
    if (const Status status = save.codec->encodeFrames(frames, memory.get(), save.parameters.Get());
        status != Ok)
        return status;
    return WriteStreamToFile(memory.get(), save.path);
}

// Starts a multi-frame save when the parameters ask for one and the encoder can; *handled is
// false when they do not, and the save is an ordinary one.
Status OpenMultiFrameSave(Image& image, IStream* stream, const std::string* path,
                          const CLSID* clsidEncoder, const EncoderParameters* parameters,
                          bool* handled) {
    *handled = false;
    ULONG flag = 0;
    if (!SaveFlag(parameters, &flag) || flag != EncoderValueMultiFrame)
        return Ok;
    Bitmap* bitmap = nullptr;
    const Codec* codec = nullptr;
    if (const Status status = EncodableBitmap(image, clsidEncoder, &bitmap, &codec);
        status != Ok || !codec->encodeFrames)
        return status;
    *handled = true;
    auto save = std::make_unique<OpenSave>();
    save->codec = codec;
    if (stream) {
        LARGE_INTEGER zero{};
        if (FAILED(stream->Seek(zero, STREAM_SEEK_CUR, &save->start)))
            return Win32Error;
        stream->AddRef();
        save->stream.reset(stream);
    } else {
        save->path = *path;
    }
    if (const Status status = save->parameters.CopyFrom(parameters); status != Ok)
        return status;
    std::unique_ptr<Bitmap> frame;
    if (const Status status = bitmap->Clone(frame); status != Ok)
        return status;
    save->frames.push_back(std::move(frame));
    if (const Status status = WriteOpenSave(*save); status != Ok)
        return status;
    const std::lock_guard lock(g_openSavesLock);
    g_openSaves[&image] = std::move(save);
    return Ok;
}

void ForgetOpenSave(const Image* image) {
    const std::lock_guard lock(g_openSavesLock);
    g_openSaves.erase(image);
}

// Adds the active frame of frameImage to image's open save (or closes it, for Flush).
Status AddToOpenSave(const Image& image, Image* frameImage, const EncoderParameters* parameters) {
    ULONG flag = EncoderValueFrameDimensionPage;
    if (!SaveFlag(parameters, &flag) && !frameImage)
        return InvalidParameter;
    if (flag != EncoderValueFlush && flag != EncoderValueLastFrame &&
        flag != EncoderValueFrameDimensionPage && flag != EncoderValueFrameDimensionTime &&
        flag != EncoderValueFrameDimensionResolution)
        return InvalidParameter;
    std::unique_ptr<OpenSave> save;
    {
        const std::lock_guard lock(g_openSavesLock);
        const auto found = g_openSaves.find(&image);
        if (found == g_openSaves.end())
            return WrongState;
        save = std::move(found->second);
        g_openSaves.erase(found);
    }
    if (flag == EncoderValueFlush)
        return Ok;
    auto* bitmap = dynamic_cast<Bitmap*>(frameImage);
    Status status = !bitmap ? NotImplemented : bitmap->IsLocked() ? WrongState : Ok;
    std::unique_ptr<Bitmap> frame;
    if (status == Ok)
        status = bitmap->Clone(frame);
    if (status == Ok) {
        save->frames.push_back(std::move(frame));
        status = WriteOpenSave(*save);
        if (status != Ok)
            save->frames.pop_back();
    }
    if (flag != EncoderValueLastFrame) {
        const std::lock_guard lock(g_openSavesLock);
        g_openSaves[&image] = std::move(save);
    }
    return status;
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
    WithObject<Image>(image, [&](Image& found) {
        ForgetOpenSave(&found);
        return Ok;
    });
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

GpStatus GdipLoadImageFromStreamICM(IStream* stream, GpImage** image) {
    return LoadFromStream(stream, image);
}

GpStatus GdipLoadImageFromFileICM(const WCHAR* filename, GpImage** image) {
    return LoadFromFile(filename, image);
}

GpStatus GdipCreateBitmapFromStreamICM(IStream* stream, GpBitmap** bitmap) {
    return LoadFromStream(stream, bitmap);
}

GpStatus GdipCreateBitmapFromFileICM(const WCHAR* filename, GpBitmap** bitmap) {
    return LoadFromFile(filename, bitmap);
}

GpStatus GdipSaveImageToStream(GpImage* image, IStream* stream, const CLSID* clsidEncoder,
                               const EncoderParameters* encoderParams) {
    return WithObject<Image>(image, [&](Image& found) -> Status {
        if (!stream)
            return InvalidParameter;
        bool multiFrame = false;
        if (const Status status = OpenMultiFrameSave(found, stream, nullptr, clsidEncoder,
                                                     encoderParams, &multiFrame);
            status != Ok || multiFrame)
            return status;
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
        bool multiFrame = false;
        if (const Status status =
                OpenMultiFrameSave(found, nullptr, &path, clsidEncoder, encoderParams, &multiFrame);
            status != Ok || multiFrame)
            return status;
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

GpStatus GdipSaveAdd(GpImage* image, const EncoderParameters* encoderParams) {
    return WithObject<Image>(image, [&](Image& found) -> Status {
        if (!encoderParams)
            return InvalidParameter;
        return AddToOpenSave(found, &found, encoderParams);
    });
}

GpStatus GdipSaveAddImage(GpImage* image, GpImage* newImage,
                          const EncoderParameters* encoderParams) {
    if (image == newImage)
        return GdipSaveAdd(image, encoderParams);
    return WithObject<Image>(image, [&](Image& found) -> Status {
        if (!encoderParams)
            return InvalidParameter;
        return WithObject<Image>(
            newImage, [&](Image& frame) { return AddToOpenSave(found, &frame, encoderParams); });
    });
}

}  // namespace Gdiplus::DllExports
