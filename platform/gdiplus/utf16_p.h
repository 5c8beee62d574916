// UTF-16 to UTF-8 and back for the names and texts that cross the flat API.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace charart::gdiplus {

// The code points of UTF-16 text; an unpaired surrogate becomes U+FFFD.
std::u32string DecodeUtf16(std::u16string_view text);
// Nothing for text with an unpaired surrogate.
std::optional<std::string> Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace charart::gdiplus
