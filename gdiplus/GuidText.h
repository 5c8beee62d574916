// Text and GUID helpers of the image classes: GBK text to UTF-16 and back through the system code
// pages, and GUIDs as their 38-character registry text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/win32.h"

namespace charart {

using GuidBytes = std::array<uint8_t, 16>;

// GBK text (up to its first NUL) as UTF-16LE code units followed by one NUL unit:
// 2 × (units + 1) bytes. An empty text gives two zero bytes.
std::vector<uint8_t> TextToWide(std::string_view text);

// A NUL-terminated UTF-16 string as GBK text; empty for a null address.
std::string WideToText(const WCHAR* text);

// The registry text of a GUID held in its 16 in-memory bytes, upper-case hexadecimal.
std::string GuidToText(const GuidBytes& guid);
std::string GuidToText(const GUID& guid);

// The 16 bytes of the GUID a registry text names (either case); all zero when the text is not
// one.
GuidBytes TextToGuid(std::string_view text);

}  // namespace charart
