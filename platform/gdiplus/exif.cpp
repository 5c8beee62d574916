#include "platform/gdiplus/exif_p.h"

#include <algorithm>
#include <array>
#include <map>

#include "platform/gdiplus/codec_support_p.h"

using namespace Gdiplus;

namespace charart::gdiplus {

namespace {

constexpr uint16_t kExifPointer = 0x8769;
constexpr uint16_t kGpsPointer = 0x8825;
// A directory with more entries than this is damage, not metadata.
constexpr uint32_t kMaxEntries = 1024;

// Bytes of one value of a TIFF field type; 0 for an unknown type.
uint32_t TypeWidth(uint16_t type) {
    switch (type) {
        case 1:  // byte
        case 2:  // ASCII
        case 6:  // signed byte
        case 7:  // undefined
            return 1;
        case 3:  // short
        case 8:  // signed short
            return 2;
        case 4:   // long
        case 9:   // signed long
        case 11:  // float
            return 4;
        case 5:   // rational
        case 10:  // signed rational
        case 12:  // double
            return 8;
        default:
            return 0;
    }
}

// Numbers inside a rational or double are swapped per 4 or 8 bytes.
uint32_t SwapUnit(uint16_t type) {
    return type == 12 ? 8 : std::min<uint32_t>(TypeWidth(type), 4);
}

class Reader {
public:
    Reader(std::span<const BYTE> tiff, bool bigEndian) : tiff_(tiff), big_(bigEndian) {}
    bool Has(uint64_t offset, uint64_t length) const {
        return offset <= tiff_.size() && length <= tiff_.size() - offset;
    }
    uint16_t U16(size_t at) const {
        return big_ ? static_cast<uint16_t>(tiff_[at] << 8 | tiff_[at + 1]) : Le16(&tiff_[at]);
    }
    uint32_t U32(size_t at) const {
        return big_ ? static_cast<uint32_t>(tiff_[at]) << 24 | tiff_[at + 1] << 16 |
                          tiff_[at + 2] << 8 | tiff_[at + 3]
                    : Le32(&tiff_[at]);
    }
    // The value bytes in little-endian order.
    std::vector<BYTE> Value(size_t at, uint32_t length, uint16_t type) const {
        std::vector<BYTE> value(tiff_.begin() + static_cast<ptrdiff_t>(at),
                                tiff_.begin() + static_cast<ptrdiff_t>(at + length));
        const uint32_t unit = SwapUnit(type);
        if (big_ && unit > 1)
            for (size_t i = 0; i + unit <= value.size(); i += unit)
                std::reverse(value.begin() + static_cast<ptrdiff_t>(i),
                             value.begin() + static_cast<ptrdiff_t>(i + unit));
        return value;
    }

private:
    std::span<const BYTE> tiff_;
    bool big_;
};

void ReadDirectory(const Reader& reader, uint32_t offset, int depth, std::vector<Property>& out) {
    if (depth > 2 || !reader.Has(offset, 2))
        return;
    const uint32_t count = reader.U16(offset);
    if (count > kMaxEntries)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = offset + 2 + size_t{i} * 12;
        if (!reader.Has(entry, 12))
            return;
        const uint16_t tag = reader.U16(entry), type = reader.U16(entry + 2);
        const uint32_t n = reader.U32(entry + 4);
        if ((tag == kExifPointer || tag == kGpsPointer) && n == 1) {
            ReadDirectory(reader, reader.U32(entry + 8), depth + 1, out);
            continue;
        }
        const uint32_t width = TypeWidth(type);
        if (width == 0 || n > 0x7FFFFFFF / width)
            continue;
        const uint32_t length = n * width;
        const size_t at = length <= 4 ? entry + 8 : reader.U32(entry + 8);
        if (!reader.Has(at, length))
            continue;
        // GDI+ keeps a 16-bit type; the signed byte, signed short and float types of TIFF
        // travel as their nearest published type.
        WORD published = type;
        if (type == 6 || type == 8 || type == 11 || type == 12)
            published = PropertyTagTypeUndefined;
        out.push_back(Property{tag, published, reader.Value(at, length, type)});
    }
}

bool IsGpsTag(PROPID id) {
    return id <= 0x1F;
}

bool IsExifTag(PROPID id) {
    return id == 0x829A || id == 0x829D || (id >= 0x8822 && id <= 0x8832) ||
           (id >= 0x9000 && id <= 0x9FFF) || (id >= 0xA000 && id <= 0xA4FF);
}

// Writes directories in little-endian order.
class Writer {
public:
    std::vector<BYTE> bytes{'I', 'I', 42, 0, 8, 0, 0, 0};

