#include "testkit/metadata_segments.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

namespace testkit {

namespace {

struct ExifDeleter {
    void operator()(ExifData* d) const { exif_data_unref(d); }
};

void PutEntry(ExifData* data, ExifIfd ifd, ExifTag tag, ExifFormat format, unsigned value) {
    ExifEntry* entry = exif_entry_new();
    exif_content_add_entry(data->ifd[ifd], entry);
    exif_entry_initialize(entry, tag);
    if (entry->format != format || entry->components != 1 || entry->data == nullptr) {
        std::free(entry->data);
        entry->format = format;
        entry->components = 1;
        entry->size = exif_format_get_size(format);
        entry->data = static_cast<unsigned char*>(std::calloc(1, entry->size));
    }
    if (format == EXIF_FORMAT_SHORT) {
        exif_set_short(entry->data, exif_data_get_byte_order(data), static_cast<ExifShort>(value));
    } else {
        exif_set_long(entry->data, exif_data_get_byte_order(data), value);
    }
    exif_entry_unref(entry);
}

int ShortOrLong(ExifData* data, ExifIfd ifd, ExifTag tag) {
    ExifEntry* e = exif_content_get_entry(data->ifd[ifd], tag);
    if (e == nullptr || e->data == nullptr) {
        return -1;
    }
    const ExifByteOrder order = exif_data_get_byte_order(data);
    return e->format == EXIF_FORMAT_SHORT ? exif_get_short(e->data, order)
                                          : static_cast<int>(exif_get_long(e->data, order));
}

} // namespace

Bytes ExifPayload(int width, int height, int orientation, bool thumbnail) {
    std::unique_ptr<ExifData, ExifDeleter> data(exif_data_new());
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_byte_order(data.get(), EXIF_BYTE_ORDER_MOTOROLA);
    PutEntry(data.get(), EXIF_IFD_0, EXIF_TAG_ORIENTATION, EXIF_FORMAT_SHORT,
             static_cast<unsigned>(orientation));
    PutEntry(data.get(), EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, EXIF_FORMAT_LONG,
             static_cast<unsigned>(width));
    PutEntry(data.get(), EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION, EXIF_FORMAT_SHORT,
             static_cast<unsigned>(height));
    if (thumbnail) {
        const Bytes small = EncodeJpeg(PatternJpeg(16, 12, 3, 80));
        data->data = static_cast<unsigned char*>(std::malloc(small.size()));
        std::memcpy(data->data, small.data(), small.size());
        data->size = static_cast<unsigned>(small.size());
        PutEntry(data.get(), EXIF_IFD_1, EXIF_TAG_COMPRESSION, EXIF_FORMAT_SHORT, 6);
    }
    unsigned char* bytes = nullptr;
    unsigned size = 0;
    exif_data_save_data(data.get(), &bytes, &size);
    if (bytes == nullptr) {
        throw std::runtime_error("libexif made no block");
    }
    Bytes payload(bytes, bytes + size);
    std::free(bytes);
    return payload;
}

Bytes XmpPayload() {
    const std::string text = "http://ns.adobe.com/xap/1.0/";
    const std::string xml =
        "<?xpacket begin=\"\xEF\xBB\xBF\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
        "<dc:title>Br\xC3\xBC"
        "cke</dc:title></x:xmpmeta><?xpacket end=\"w\"?>";
    Bytes payload(text.begin(), text.end());
    payload.push_back(0);
    payload.insert(payload.end(), xml.begin(), xml.end());
    return payload;
}

Bytes IccProfile(std::size_t size) {
    Bytes profile(size);
    for (std::size_t i = 0; i < size; ++i) {
        profile[i] = static_cast<unsigned char>(i * 7 + i / 251);
    }
    for (int i = 0; i < 4; ++i) {
        profile[i] = static_cast<unsigned char>(size >> (24 - 8 * i));
    }
    std::memcpy(profile.data() + 36, "acsp", 4);
    return profile;
}

std::vector<JpegMarker> IccChunks(const Bytes& profile, int count) {
    std::vector<JpegMarker> chunks;
    const std::size_t per = (profile.size() + count - 1) / count;
    for (int i = 0; i < count; ++i) {
        JpegMarker m{0xE2, Bytes{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0}};
        m.payload.push_back(static_cast<unsigned char>(i + 1));
        m.payload.push_back(static_cast<unsigned char>(count));
        const std::size_t at = per * static_cast<std::size_t>(i);
        m.payload.insert(m.payload.end(), profile.begin() + at,
                         profile.begin() + std::min(profile.size(), at + per));
        chunks.push_back(std::move(m));
    }
    return chunks;
}

Bytes IptcPayload() {
    const char text[] = "Photoshop 3.0\0008BIM\004\004\0\0\0\0\0\010\034\002\005\0\003Bay";
    return Bytes(text, text + sizeof text - 1);
}

Bytes CommentPayload() {
    const std::string text = "repaired by hand, kept by the tool";
    return Bytes(text.begin(), text.end());
}

ExifFacts ReadExifFacts(const Bytes& payload) {
    ExifFacts facts;
    std::unique_ptr<ExifData, ExifDeleter> data(
        exif_data_new_from_data(payload.data(), static_cast<unsigned>(payload.size())));
    if (!data) {
        return facts;
    }
    facts.width = ShortOrLong(data.get(), EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION);
    facts.height = ShortOrLong(data.get(), EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION);
    facts.orientation = ShortOrLong(data.get(), EXIF_IFD_0, EXIF_TAG_ORIENTATION);
    facts.thumbnailBytes = data->size;
    return facts;
}

std::vector<JpegMarker> MetadataSegments(const Bytes& file) {
    std::vector<JpegMarker> found;
    std::size_t pos = 2; // after SOI
    while (pos + 4 <= file.size() && file[pos] == 0xFF) {
        const int marker = file[pos + 1];
        const std::size_t length = static_cast<std::size_t>(file[pos + 2] << 8 | file[pos + 3]);
        if (marker == 0xDA || pos + 2 + length > file.size())
            break;
        if ((marker >= 0xE1 && marker <= 0xEF) || marker == 0xFE)
            found.push_back(
                {marker, Bytes(file.begin() + pos + 4, file.begin() + pos + 2 + length)});
        pos += 2 + length;
    }
    return found;
}

std::vector<PngChunk> PngChunkList(const Bytes& file) {
    std::vector<PngChunk> chunks;
    for (std::size_t pos = 8; pos + 12 <= file.size();) {
        const std::size_t length = static_cast<std::size_t>(file[pos]) << 24 |
                                   static_cast<std::size_t>(file[pos + 1]) << 16 |
                                   static_cast<std::size_t>(file[pos + 2]) << 8 | file[pos + 3];
        if (pos + 12 + length > file.size())
            break;
        chunks.push_back({std::string(file.begin() + pos + 4, file.begin() + pos + 8),
                          Bytes(file.begin() + pos + 8, file.begin() + pos + 8 + length)});
        pos += 12 + length;
    }
    return chunks;
}

std::vector<std::string> AncillaryChunkTypes(const Bytes& file) {
    std::vector<std::string> types;
    for (const PngChunk& c : PngChunkList(file))
        if (c.type != "IHDR" && c.type != "IDAT" && c.type != "IEND")
            types.push_back(c.type);
    return types;
}

} // namespace testkit
