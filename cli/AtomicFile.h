// Replacing a file whole or not at all.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace charart::cli {

// Writes bytes as the whole new content of path: into a temporary file beside it, flushed to
// disk, then renamed over it. On failure the previous file is untouched, the temporary file is
// removed, and the reason comes back worded for the user. A symbolic link is followed, so the
// file it names is replaced and the link stays.
std::optional<std::string> WriteFileAtomically(const std::string& path,
                                               std::span<const uint8_t> bytes);

}  // namespace charart::cli