    // Appends a directory of the items (sorted by tag) plus pointer entries, and returns its
    // offset; pointer entries are patched later through the returned slots.
    uint32_t Directory(std::vector<const Property*> items, const std::vector<uint16_t>& pointers,
                       std::vector<size_t>* pointerSlots) {
        std::sort(items.begin(), items.end(),
                  [](const Property* a, const Property* b) { return a->id < b->id; });
        const uint32_t offset = static_cast<uint32_t>(bytes.size());
        const size_t count = items.size() + pointers.size();
        PutLe16(bytes, static_cast<uint32_t>(count));
        const size_t entries = bytes.size();
        bytes.resize(entries + count * 12 + 4, 0);
        size_t slot = entries;
        // Entries must be in tag order; pointers sort among the items.
        std::vector<std::pair<uint32_t, int>> all;
        for (size_t i = 0; i < items.size(); ++i)
            all.emplace_back(items[i]->id, static_cast<int>(i));
        for (size_t i = 0; i < pointers.size(); ++i)
            all.emplace_back(pointers[i], -1 - static_cast<int>(i));
        std::sort(all.begin(), all.end());
        for (const auto& [tag, which] : all) {
            Put16At(slot, tag);
            if (which < 0) {
                Put16At(slot + 2, 4);
                Put32At(slot + 4, 1);
                pointerSlots->push_back(slot + 8);
            } else {
                const Property& p = *items[static_cast<size_t>(which)];
                const uint32_t width = std::max<uint32_t>(TypeWidth(p.type), 1);
                Put16At(slot + 2, TypeWidth(p.type) ? p.type : PropertyTagTypeUndefined);
                Put32At(slot + 4, static_cast<uint32_t>(p.value.size() / width));
                if (p.value.size() <= 4) {
                    std::copy(p.value.begin(), p.value.end(), bytes.begin() + slot + 8);
                } else {
                    if (bytes.size() % 2)
                        bytes.push_back(0);
                    Put32At(slot + 8, static_cast<uint32_t>(bytes.size()));
                    bytes.insert(bytes.end(), p.value.begin(), p.value.end());
                }
            }
            slot += 12;
        }
        return offset;
    }
    void Put16At(size_t at, uint32_t v) {
        bytes[at] = static_cast<BYTE>(v);
        bytes[at + 1] = static_cast<BYTE>(v >> 8);
    }
    void Put32At(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<BYTE>(v >> (8 * i));
    }
};

// Tags that say how a TIFF page's pixels are stored; the encoder writes its own.
bool IsLayoutTag(PROPID id) {
    switch (id) {
        case 0x0100:  // width
        case 0x0101:  // height
        case 0x0102:  // bits per sample
        case 0x0103:  // compression
        case 0x0106:  // photometric interpretation
        case 0x010A:  // fill order
        case 0x0111:  // strip offsets
        case 0x0115:  // samples per pixel
        case 0x0116:  // rows per strip
        case 0x0117:  // strip byte counts
        case 0x011C:  // planar configuration
        case 0x0124:  // T4 options
        case 0x0125:  // T6 options
        case 0x013D:  // predictor
        case 0x0140:  // colour map
        case 0x0142:  // tile width
        case 0x0143:  // tile length
        case 0x0144:  // tile offsets
        case 0x0145:  // tile byte counts
        case 0x014A:  // sub-directories
        case 0x0152:  // extra samples
        case 0x0153:  // sample format
        case 0x015B:  // JPEG tables
        case 0x0212:  // YCbCr subsampling
            return true;
        default:
            return false;
    }
}

// What the TIFF encoder writes itself besides the layout.
bool IsPageTag(PROPID id) {
    return id == 0x00FE || id == 0x00FF || id == 0x011A || id == 0x011B || id == 0x0128 ||
           id == 0x0129;
}

// Which directory of a TIFF page an item goes to.
enum class TiffPlace { None, Page, Exif, Gps };

TiffPlace PlaceInTiff(const Property& p) {
    const uint32_t width = TypeWidth(p.type);
    if (p.id > 0xFFFF || (p.id >= 0x5000 && p.id <= 0x5FFF) || IsLayoutTag(p.id) ||
        IsPageTag(p.id) || p.id == kExifPointer || p.id == kGpsPointer || width == 0 ||
        p.value.empty() || p.value.size() % width != 0 || p.value.size() / width > 0xFFFFFFFFu)
        return TiffPlace::None;
    return IsGpsTag(p.id) ? TiffPlace::Gps : IsExifTag(p.id) ? TiffPlace::Exif : TiffPlace::Page;
}

uint32_t LeAt(const std::vector<BYTE>& bytes, size_t at) {
    return Le32(&bytes[at]);
}

void PutLe32At(std::vector<BYTE>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<BYTE>(v >> (8 * i));
}

using Entry = std::pair<uint16_t, std::array<BYTE, 12>>;

Entry MakeEntry(uint16_t tag, uint16_t type, uint32_t count, uint32_t valueOrOffset) {
    std::vector<BYTE> bytes;
    PutLe16(bytes, tag);
    PutLe16(bytes, type);
    PutLe32(bytes, count);
    PutLe32(bytes, valueOrOffset);
    Entry entry{tag, {}};
    std::copy(bytes.begin(), bytes.end(), entry.second.begin());
    return entry;
}

// The item's entry; a value of more than four bytes is appended to the file first.
Entry AppendItem(std::vector<BYTE>& tiff, const Property& p) {
    Entry entry = MakeEntry(static_cast<uint16_t>(p.id), p.type,
                            static_cast<uint32_t>(p.value.size() / TypeWidth(p.type)), 0);
    if (p.value.size() <= 4) {
        std::copy(p.value.begin(), p.value.end(), entry.second.begin() + 8);
    } else {
        if (tiff.size() % 2)
            tiff.push_back(0);
        const auto at = static_cast<uint32_t>(tiff.size());
        for (int i = 0; i < 4; ++i)
            entry.second[8 + static_cast<size_t>(i)] = static_cast<BYTE>(at >> (8 * i));
        tiff.insert(tiff.end(), p.value.begin(), p.value.end());
    }
    return entry;
}

// Appends a directory of the entries, in tag order, and returns its offset.
uint32_t AppendEntries(std::vector<BYTE>& tiff, std::vector<Entry> entries, uint32_t next) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.first < b.first; });
    if (tiff.size() % 2)
        tiff.push_back(0);
    const auto offset = static_cast<uint32_t>(tiff.size());
    PutLe16(tiff, static_cast<uint32_t>(entries.size()));
    for (const Entry& entry : entries)
        tiff.insert(tiff.end(), entry.second.begin(), entry.second.end());
    PutLe32(tiff, next);
    return offset;
}

