// Fixtures for the image-file tests, built in code: a private temporary
// folder, byte-level file access, JPEG and PNG files encoded with the codec
// libraries, and walkers over JPEG segments and PNG chunks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<unsigned char>;

// A fresh folder under the system temporary directory, removed with its content.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Dir() const { return m_dir; }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }
    // Names of the folder's entries, hidden ones included, sorted.
    std::vector<std::string> Entries() const;

private:
    std::string m_dir;
};

void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);

void PutLE16(Bytes& bytes, std::size_t offset, std::uint16_t value);
void PutLE32(Bytes& bytes, std::size_t offset, std::uint32_t value);

// A deterministic test picture: sample c of pixel (x, y), top line y = 0.
unsigned char Pattern(int x, int y, int c);

struct Marker {
    int code;
    Bytes payload;
};

// Baseline JPEG of the pattern. components 1 (grey), 3 (RGB) or 4 (CMYK);
// markers are written right after the JFIF header.
Bytes EncodeJpeg(int width, int height, int components, const std::vector<Marker>& markers = {},
                 int quality = 90);

// libjpeg's own decoding to RGB, lines top first.
std::vector<Bytes> DecodeJpegRgb(const Bytes& file);

// Segments from SOI to EOI; the scan data after SOS is skipped.
struct Segment {
    int marker;
    Bytes payload;
};
std::vector<Segment> JpegSegments(const Bytes& file);

struct Chunk {
    std::string type;
    Bytes data;
};
std::vector<Chunk> PngChunks(const Bytes& file);

// PNG of raw rows (top line first, big-endian 16-bit samples as libpng
// takes them). A palette file gets a grey ramp palette.
Bytes EncodePng(int width, int height, int colourType, int depth, const Bytes& rows);

} // namespace fixtures
