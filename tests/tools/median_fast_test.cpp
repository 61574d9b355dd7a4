// The sliding-histogram median against the plain filter it replaces, byte for byte: every
// shape, every radius of the dialog, pictures from one pixel up to sizes that are a
// multiple of nothing, on one thread and on several.
#include "reference/median_plain.h"
#include "tools/median_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr unsigned char kGuard = 0x5A;

struct Picture {
    int width, height, stride;
    std::vector<unsigned char> bytes;
    Picture(int w, int h, int pad)
        : width(w), height(h), stride(w * 3 + pad), bytes(std::size_t(stride) * h, kGuard) {}
    unsigned char& At(int x, int y, int c) {
        return bytes[std::size_t(y) * stride + std::size_t(x) * 3 + c];
    }
};

// Three kinds of content: noise (the median jumps about), a photo-like ramp with fine
// grain (the median creeps), and flat plateaus with a few specks (long runs of equal
// values, where counts and ranks must be exact).
Picture MakePicture(int w, int h, int kind, std::uint32_t seed) {
    Picture p(w, h, 5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                seed = seed * 1664525u + 1013904223u;
                const int noise = static_cast<int>(seed >> 24);
                int v = noise;
                if (kind == 1)
                    v = (x * 5 + y * 3 + c * 40) % 256 + (noise & 7) - 4;
                else if (kind == 2)
                    v = ((x / 4 + y / 3) % 3) * 100 + (noise < 8 ? 255 - noise : 0);
                p.At(x, y, c) = static_cast<unsigned char>(std::clamp(v, 0, 255));
            }
    return p;
}

std::vector<unsigned char> Filtered(bool fast, Picture& src, int radius, int shape, int threads) {
    Picture dst(src.width, src.height, src.stride - src.width * 3);
    const int status =
        fast ? MedianFilter(src.width, src.height, src.stride, src.bytes.data(), dst.bytes.data(),
                            radius, static_cast<unsigned char>(shape), nullptr, nullptr, threads)
             : PlainMedianFilter(src.width, src.height, src.stride, src.bytes.data(),
                                 dst.bytes.data(), radius, static_cast<unsigned char>(shape),
                                 nullptr, nullptr);
    EXPECT_EQ(status, 0);
    return dst.bytes; // guard bytes included: neither filter may write past a row
}

TEST(MedianFast, MatchesThePlainFilterByteForByte) {
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{1, 1}, {1, 13}, {17, 1}, {2, 3}, {5, 7}, {23, 19}, {61, 37}};
    const int shapes[] = {0, msX, msPlus, msSquare, msRound};
    std::uint32_t seed = 1;
    for (const Size& size : sizes)
        for (int kind = 0; kind < 3; ++kind) {
            Picture src = MakePicture(size.w, size.h, kind, ++seed);
            for (int radius = 1; radius <= 10; ++radius)
                for (int shape : shapes) {
                    const std::vector<unsigned char> want = Filtered(false, src, radius, shape, 1);
                    for (int threads : {1, 3}) {
                        const std::string what =
                            std::to_string(size.w) + "x" + std::to_string(size.h) + " kind " +
                            std::to_string(kind) + " radius " + std::to_string(radius) + " shape " +
                            std::to_string(shape) + " threads " + std::to_string(threads);
                        ASSERT_EQ(Filtered(true, src, radius, shape, threads), want) << what;
                    }
                }
        }
}

TEST(MedianFast, MatchesThePlainFilterOnATallerPictureWithManyBands) {
    // Enough rows for every thread to take several bands, an odd width and a wide stride.
    Picture src = MakePicture(97, 203, 1, 77);
    for (int shape : {msSquare, msRound, msX, msPlus})
        for (int radius : {1, 3, 10}) {
            const std::vector<unsigned char> want = Filtered(false, src, radius, shape, 1);
            for (int threads : {2, 4, 7})
                ASSERT_EQ(Filtered(true, src, radius, shape, threads), want)
                    << "shape " << shape << " radius " << radius << " threads " << threads;
        }
}