// A new directory at the end of the file with the old entries and the items (Exif and GPS
// items in directories of their own that it points to); returns its offset.
uint32_t AppendDirectory(std::vector<BYTE>& tiff, size_t old, uint32_t oldCount,
                         const std::vector<Property>& items) {
    std::vector<Entry> entries, exif, gps;
    for (uint32_t i = 0; i < oldCount; ++i) {
        Entry entry;
        std::copy_n(tiff.begin() + static_cast<ptrdiff_t>(old + 2 + size_t{i} * 12), 12,
                    entry.second.begin());
        entry.first = Le16(entry.second.data());
        entries.push_back(entry);
    }
    const auto has = [](const std::vector<Entry>& list, uint32_t tag) {
        return std::any_of(list.begin(), list.end(),
                           [tag](const Entry& e) { return e.first == tag; });
    };
    for (const Property& p : items) {
        const TiffPlace place = PlaceInTiff(p);
        std::vector<Entry>& list = place == TiffPlace::Exif  ? exif
                                   : place == TiffPlace::Gps ? gps
                                                             : entries;
        if (place != TiffPlace::None && !has(list, p.id))
            list.push_back(AppendItem(tiff, p));
    }
    if (!exif.empty() && !has(entries, kExifPointer))
        entries.push_back(MakeEntry(kExifPointer, 4, 1, AppendEntries(tiff, exif, 0)));
    if (!gps.empty() && !has(entries, kGpsPointer))
        entries.push_back(MakeEntry(kGpsPointer, 4, 1, AppendEntries(tiff, gps, 0)));
    return AppendEntries(tiff, std::move(entries), LeAt(tiff, old + 2 + size_t{oldCount} * 12));
}

}  // namespace

