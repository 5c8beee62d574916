// EXIF metadata: the TIFF-structured block of a JPEG's APP1 marker as property items and back.
#pragma once

#include <span>
#include <vector>

#include "platform/gdiplus/image_p.h"

namespace charart::gdiplus {

// The items of IFD 0 and of the Exif and GPS directories it points to, values in little-endian
// order. Damaged directories give the items read before the damage.
std::vector<Property> ReadExif(std::span<const BYTE> tiff);

// A little-endian TIFF block holding the items (GPS tags in a GPS directory, Exif tags in an
// Exif directory, the rest in IFD 0); the items of this library's own range (0x5000-0x5FFF)
// stay out. Empty when there is nothing to write.
std::vector<BYTE> WriteExif(const std::vector<Property>& items);

}  // namespace charart::gdiplus