TEST(MedianFast, ColumnHistogramsWithAndWithoutVectorScansMatchThePlainFilter) {
    // The large squares' column histograms, called directly so that the plain scan of the
    // bins is checked as well on a processor that has the vector one.
    for (int kind = 0; kind < 3; ++kind) {
        Picture src = MakePicture(53, 41, kind, 500u + static_cast<unsigned>(kind));
        for (int radius : {1, 2, 6, 10, 30}) {
            const std::vector<unsigned char> want = Filtered(false, src, radius, msSquare, 1);
            for (bool vector : {false, true}) {
                Picture dst(src.width, src.height, 5);
                // Two bands, the second starting inside the picture.
                tools::MedianSquareRows(radius, src.width, src.height, src.stride, src.bytes.data(),
                                        dst.bytes.data(), 0, 17, vector);
                tools::MedianSquareRows(radius, src.width, src.height, src.stride, src.bytes.data(),
                                        dst.bytes.data(), 17, src.height, vector);
                ASSERT_EQ(dst.bytes, want)
                    << "kind " << kind << " radius " << radius << " vector " << vector;
            }
        }
    }
}

struct ProgressLog {
    const Picture* dst;
    const std::vector<unsigned char>* want;
    std::thread::id caller;
    int calls = 0;
    bool rowsComplete = true;
    bool onCaller = true;
};

void LogRow(void* target) {
    auto* log = static_cast<ProgressLog*>(target);
    const std::size_t bytes = std::size_t(++log->calls) * log->dst->stride;
    if (!std::equal(log->dst->bytes.begin(), log->dst->bytes.begin() + bytes, log->want->begin()))
        log->rowsComplete = false;
    if (std::this_thread::get_id() != log->caller)
        log->onCaller = false;
}

TEST(MedianFast, ReportsEachRowOnceInOrderOnTheCallingThread) {
    Picture src = MakePicture(31, 150, 0, 9);
    const std::vector<unsigned char> want = Filtered(false, src, 4, msRound, 1);
    for (int threads : {1, 2, 5}) {
        Picture dst(src.width, src.height, 5);
        ProgressLog log{&dst, &want, std::this_thread::get_id()};
        ASSERT_EQ(MedianFilter(src.width, src.height, src.stride, src.bytes.data(),
                               dst.bytes.data(), 4, msRound, LogRow, &log, threads),
                  0);
        EXPECT_EQ(log.calls, src.height) << threads;
        EXPECT_TRUE(log.rowsComplete) << threads;
        EXPECT_TRUE(log.onCaller) << threads;
    }
}

// A stop flag raised from the progress callback: the rows not begun are skipped, no
// more progress is reported, and the filter says it stopped; a flag never raised
// changes nothing.
struct StopAfter {
    int rows;
    int calls = 0;
    std::atomic<bool> stop{false};
};

void CountAndStop(void* target) {
    auto* s = static_cast<StopAfter*>(target);
    if (++s->calls == s->rows)
        s->stop = true;
}

TEST(MedianFast, AStopFlagEndsTheFilterBetweenBands) {
    Picture src = MakePicture(40, 400, 1, 3);
    const std::vector<unsigned char> want = Filtered(false, src, 3, msSquare, 1);
    for (int threads : {1, 3}) {
        Picture dst(src.width, src.height, 5);
        StopAfter stopAfter{8};
        EXPECT_EQ(MedianFilter(src.width, src.height, src.stride, src.bytes.data(),
                               dst.bytes.data(), 3, msSquare, CountAndStop, &stopAfter, threads,
                               &stopAfter.stop),
                  -3)
            << threads;
        EXPECT_EQ(stopAfter.calls, 8) << threads;
        // On one thread the last rows were never begun: they still hold the guard bytes
        // (other threads may have gone further before the flag went up).
        if (threads == 1) {
            EXPECT_EQ(dst.At(0, src.height - 1, 0), kGuard);
        }

        Picture whole(src.width, src.height, 5);
        StopAfter never{-1};
        EXPECT_EQ(MedianFilter(src.width, src.height, src.stride, src.bytes.data(),
                               whole.bytes.data(), 3, msSquare, CountAndStop, &never, threads,
                               &never.stop),
                  0);
        EXPECT_EQ(never.calls, src.height);
        EXPECT_TRUE(whole.bytes == want) << threads;
    }
}

} // namespace
