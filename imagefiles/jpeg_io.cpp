// JPEG files through libjpeg (version-62 interface): decoding to 8-bit RGB
// bottom-up pictures with the first APP1 payload (and on request every
// segment describing the picture) kept, and baseline encoding at a given
// quality with such segments written right after the JFIF header.
//
// A library error leaves through the error exit with a longjmp. Each jump
// target sits in a small function whose locals have no destructors and do
// not change after setjmp; the codec record, the error manager (with its own
// jmp_buf, so threads never share one) and the stream live in the caller,
// which destroys them on every path.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "imagefiles/decode_watcher.h"
#include "imagefiles/image_codecs.h"
#include "imagefiles/jpeg_guard.h"
#include "imagefiles/picture_limits.h"
#include "imagefiles/picture_metadata.h"
#include "imagefiles/safe_write.h"

namespace rastra {

namespace {

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Formats no message: control goes straight back to the routine that set the target.
void JpegJumpExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

struct DecoderGuard {
    jpeg_decompress_struct* cinfo;
    std::FILE* stream;
    ~DecoderGuard() {
        jpeg_destroy_decompress(cinfo);
        std::fclose(stream);
    }
};

struct EncoderGuard {
    jpeg_compress_struct* cinfo;
    ~EncoderGuard() { jpeg_destroy_compress(cinfo); }
};

bool StartDecoding(jpeg_decompress_struct* cinfo, JpegReadGuard* guard, std::FILE* stream,
                   bool captureApp1, bool captureAll, std::uint64_t maxPictureBytes) {
    if (setjmp(guard->Jump())) {
        return false;
    }
    guard->Create(*cinfo);
    jpeg_stdio_src(cinfo, stream);
    if (captureApp1) {
        jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
    }
    if (captureAll) {
        // The segments that describe the picture, kept for its outputs.
        for (int marker : {kMarkerApp1, kMarkerApp2, kMarkerApp13, kMarkerCom}) {
            jpeg_save_markers(cinfo, marker, 0xFFFF);
        }
    }
    jpeg_read_header(cinfo, TRUE);
    if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK) {
        guard->Refuse(ReadFailure::Cmyk);
        return false;
    }
    cinfo->out_color_space = JCS_RGB;
    // Refused before the decompressor allocates anything of the picture's size.
    if (!guard->AdmitsPicture(*cinfo)) {
        return false;
    }
    if (!PictureFits(cinfo->image_width, cinfo->image_height, 3, maxPictureBytes)) {
        guard->Refuse(ReadFailure::TooLarge);
        return false;
    }
    jpeg_start_decompress(cinfo);
    return cinfo->output_components == 3;
}

// The file's first line lands in the last row, as a bottom-up picture requires. The lines
// are decoded straight into the picture's rows, as many at a time as libjpeg gives, and the
// watcher hears of them after each call.
bool DecodeRows(jpeg_decompress_struct* cinfo, JpegReadGuard* guard, unsigned char** rows,
                DecodeWatcher* watcher) {
    if (setjmp(guard->Jump())) {
        return false;
    }
    const JDIMENSION height = cinfo->output_height;
    // Lines in file order; the pool goes with the decompressor.
    auto* lines = static_cast<JSAMPARRAY>((*cinfo->mem->alloc_large)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, height * sizeof(JSAMPROW)));
    for (JDIMENSION k = 0; k < height; ++k) {
        lines[k] = rows[height - 1 - k];
    }
    // Lines the watcher already holds are decoded into a row of their own, so that nobody
    // reading them meets a write.
    const int kept = watcher != nullptr ? watcher->LinesKept() : 0;
    if (kept > 0) {
        auto* spare = static_cast<JSAMPROW>(
            (*cinfo->mem->alloc_large)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                       static_cast<std::size_t>(cinfo->output_width) * 3));
        for (JDIMENSION k = 0; k < std::min<JDIMENSION>(height, static_cast<JDIMENSION>(kept)); ++k)
            lines[k] = spare;
    }
    while (cinfo->output_scanline < height) {
        const JDIMENSION at = cinfo->output_scanline;
        if (jpeg_read_scanlines(cinfo, lines + at, std::min<JDIMENSION>(height - at, 16)) == 0) {
            return false;
        }
        if (watcher != nullptr) {
            watcher->LinesDone(static_cast<int>(cinfo->output_scanline));
        }
    }
    return true;
}

