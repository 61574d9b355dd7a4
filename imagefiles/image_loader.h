// The one entry point for reading and writing picture files: picks BMP, JPEG
// or PNG from a code or the file name and keeps the APP1 (EXIF) payload of
// the last JPEG read so a later JPEG save can carry it.
#pragma once

#include <functional>
#include <string>

#include "imagefiles/byte_buffer.h"
#include "imagefiles/picture_budget.h"
#include "imagefiles/picture_metadata.h"
#include "imagefiles/png_encoder.h"
#include "imagefiles/read_problem.h"
#include "imagefiles/safe_write.h"
#include "imaging/image.h"

namespace rastra {

class DecodeWatcher;

enum FileFormat { ffBMP = 0, ffJPEG = 2, ffPNG = 3, ffByName = 9 };

// Loaders are used as local objects of their concrete type, so the interface
// has no virtual destructor (and cannot be deleted through).
class ImageLoader {
public:
    virtual bool EnumFormats(const std::function<void(int)>& callback) = 0;
    virtual bool IsAvailable() = 0;
    virtual int FormatFromName(const std::string& name) = 0;
    virtual bool Load(const std::string& name, Image& image, int format, bool captureApp1) = 0;
    virtual bool Save(const std::string& name, const Image& image, int format, int quality,
                      bool writeApp1) = 0;

protected:
    ~ImageLoader() = default;
};

class SimpleImageLoader : public ImageLoader {
public:
    // Calls the callback with ffBMP, ffJPEG, ffPNG in that order.
    bool EnumFormats(const std::function<void(int)>& callback) override;
    bool IsAvailable() override { return true; }
    // By the extension of the part after the last backslash: jpg/jpeg, png,
    // bmp (any case); ffByName for anything else.
    int FormatFromName(const std::string& name) override;
    // Empties the APP1 buffer first; with ffJPEG and captureApp1 it then
    // holds the file's first APP1 payload.
    bool Load(const std::string& name, Image& image, int format, bool captureApp1) override;
    // quality (1..100) and writeApp1 matter for ffJPEG only.
    bool Save(const std::string& name, const Image& image, int format, int quality,
              bool writeApp1) override;
    virtual void GetApp1(ByteBuffer& buffer);
    virtual void SetApp1(const ByteBuffer& buffer);
    // How PNG files are written (compression 0..9, threads, progress).
    void SetPngSettings(const PngWriteSettings& settings) { m_PngSettings = settings; }
    // Whether Save may replace a file that exists at the target (by default
    // it may not: the save fails, the file stays).
    void SetReplace(Replace replace) { m_Replace = replace; }
    // The segments describing the picture of the last JPEG read with
    // captureApp1 (empty after any other Load).
    const PictureMetadata& Metadata() const { return m_Metadata; }
    // What later saves write instead of the APP1 payload: these segments
    // after a JPEG file's JFIF header (an ifGray picture then gives a grey
    // JPEG file), these chunks in a PNG file.
    void SetOutputMetadata(std::vector<JpegSegment> jpeg, std::vector<PngChunk> png);

    // JPEG files are read under this budget (size and scans).
    void SetBudget(const PictureBudget& budget) { m_Budget = budget; }
    // Told of the picture and its lines as JPEG files decode (see decode_watcher.h); null
    // (the default) for none. The watcher must outlive the loads it watches.
    void SetDecodeWatcher(DecodeWatcher* watcher) { m_pWatcher = watcher; }
    // Why the last Load failed, or whether the JPEG it read was damaged.
    const ReadProblem& LastProblem() const { return m_Problem; }

    ByteBuffer m_vApp1;

private:
    PngWriteSettings m_PngSettings;
    Replace m_Replace = Replace::No;
    PictureMetadata m_Metadata;
    bool m_bOutputMetadata = false;
    std::vector<JpegSegment> m_vJpegSegments;
    std::vector<PngChunk> m_vPngChunks;
    PictureBudget m_Budget;
    ReadProblem m_Problem;
    DecodeWatcher* m_pWatcher = nullptr;
};

} // namespace rastra
