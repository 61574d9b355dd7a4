#include "imagefiles/exif_edit.h"

#include <cstdlib>
#include <memory>

#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

namespace rastra {

namespace {

struct ExifDataDeleter {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

// Sets a dimension entry of the content, in its own format; creates it (as a
// LONG) when the content has none and create is set.
void SetDimension(ExifData* data, ExifContent* content, ExifTag tag, int value, bool create) {
    ExifEntry* entry = exif_content_get_entry(content, tag);
    if (entry == nullptr) {
        if (!create) {
            return;
        }
        entry = exif_entry_new();
        if (entry == nullptr) {
            return;
        }
        exif_content_add_entry(content, entry);
        exif_entry_initialize(entry, tag);
        exif_entry_unref(entry);
        if (entry->format != EXIF_FORMAT_LONG && entry->format != EXIF_FORMAT_SHORT) {
            return;
        }
    }
    if (entry->components != 1 || entry->data == nullptr) {
        return;
    }
    const ExifByteOrder order = exif_data_get_byte_order(data);
    if (entry->format == EXIF_FORMAT_SHORT && value <= 0xFFFF) {
        exif_set_short(entry->data, order, static_cast<ExifShort>(value));
    } else if (entry->format == EXIF_FORMAT_SHORT) {
        // Too wide for a SHORT: the entry becomes a LONG.
        unsigned char* wider = static_cast<unsigned char*>(std::realloc(entry->data, 4));
        if (wider == nullptr) {
            return;
        }
        entry->data = wider;
        entry->size = 4;
        entry->format = EXIF_FORMAT_LONG;
        exif_set_long(entry->data, order, static_cast<ExifLong>(value));
    } else if (entry->format == EXIF_FORMAT_LONG) {
        exif_set_long(entry->data, order, static_cast<ExifLong>(value));
    }
}

} // namespace

bool ExifForResizedPicture(const ByteBuffer& payload, int width, int height, ByteBuffer& edited) {
    std::unique_ptr<ExifData, ExifDataDeleter> data(exif_data_new());
    if (!data) {
        return false;
    }
    // Every entry is kept as the camera wrote it: no tag dropped as unknown,
    // none added or changed to follow the standard.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_option(data.get(), EXIF_DATA_OPTION_DONT_CHANGE_MAKER_NOTE);
    exif_data_load_data(data.get(), payload.data(), static_cast<unsigned>(payload.size()));
    if (exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_EXIF_IFD_POINTER) == nullptr &&
        data->ifd[EXIF_IFD_0]->count == 0) {
        return false; // nothing libexif could read
    }
    ExifContent* exif = data->ifd[EXIF_IFD_EXIF];
    SetDimension(data.get(), exif, EXIF_TAG_PIXEL_X_DIMENSION, width, true);
    SetDimension(data.get(), exif, EXIF_TAG_PIXEL_Y_DIMENSION, height, true);
    SetDimension(data.get(), data->ifd[EXIF_IFD_0], EXIF_TAG_IMAGE_WIDTH, width, false);
    SetDimension(data.get(), data->ifd[EXIF_IFD_0], EXIF_TAG_IMAGE_LENGTH, height, false);

    // The thumbnail shows the old picture: it goes with the directory describing it.
    if (data->data != nullptr) {
        std::free(data->data);
        data->data = nullptr;
        data->size = 0;
    }
    ExifContent* thumbnail = data->ifd[EXIF_IFD_1];
    while (thumbnail->count > 0) {
        exif_content_remove_entry(thumbnail, thumbnail->entries[thumbnail->count - 1]);
    }

    unsigned char* bytes = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data.get(), &bytes, &size);
    if (bytes == nullptr || size == 0) {
        std::free(bytes);
        return false;
    }
    edited.assign(bytes, bytes + size);
    std::free(bytes);
    return true;
}

} // namespace rastra