bool FinishDecoding(jpeg_decompress_struct* cinfo, JpegReadGuard* guard) {
    if (setjmp(guard->Jump())) {
        return false;
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

bool Decode(const std::string& name, Image& image, bool captureApp1, ByteBuffer& app1,
            std::uint64_t maxPictureBytes, const PictureBudget& budget, ReadProblem& problem,
            PictureMetadata* metadata, DecodeWatcher* watcher) {
    problem = ReadProblem();
    // Made first, so that it outlives the stream (closed by the guard below).
    const std::unique_ptr<char[]> buffer(new char[kJpegReadBuffer]);
    std::FILE* stream = std::fopen(name.c_str(), "rb");
    struct stat info {};
    if (stream != nullptr && fstat(fileno(stream), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(stream);
        stream = nullptr;
        errno = EISDIR;
    }
    if (stream == nullptr) {
        problem.Kind = ReadFailure::CannotOpen;
        problem.Detail = std::strerror(errno);
        return false;
    }
    std::setvbuf(stream, buffer.get(), _IOFBF, kJpegReadBuffer);
    JpegReadGuard guard(budget);
    jpeg_decompress_struct cinfo{};
    guard.Attach(cinfo);
    DecoderGuard closer{&cinfo, stream};

    if (!StartDecoding(&cinfo, &guard, stream, captureApp1, metadata != nullptr, maxPictureBytes)) {
        problem = guard.Failure(stream, 0);
        return false;
    }
    image.Create(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height), ifRGB,
                 st8, orBottomUp);
    if (!image.IsValid()) {
        problem.Kind = ReadFailure::OutOfMemory;
        return false;
    }
    if (watcher != nullptr) {
        watcher->Started(image);
    }
    if (!DecodeRows(&cinfo, &guard, image.m_ppRows, watcher)) {
        problem = guard.Failure(stream, 0);
        return false;
    }
    if (metadata != nullptr) {
        *metadata = PictureMetadata();
        metadata->grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
        for (jpeg_saved_marker_ptr marker = cinfo.marker_list; marker != nullptr;
             marker = marker->next) {
            metadata->segments.push_back(
                {marker->marker, ByteBuffer(marker->data, marker->data + marker->data_length)});
        }
    }
    if (captureApp1) {
        for (jpeg_saved_marker_ptr marker = cinfo.marker_list; marker != nullptr;
             marker = marker->next) {
            if (marker->marker == JPEG_APP0 + 1) {
                app1.assign(marker->data, marker->data + marker->data_length);
                break;
            }
        }
        // Reads on to the end of the image data; without capture the
        // decompressor is destroyed unfinished.
        if (!FinishDecoding(&cinfo, &guard)) {
            problem = guard.Failure(stream, 0);
            return false;
        }
    }
    problem = guard.Warnings();
    return true;
}

bool Encode(jpeg_compress_struct* cinfo, JpegErrorManager* err, std::FILE* stream, JDIMENSION width,
            JDIMENSION height, bool grey, unsigned char* const* lines, int quality,
            const std::vector<JpegSegment>* segments) {
    if (setjmp(err->jump)) {
        return false;
    }
    jpeg_create_compress(cinfo);
    jpeg_stdio_dest(cinfo, stream);
    cinfo->image_width = width;
    cinfo->image_height = height;
    cinfo->input_components = grey ? 1 : 3;
    cinfo->in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    // Writes SOI and the JFIF APP0; the tables and the frame follow the first line.
    jpeg_start_compress(cinfo, TRUE);
    for (const JpegSegment& segment : *segments) {
        jpeg_write_marker(cinfo, segment.marker, segment.payload.data(),
                          static_cast<unsigned>(segment.payload.size()));
    }
    while (cinfo->next_scanline < cinfo->image_height) {
        JSAMPROW line = lines[cinfo->next_scanline];
        jpeg_write_scanlines(cinfo, &line, 1);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

} // namespace

bool ReadJpeg(const std::string& name, Image& image, bool captureApp1, ByteBuffer& app1,
              std::uint64_t maxPictureBytes) {
    PictureBudget unbounded;
    unbounded.MaxRepairBytes = UINT64_MAX;
    ReadProblem problem;
    return Decode(name, image, captureApp1, app1, maxPictureBytes, unbounded, problem, nullptr,
                  nullptr);
}

bool ReadJpeg(const std::string& name, Image& image, bool captureApp1, ByteBuffer& app1,
              const PictureBudget& budget, ReadProblem& problem, PictureMetadata* metadata,
              DecodeWatcher* watcher) {
    return Decode(name, image, captureApp1, app1, kMaxPictureBytes, budget, problem, metadata,
                  watcher);
}

bool WriteJpeg(const std::string& name, const Image& image, int quality, bool writeApp1,
               const ByteBuffer& app1, const WriteTarget& where) {
    // Only an 8-bit RGB picture, as the save command makes it.
    if (image.m_nFormat != ifRGB || (writeApp1 && app1.size() > kMaxApp1Bytes)) {
        return false;
    }
    std::vector<JpegSegment> segments;
    if (writeApp1 && !app1.empty()) {
        segments.push_back({kMarkerApp1, app1});
    }
    return WriteJpeg(name, image, quality, segments, where);
}

bool WriteJpeg(const std::string& name, const Image& image, int quality,
               const std::vector<JpegSegment>& segments, const WriteTarget& where) {
    quality = std::clamp(quality, 0, 100);
    // Everything that can be checked is checked before the disk is touched.
    if (!image.IsValid() || (image.m_nFormat != ifRGB && image.m_nFormat != ifGray) ||
        image.m_nSampleType != st8) {
        return false;
    }
    for (const JpegSegment& segment : segments) {
        if (segment.payload.size() > kMaxApp1Bytes || segment.marker < 0xE0 ||
            segment.marker > 0xFE) {
            return false;
        }
    }
    // Lines in file order, top line first.
    std::vector<unsigned char*> lines(static_cast<std::size_t>(image.m_nHeight));
    for (int k = 0; k < image.m_nHeight; ++k) {
        lines[k] = image.LineFromTop(k);
    }

    SafeWrite target(name, where.replace);
    std::FILE* stream = target.Begin() ? target.Stream() : nullptr;
    if (stream == nullptr) {
        return false;
    }
    JpegErrorManager err{};
    jpeg_compress_struct cinfo{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegJumpExit;
    bool ok = false;
    {
        EncoderGuard guard{&cinfo};
        ok = Encode(&cinfo, &err, stream, static_cast<JDIMENSION>(image.m_nWidth),
                    static_cast<JDIMENSION>(image.m_nHeight), image.m_nFormat == ifGray,
                    lines.data(), quality, &segments);
    }
    return ok ? target.Commit() : target.Abort();
}

} // namespace rastra
