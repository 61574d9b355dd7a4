// The format routines behind rastra::SimpleImageLoader. The readers refuse a
// picture whose pixel memory would exceed maxPictureBytes before allocating
// it; the writers put their file in place only after a complete, checked
// write, over an existing file only when the target allows it (safe_write.h).
#pragma once

#include <cstdint>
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
class File;

bool ReadBmp(const std::string& name, Image& image,
             std::uint64_t maxPictureBytes = kMaxPictureBytes);
bool WriteBmp(const std::string& name, const Image& image, const WriteTarget& target = {});
// Checks the file header's signature and the information header's size;
// reports the stored offset of the pixel data.
bool CheckBmpHeader(File& file, std::uint32_t& pixelOffset);

// With captureApp1, app1 receives the payload of the file's first APP1 segment.
bool ReadJpeg(const std::string& name, Image& image, bool captureApp1, ByteBuffer& app1,
              std::uint64_t maxPictureBytes = kMaxPictureBytes);
// The same read for a picture meant for repair: refused beyond the budget (size and
// scans) before its memory is taken. problem says why a read failed, and after one that
// succeeded whether the data was damaged (what was missing reads as grey).
// With metadata, it receives the file's APP1, APP2, APP13 and COM segments in file order;
// with a watcher, that is told of the picture and of its lines as they are decoded.
bool ReadJpeg(const std::string& name, Image& image, bool captureApp1, ByteBuffer& app1,
              const PictureBudget& budget, ReadProblem& problem,
              PictureMetadata* metadata = nullptr, DecodeWatcher* watcher = nullptr);
// quality is clamped to 0..100; with writeApp1 a non-empty app1 becomes an
// APP1 segment right after the JFIF header.
bool WriteJpeg(const std::string& name, const Image& image, int quality, bool writeApp1,
               const ByteBuffer& app1, const WriteTarget& target = {});
// The same with the given segments after the JFIF header; an 8-bit ifGray
// picture gives a one-component (grey) file.
bool WriteJpeg(const std::string& name, const Image& image, int quality,
               const std::vector<JpegSegment>& segments, const WriteTarget& target = {});

bool ReadPng(const std::string& name, Image& image,
             std::uint64_t maxPictureBytes = kMaxPictureBytes);
// The chunks go between IHDR and IDAT.
bool WritePng(const std::string& name, const Image& image, const PngWriteSettings& settings = {},
              const std::vector<PngChunk>& chunks = {}, const WriteTarget& target = {});

} // namespace rastra
