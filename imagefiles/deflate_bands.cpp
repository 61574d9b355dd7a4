#include "imagefiles/deflate_bands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <libdeflate.h>
#include <zlib.h>

namespace rastra {

namespace {

// Finds where the band's deflate data end and where its last block's header
// starts, by letting zlib's inflate walk the blocks (Z_BLOCK stops at each
// block boundary and reports the unused bits of the last byte it took).
// Clears the final-block bit, cuts the padding bits and appends an empty
// stored block: three zero header bits, zero bits to the byte boundary, then
// LEN 0 and NLEN 0xFFFF.
bool MakeNonFinal(ByteBuffer& packed) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) {
        return false;
    }
    z.next_in = packed.data();
    z.avail_in = static_cast<uInt>(packed.size());
    unsigned char sink[1 << 16];
    // The next block header's first bit: byte 0, bit 0 for the first block.
    std::size_t finalByte = 0;
    int finalBit = 0;
    bool found = (packed[0] & 1) != 0;
    std::size_t endBits = 0;
    bool ok = false;
    bool ended = false;
    for (;;) {
        z.next_out = sink;
        z.avail_out = sizeof sink;
        const int ret = inflate(&z, Z_BLOCK);
        if (ret == Z_STREAM_END) {
            ok = found && ended && z.avail_in == 0;
            break;
        }
        if (ret != Z_OK || (z.avail_in == 0 && z.avail_out != 0 && (z.data_type & 128) == 0)) {
            break; // never for libdeflate's own output
        }
        if ((z.data_type & 128) == 0) {
            continue;
        }
        const std::size_t used = static_cast<std::size_t>(z.next_in - packed.data());
        const int unusedBits = z.data_type & 7;
        if ((z.data_type & 64) != 0) {
            // The final block has just ended: what follows is padding.
            endBits = used * 8 - static_cast<std::size_t>(unusedBits);
            ended = true;
            continue;
        }
        // After a block that is not the final one the next header starts at
        // the first unused bit.
        const std::size_t byte = unusedBits != 0 ? used - 1 : used;
        const int bit = unusedBits != 0 ? 8 - unusedBits : 0;
        if (byte < packed.size() && ((packed[byte] >> bit) & 1) != 0) {
            finalByte = byte;
            finalBit = bit;
            found = true;
        }
    }
    inflateEnd(&z);
    if (!ok) {
        return false;
    }
    packed[finalByte] = static_cast<unsigned char>(packed[finalByte] & ~(1u << finalBit));
    const std::size_t fullBytes = endBits / 8;
    const int tailBits = static_cast<int>(endBits % 8);
    packed.resize(fullBytes + (tailBits != 0 ? 1 : 0));
    if (tailBits != 0) {
        packed.back() = static_cast<unsigned char>(packed.back() & ((1u << tailBits) - 1));
    }
    // The three header bits fit in the last byte when at least three of its bits are free.
    if (tailBits == 0 || tailBits > 5) {
        packed.push_back(0);
    }
    for (unsigned char b : {0x00, 0x00, 0xFF, 0xFF}) {
        packed.push_back(b);
    }
    return true;
}

} // namespace

BandCompressor::BandCompressor(int level) : m_pCompressor(libdeflate_alloc_compressor(level)) {}

BandCompressor::~BandCompressor() {
    libdeflate_free_compressor(m_pCompressor);
}

