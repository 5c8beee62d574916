// The image codecs: what each one is called and recognised by, and how it decodes and encodes.
// A codec is one file (png_codec.cpp, ...) that defines its Codec record; codecs.cpp lists them.
#pragma once

#include <memory>
#include <span>

#include "platform/gdiplus/bitmap_p.h"

namespace charart::gdiplus {

// One encoder parameter: its category, the type of its values and the values it offers (for
// a range, the low and high ends).
struct EncoderParameterDescription {
    GUID guid;
    Gdiplus::EncoderParameterValueType type;
    std::span<const ULONG> values;
};

struct Codec {
    CLSID clsid;
    GUID formatId;
    const WCHAR* codecName;
    const WCHAR* formatDescription;
    const WCHAR* filenameExtension;
    const WCHAR* mimeType;
    DWORD version;
    // sigCount signatures of sigSize bytes each; a header matches one when every byte equals
    // the pattern's under the mask.
    DWORD sigCount;
    DWORD sigSize;
    const BYTE* sigPattern;
    const BYTE* sigMask;
    // Reads one image from the stream's current position. Null when the codec cannot decode.
    Gdiplus::Status (*decode)(IStream* stream, std::unique_ptr<Bitmap>& out);
    // Writes the bitmap at the stream's current position. Null when the codec cannot encode.
    Gdiplus::Status (*encode)(const Bitmap& bitmap, IStream* stream,
                              const Gdiplus::EncoderParameters* parameters);
    // Writes several frames as one file (pages, or an animation). Null for single-frame codecs.
    Gdiplus::Status (*encodeFrames)(std::span<const Bitmap* const> frames, IStream* stream,
                                    const Gdiplus::EncoderParameters* parameters);
    // The parameters the encoder accepts, as GdipGetEncoderParameterList describes them.
    std::span<const EncoderParameterDescription> parameters;
};

std::span<const Codec* const> Codecs();

// The encoder whose CLSID is clsid; null when there is none.
const Codec* FindEncoder(const CLSID& clsid);
// The decoder whose signature the first bytes of a file match; null when none does.
const Codec* FindDecoder(std::span<const BYTE> header);
// The picture of an icon's DIB (a BMP info header, palette, colour rows and AND mask, with a
// height that counts both), transparent where the mask or the alpha says so.
Gdiplus::Status DecodeIconDib(std::span<const BYTE> dib, std::unique_ptr<Bitmap>& out);

// The most bytes any decoder's signature needs.
size_t LongestSignature();

}  // namespace charart::gdiplus
