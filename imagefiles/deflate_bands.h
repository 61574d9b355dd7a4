// One zlib stream made of independently compressed bands, so that several
// threads can share the compression. Each band is a raw deflate stream from
// libdeflate; every band but the last loses its final-block bit and ends in an
// empty stored block, which brings it to a byte boundary (as zlib's sync
// flush does), so the bands follow one another as one valid deflate stream.
// The bands share no history, as after zlib's full flush; the Adler-32 sums
// of the bands are joined with zlib's adler32_combine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "imagefiles/byte_buffer.h"

struct libdeflate_compressor;

namespace rastra {

// Receives the share of the work done so far, 0..1000, on the calling thread.
using DeflateProgressFn = void (*)(void* handle, int permille);

struct DeflatedBand {
    ByteBuffer packed;        // raw deflate data, joinable unless it is the last band
    std::uint32_t adler = 1;  // Adler-32 of the band's uncompressed bytes
    std::size_t rawBytes = 0; // the band's uncompressed size
};

// libdeflate's compressor at one level (0..12), for one thread at a time.
class BandCompressor {
public:
    explicit BandCompressor(int level);
    ~BandCompressor();
    BandCompressor(const BandCompressor&) = delete;
    BandCompressor& operator=(const BandCompressor&) = delete;
    bool IsValid() const { return m_pCompressor != nullptr; }
    // Compresses size bytes into band; false when memory runs out.
    bool Compress(const unsigned char* data, std::size_t size, bool last, DeflatedBand& band);
    // The compressed size alone (no joining), for choosing between inputs.
    std::size_t CompressedSize(const unsigned char* data, std::size_t size);

private:
    libdeflate_compressor* m_pCompressor = nullptr;
    ByteBuffer m_vScratch;
};

// Runs job(band, worker) for every band on up to `threads` threads, the
// calling thread among them (worker 0); worker numbers are below `threads`.
// Reports the share of bands done through progress on the calling thread.
// False when a job returned false.
bool RunBands(std::size_t bands, int threads, const std::function<bool(std::size_t, int)>& job,
              DeflateProgressFn progress = nullptr, void* handle = nullptr);

// The zlib stream of the bands in order: header, their data, Adler-32.
bool JoinBands(const std::vector<DeflatedBand>& bands, ByteBuffer& out);

// Input split into bands of this many bytes, whatever the thread count, so the
// same input always gives the same bytes.
inline constexpr std::size_t kDeflateBandBytes = 2u << 20;

// The composition of the above for a plain buffer.
bool DeflateInBands(const unsigned char* data, std::size_t size, int level, int threads,
                    ByteBuffer& out, DeflateProgressFn progress = nullptr, void* handle = nullptr);

} // namespace rastra