bool BandCompressor::Compress(const unsigned char* data, std::size_t size, bool last,
                              DeflatedBand& band) {
    if (m_pCompressor == nullptr) {
        return false;
    }
    try {
        band.packed.resize(libdeflate_deflate_compress_bound(m_pCompressor, size));
        const std::size_t bytes = libdeflate_deflate_compress(
            m_pCompressor, data, size, band.packed.data(), band.packed.size());
        if (bytes == 0) {
            return false;
        }
        band.packed.resize(bytes);
        band.packed.shrink_to_fit();
        band.adler = libdeflate_adler32(1, data, size);
        band.rawBytes = size;
        return last || MakeNonFinal(band.packed);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::size_t BandCompressor::CompressedSize(const unsigned char* data, std::size_t size) {
    if (m_pCompressor == nullptr) {
        return SIZE_MAX;
    }
    try {
        m_vScratch.resize(libdeflate_deflate_compress_bound(m_pCompressor, size));
    } catch (const std::bad_alloc&) {
        return SIZE_MAX;
    }
    const std::size_t bytes = libdeflate_deflate_compress(m_pCompressor, data, size,
                                                          m_vScratch.data(), m_vScratch.size());
    return bytes == 0 ? SIZE_MAX : bytes;
}

bool RunBands(std::size_t bands, int threads, const std::function<bool(std::size_t, int)>& job,
              DeflateProgressFn progress, void* handle) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t done = 0;
    // Every thread takes the next band until none is left; the calling thread
    // reports the bands finished (by any thread) after each of its own.
    int shown = -1;
    auto report = [&](std::size_t finished) {
        const int permille = bands == 0 ? 1000 : static_cast<int>(finished * 1000 / bands);
        if (progress != nullptr && permille > shown) {
            shown = permille;
            progress(handle, permille);
        }
    };
    auto work = [&](int worker) {
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= bands) {
                return;
            }
            bool ok = false;
            if (!failed) {
                try {
                    ok = job(i, worker);
                } catch (const std::bad_alloc&) {
                }
            }
            if (!ok) {
                failed = true;
            }
            std::size_t finished;
            {
                std::lock_guard<std::mutex> lock(mutex);
                finished = ++done;
            }
            changed.notify_all();
            if (worker == 0) {
                report(finished);
            }
        }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads && static_cast<std::size_t>(t) < bands; ++t) {
        try {
            helpers.emplace_back(work, t);
        } catch (const std::system_error&) {
            break; // the calling thread and the helpers started do the rest
        }
    }
    work(0);
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (done < bands) {
            changed.wait(lock);
            const std::size_t finished = done;
            lock.unlock();
            report(finished);
            lock.lock();
        }
    }
    for (std::thread& helper : helpers) {
        helper.join();
    }
    report(bands);
    return !failed;
}

bool JoinBands(const std::vector<DeflatedBand>& bands, ByteBuffer& out) {
    std::size_t total = 2 + 4;
    for (const DeflatedBand& band : bands) {
        total += band.packed.size();
    }
    try {
        out.clear();
        out.reserve(total);
        // CMF: deflate with a 32 KB window; FLG: the check bits make the pair
        // a multiple of 31 (0x78DA; "maximum compression" is informative only).
        out.push_back(0x78);
        out.push_back(0xDA);
        uLong adler = 1;
        for (const DeflatedBand& band : bands) {
            out.insert(out.end(), band.packed.begin(), band.packed.end());
            adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.rawBytes));
        }
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(static_cast<unsigned char>(adler >> shift));
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool DeflateInBands(const unsigned char* data, std::size_t size, int level, int threads,
                    ByteBuffer& out, DeflateProgressFn progress, void* handle) {
    const std::size_t count =
        std::max<std::size_t>(1, (size + kDeflateBandBytes - 1) / kDeflateBandBytes);
    std::vector<DeflatedBand> bands(count);
    threads = std::max(1, threads);
    std::vector<std::unique_ptr<BandCompressor>> compressors(static_cast<std::size_t>(threads));
    const bool ok = RunBands(
        count, threads,
        [&](std::size_t i, int worker) {
            auto& compressor = compressors[static_cast<std::size_t>(worker)];
            if (!compressor) {
                compressor = std::make_unique<BandCompressor>(level);
            }
            const std::size_t at = i * kDeflateBandBytes;
            return compressor->Compress(data + at, std::min(kDeflateBandBytes, size - at),
                                        i + 1 == count, bands[i]);
        },
        progress, handle);
    return ok && JoinBands(bands, out);
}

} // namespace rastra