std::vector<Property> ReadExif(std::span<const BYTE> tiff) {
    std::vector<Property> items;
    if (tiff.size() < 8)
        return items;
    const bool big = tiff[0] == 'M' && tiff[1] == 'M';
    if (!big && !(tiff[0] == 'I' && tiff[1] == 'I'))
        return items;
    const Reader reader(tiff, big);
    if (reader.U16(2) != 42)
        return items;
    ReadDirectory(reader, reader.U32(4), 0, items);
    return items;
}

std::vector<BYTE> WriteExif(const std::vector<Property>& items) {
    std::vector<const Property*> main, exif, gps;
    for (const Property& p : items) {
        if ((p.id >= 0x5000 && p.id <= 0x5FFF) || p.id == kExifPointer || p.id == kGpsPointer ||
            p.id > 0xFFFF || p.value.size() > 0xFFFF)
            continue;
        (IsGpsTag(p.id) ? gps : IsExifTag(p.id) ? exif : main).push_back(&p);
    }
    if (main.empty() && exif.empty() && gps.empty())
        return {};
    Writer writer;
    std::vector<uint16_t> pointers;
    if (!exif.empty())
        pointers.push_back(kExifPointer);
    if (!gps.empty())
        pointers.push_back(kGpsPointer);
    std::vector<size_t> slots;
    writer.Directory(main, pointers, &slots);
    size_t next = 0;
    if (!exif.empty())
        writer.Put32At(slots[next++], writer.Directory(exif, {}, &slots));
    if (!gps.empty())
        writer.Put32At(slots[next], writer.Directory(gps, {}, &slots));
    return std::move(writer.bytes);
}

std::vector<Property> ReadTiffDirectory(std::span<const BYTE> tiff, uint64_t offset) {
    std::vector<Property> items;
    if (tiff.size() < 8 || offset > 0xFFFFFFFFu)
        return items;
    const bool big = tiff[0] == 'M' && tiff[1] == 'M';
    if (!big && !(tiff[0] == 'I' && tiff[1] == 'I'))
        return items;
    ReadDirectory(Reader(tiff, big), static_cast<uint32_t>(offset), 0, items);
    std::erase_if(items, [](const Property& p) { return IsLayoutTag(p.id); });
    return items;
}

bool AddTiffTags(std::vector<BYTE>& tiff, std::span<const std::vector<Property>* const> pages) {
    if (tiff.size() < 8 || tiff[0] != 'I' || tiff[1] != 'I' || Le16(&tiff[2]) != 42)
        return false;
    size_t pointer = 4;  // where the offset of the next directory is kept
    for (const std::vector<Property>* items : pages) {
        const uint32_t directory = LeAt(tiff, pointer);
        if (directory < 8 || uint64_t{directory} + 2 > tiff.size())
            return false;
        const uint32_t count = Le16(&tiff[directory]);
        if (uint64_t{directory} + 2 + uint64_t{count} * 12 + 4 > tiff.size())
            return false;
        uint32_t kept = directory, keptCount = count;
        if (std::any_of(items->begin(), items->end(),
                        [](const Property& p) { return PlaceInTiff(p) != TiffPlace::None; })) {
            uint64_t extra = 0;
            for (const Property& p : *items)
                extra += p.value.size() + 14;
            // The old entries, two pointers and three directories' counts and links.
            if (tiff.size() + extra + size_t{count} * 12 + 64 > 0xFFFFFFFFu ||
                count + items->size() + 2 > 0xFFFF)
                return false;
            kept = AppendDirectory(tiff, directory, count, *items);
            keptCount = Le16(&tiff[kept]);
            PutLe32At(tiff, pointer, kept);
        }
        pointer = size_t{kept} + 2 + size_t{keptCount} * 12;
    }
    return true;
}

}  // namespace charart::gdiplus
