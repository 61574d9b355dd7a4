#include "imagefiles/picture_metadata.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <zlib.h>

#include "imagefiles/exif_edit.h"

namespace rastra {

namespace {

constexpr char kExifPrefix[] = "Exif\0"; // six bytes with the terminator
constexpr std::size_t kExifPrefixBytes = 6;
constexpr char kXmpPrefix[] = "http://ns.adobe.com/xap/1.0/"; // and a NUL
constexpr std::size_t kXmpPrefixBytes = sizeof kXmpPrefix;
constexpr char kIccPrefix[] = "ICC_PROFILE"; // and a NUL, then sequence and count
constexpr std::size_t kIccPrefixBytes = sizeof kIccPrefix;
constexpr std::size_t kIccHeaderBytes = 128;
// The longest payload a segment length can describe.
constexpr std::size_t kMaxSegmentBytes = 65533;
// An APP2 chunk: prefix, sequence number, count, then the profile's bytes.
constexpr std::size_t kIccChunkBytes = kMaxSegmentBytes - kIccPrefixBytes - 2;

bool StartsWith(const ByteBuffer& bytes, const char* prefix, std::size_t size) {
    return bytes.size() >= size && std::memcmp(bytes.data(), prefix, size) == 0;
}

std::uint32_t U32(const unsigned char* p, bool bigEndian) {
    return bigEndian ? (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                        std::uint32_t{p[2]} << 8 | p[3])
                     : (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 |
                        std::uint32_t{p[1]} << 8 | p[0]);
}

// The TIFF header and the first directory's entry table lie inside the block.
bool ExifWellFormed(const ByteBuffer& payload) {
    if (payload.size() < kExifPrefixBytes + 8) {
        return false;
    }
    const unsigned char* tiff = payload.data() + kExifPrefixBytes;
    const std::size_t size = payload.size() - kExifPrefixBytes;
    const bool big = tiff[0] == 'M' && tiff[1] == 'M';
    if (!big && !(tiff[0] == 'I' && tiff[1] == 'I')) {
        return false;
    }
    const unsigned magic = big ? (tiff[2] << 8 | tiff[3]) : (tiff[3] << 8 | tiff[2]);
    const std::uint64_t ifd = U32(tiff + 4, big);
    if (magic != 42 || ifd < 8 || ifd + 2 > size) {
        return false;
    }
    const unsigned entries =
        big ? (tiff[ifd] << 8 | tiff[ifd + 1]) : (tiff[ifd + 1] << 8 | tiff[ifd]);
    return ifd + 2 + 12ull * entries <= size;
}

// The packet must be text a PNG iTXt chunk can hold: UTF-8 without NUL.
bool XmpWellFormed(const ByteBuffer& payload) {
    const std::size_t size = payload.size();
    if (size <= kXmpPrefixBytes) {
        return false;
    }
    for (std::size_t i = kXmpPrefixBytes; i < size;) {
        const unsigned char c = payload[i];
        std::size_t follow = 0;
        if (c == 0) {
            return false;
        } else if (c >= 0x80) {
            follow = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
            if (follow == 0) {
                return false;
            }
        }
        if (i + follow >= size) {
            return false;
        }
        for (std::size_t k = 1; k <= follow; ++k) {
            if ((payload[i + k] & 0xC0) != 0x80) {
                return false;
            }
        }
        i += 1 + follow;
    }
    return true;
}

void Note(std::vector<std::string>& leftOut, const char* what) {
    if (std::find(leftOut.begin(), leftOut.end(), what) == leftOut.end()) {
        leftOut.push_back(what);
    }
}

// The EXIF block this output carries, or empty: edited for a resized picture.
ByteBuffer ExifFor(const ByteBuffer& payload, const MetadataChoice& choice,
                   std::vector<std::string>& leftOut) {
    if (!ExifWellFormed(payload)) {
        Note(leftOut, "EXIF block");
        return {};
    }
    if (choice.resizedWidth <= 0 || choice.resizedHeight <= 0) {
        return payload;
    }
    ByteBuffer edited;
    if (!ExifForResizedPicture(payload, choice.resizedWidth, choice.resizedHeight, edited) ||
        edited.size() > kMaxSegmentBytes) {
        Note(leftOut, "EXIF block");
        return {};
    }
    return edited;
}

// The ICC chunks in sequence order when they make up a whole profile.
std::vector<const JpegSegment*> OrderedIccChunks(const std::vector<JpegSegment>& segments,
                                                 bool& present) {
    std::vector<const JpegSegment*> chunks;
    for (const JpegSegment& s : segments) {
        if (KindOf(s) == SegmentKind::IccChunk) {
            chunks.push_back(&s);
        }
    }
    present = !chunks.empty();
    if (chunks.empty()) {
        return {};
    }
    const unsigned count = chunks.front()->payload[kIccPrefixBytes + 1];
    if (count != chunks.size()) {
        return {};
    }
    std::vector<const JpegSegment*> ordered(count, nullptr);
    for (const JpegSegment* c : chunks) {
        const unsigned sequence = c->payload[kIccPrefixBytes];
        if (c->payload[kIccPrefixBytes + 1] != count || sequence < 1 || sequence > count ||
            ordered[sequence - 1] != nullptr) {
            return {};
        }
        ordered[sequence - 1] = c;
    }
    return ordered;
}

} // namespace

SegmentKind KindOf(const JpegSegment& segment) {
    const ByteBuffer& p = segment.payload;
    switch (segment.marker) {
    case kMarkerApp1:
        if (StartsWith(p, kExifPrefix, kExifPrefixBytes)) {
            return SegmentKind::Exif;
        }
        if (StartsWith(p, kXmpPrefix, kXmpPrefixBytes)) {
            return SegmentKind::Xmp;
        }
        return SegmentKind::OtherApp1;
    case kMarkerApp2:
        return StartsWith(p, kIccPrefix, kIccPrefixBytes) && p.size() >= kIccPrefixBytes + 2
                   ? SegmentKind::IccChunk
                   : SegmentKind::Other;
    case kMarkerApp13:
        return SegmentKind::Iptc;
    case kMarkerCom:
        return SegmentKind::Comment;
    default:
        return SegmentKind::Other;
    }
}

bool AssembleIccProfile(const std::vector<JpegSegment>& segments, ByteBuffer& profile,
                        bool& present) {
    profile.clear();
    const std::vector<const JpegSegment*> ordered = OrderedIccChunks(segments, present);
    for (const JpegSegment* c : ordered) {
        profile.insert(profile.end(), c->payload.begin() + kIccPrefixBytes + 2, c->payload.end());
    }
    // The header states the profile's size and carries the signature "acsp".
    const bool whole = profile.size() >= kIccHeaderBytes + 4 &&
                       U32(profile.data(), true) == profile.size() &&
                       std::memcmp(profile.data() + 36, "acsp", 4) == 0;
    if (!whole) {
        profile.clear();
    }
    return whole;
}

std::vector<JpegSegment> IccChunksOf(const ByteBuffer& profile) {
    std::vector<JpegSegment> chunks;
    const std::size_t count = (profile.size() + kIccChunkBytes - 1) / kIccChunkBytes;
    if (count == 0 || count > 255) {
        return chunks;
    }
    for (std::size_t i = 0; i < count; ++i) {
        JpegSegment chunk{kMarkerApp2, ByteBuffer(kIccPrefix, kIccPrefix + kIccPrefixBytes)};
        chunk.payload.push_back(static_cast<unsigned char>(i + 1));
        chunk.payload.push_back(static_cast<unsigned char>(count));
        const std::size_t at = i * kIccChunkBytes;
        chunk.payload.insert(chunk.payload.end(), profile.begin() + at,
                             profile.begin() + std::min(profile.size(), at + kIccChunkBytes));
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

std::vector<JpegSegment> JpegSegmentsFor(const PictureMetadata& metadata,
                                         const MetadataChoice& choice,
                                         std::vector<std::string>& leftOut) {
    std::vector<JpegSegment> out;
    for (const JpegSegment& s : metadata.segments) {
        switch (KindOf(s)) {
        case SegmentKind::Exif:
            if (choice.exif) {
                ByteBuffer exif = ExifFor(s.payload, choice, leftOut);
                if (!exif.empty()) {
                    out.push_back({kMarkerApp1, std::move(exif)});
                }
            }
            break;
        case SegmentKind::Xmp:
            if (choice.otherApp1) {
                if (XmpWellFormed(s.payload)) {
                    out.push_back(s);
                } else {
                    Note(leftOut, "XMP packet");
                }
            }
            break;
        case SegmentKind::OtherApp1:
            if (choice.otherApp1) {
                out.push_back(s);
            }
            break;
        default:
            break;
        }
    }
    if (choice.icc) {
        bool present = false;
        ByteBuffer profile;
        if (AssembleIccProfile(metadata.segments, profile, present)) {
            for (const JpegSegment* c : OrderedIccChunks(metadata.segments, present)) {
                out.push_back(*c);
            }
        } else if (present) {
            Note(leftOut, "ICC profile");
        }
    }
    for (const JpegSegment& s : metadata.segments) {
        if (choice.iptc && KindOf(s) == SegmentKind::Iptc) {
            out.push_back(s);
        }
    }
    for (const JpegSegment& s : metadata.segments) {
        if (choice.comments && KindOf(s) == SegmentKind::Comment) {
            out.push_back(s);
        }
    }
    return out;
}

std::vector<PngChunk> PngChunksFor(const PictureMetadata& metadata, const MetadataChoice& choice,
                                   std::vector<std::string>& leftOut) {
    std::vector<PngChunk> out;
    if (choice.icc) {
        bool present = false;
        ByteBuffer profile;
        if (AssembleIccProfile(metadata.segments, profile, present)) {
            // Name, NUL, compression method 0, the profile as a zlib stream.
            static constexpr char kName[] = "ICC profile";
            PngChunk chunk{"iCCP", ByteBuffer(kName, kName + sizeof kName)};
            chunk.data.push_back(0);
            uLongf packed = compressBound(static_cast<uLong>(profile.size()));
            const std::size_t at = chunk.data.size();
            chunk.data.resize(at + packed);
            if (compress2(chunk.data.data() + at, &packed, profile.data(),
                          static_cast<uLong>(profile.size()), Z_BEST_COMPRESSION) == Z_OK) {
                chunk.data.resize(at + packed);
                out.push_back(std::move(chunk));
            }
        } else if (present) {
            Note(leftOut, "ICC profile");
        }
    }
    // The EXIF block first, then the XMP packet, whatever their order in the source.
    for (const JpegSegment& s : metadata.segments) {
        if (KindOf(s) == SegmentKind::Exif && choice.exif) {
            ByteBuffer exif = ExifFor(s.payload, choice, leftOut);
            if (!exif.empty()) {
                out.push_back({"eXIf", ByteBuffer(exif.begin() + kExifPrefixBytes, exif.end())});
                break;
            }
        }
    }
    for (const JpegSegment& s : metadata.segments) {
        if (KindOf(s) != SegmentKind::Xmp || !choice.otherApp1) {
            continue;
        }
        if (!XmpWellFormed(s.payload)) {
            Note(leftOut, "XMP packet");
            continue;
        }
        // Keyword, NUL, no compression (flag and method 0), empty language
        // tag and translated keyword, each with its NUL, then the text.
        static constexpr char kKeyword[] = "XML:com.adobe.xmp";
        PngChunk chunk{"iTXt", ByteBuffer(kKeyword, kKeyword + sizeof kKeyword)};
        for (int i = 0; i < 4; ++i) {
            chunk.data.push_back(0);
        }
        chunk.data.insert(chunk.data.end(), s.payload.begin() + kXmpPrefixBytes, s.payload.end());
        out.push_back(std::move(chunk));
        break;
    }
    return out;
}

} // namespace rastra
