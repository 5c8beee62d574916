// The image encoders as the image classes see them: descriptions with texts for their strings
// and GUIDs, encoder parameters, and finding the encoder of a file format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdiplus/gdiplus.h"

namespace charart {

// One encoder, as the flat API's ImageCodecInfo describes it.
struct EncoderInfo {
    std::string Clsid;
    std::string FormatID;
    std::string CodecName;
    std::string DllName;
    std::string FormatDescription;
    std::string FilenameExtension;
    std::string MimeType;
    int32_t Flags = 0;
    int32_t Version = 0;
    int32_t SigCount = 0;
    int32_t SigSize = 0;
    std::vector<uint8_t> SigPattern;
    std::vector<uint8_t> SigMask;
};

// One encoder parameter: its category GUID as text, and NumberOfValues values of Type
// (an EncoderParameterValueType) in Value.
struct EncoderParameterEntry {
    std::string Guid;
    int32_t NumberOfValues = 0;
    int32_t Type = 0;
    std::vector<uint8_t> Value;
};

struct EncoderParameterSet {
    // What the encoder is told; no more than the entries in Parameters.
    int32_t Count = 0;
    std::vector<EncoderParameterEntry> Parameters;
};

// Bytes of one value of an EncoderParameterValueType; 0 for a type outside the published ones.
size_t EncoderValueWidth(int32_t type);

// Fills encoders with every encoder and returns how many there are; 0, with encoders left as
// they were, when the list cannot be had. The Status is in g_lastStatus.
int32_t GetImageEncoders(std::vector<EncoderInfo>& encoders);

// The CLSID text of the first encoder whose FormatID is format, compared exactly; empty when
// none is.
std::string GetEncoderClsid(std::string_view format);

// The flat API's EncoderParameters record for a set, as one block whose value addresses point
// into the set's own buffers (so the set must outlive the block's use).
class EncoderParameterBlock {
public:
    // False when the set cannot be described faithfully: a Count beyond its entries, or an entry
    // whose Value holds fewer bytes than its values need.
    bool Build(const EncoderParameterSet& set);
    const Gdiplus::EncoderParameters* Get() const {
        return reinterpret_cast<const Gdiplus::EncoderParameters*>(storage_.data());
    }

private:
    std::vector<uint64_t> storage_;
};

}  // namespace charart
