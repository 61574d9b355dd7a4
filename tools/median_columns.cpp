// Square-window median in constant time per pixel, after Perreault and Hebert: every byte
// column of the picture keeps a histogram of its 2R+1 values around the current row,
// moved down one row by one removal and one addition; a pixel's window histogram is then
// the sum of 2R+1 column histograms, kept up to date along the row by adding the column
// that enters and subtracting the one that leaves. The histograms are two-level: 16
// coarse bins of 16 values each, always kept up to date, and the 256 fine bins, kept for
// the window only in the coarse bin where the median currently lies and brought up to
// date when the median needs them. The rank and the result are those of the plain
// histogram scan; clipped windows at the border simply hold fewer columns and rows.

#include "tools/median_columns.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUELLMARK_X86 1
#endif

namespace tools {
namespace {

typedef std::uint16_t Bins __attribute__((vector_size(32))); // 16 counters

// Vectors pass by reference only: by value they would change the calling convention
// between the plain and the AVX2 code.
inline void Load(Bins& b, const std::uint16_t* p) {
    std::memcpy(&b, p, sizeof b);
}

// The number of leading bins of `b` whose running sum from `below` stays at or under k,
// and `below` advanced past them: a plain walk, whose exit the branch predictor guesses.
struct WalkScan {
    static int Scan(const Bins& b, int& below, int k) {
        int t = 0;
        while (below + b[t] <= k) {
            below += b[t];
            ++t;
        }
        return t;
    }
};

#ifdef QUELLMARK_X86
// The same count from the running sums of all 16 bins at once: no branch on the data.
struct VectorScan {
    __attribute__((target("avx2"))) static int Scan(const Bins& b, int& below, int k) {
        __m256i x;
        std::memcpy(&x, &b, sizeof x);
        x = _mm256_add_epi16(x, _mm256_slli_si256(x, 2));
        x = _mm256_add_epi16(x, _mm256_slli_si256(x, 4));
        x = _mm256_add_epi16(x, _mm256_slli_si256(x, 8));
        // The upper half adds the total of the lower half.
        const __m256i lowTotal = _mm256_shuffle_epi8(_mm256_permute2x128_si256(x, x, 0x08),
                                                     _mm256_set1_epi16(static_cast<short>(0x0F0E)));
        x = _mm256_add_epi16(x, lowTotal);
        // Counts stay far below 32768, so the signed comparison orders them right.
        const __m256i within =
            _mm256_cmpgt_epi16(_mm256_set1_epi16(static_cast<short>(k - below + 1)), x);
        const int t = __builtin_popcount(static_cast<unsigned>(_mm256_movemask_epi8(within))) / 2;
        if (t > 0) {
            alignas(32) std::uint16_t sums[16];
            _mm256_store_si256(reinterpret_cast<__m256i*>(sums), x);
            below += sums[t - 1];
        }
        return t;
    }
};
#endif

// One sweep along a row for one channel: byte columns c, c + 3, c + 6 ...
// One sweep along a row for one channel: byte columns c, c + 3, c + 6 ...
template <class Scanner>
__attribute__((always_inline)) inline void
SweepRowWith(const std::uint16_t* coarse, const std::uint16_t* fine, std::size_t columnsBytes,
             int width, int radius, int rows, int c, unsigned char* out) {
    // coarse: 16 counters per byte column; fine: 16 segments, each 16 counters per byte
    // column (segment s of column j at fine + (s * columnsBytes + j) * 16).
    Bins windowCoarse = Bins{};
    Bins windowFine[16];
    int fineAt[16]; // the x whose window each fine segment holds; -1: none yet
    std::fill(fineAt, fineAt + 16, -1);
    const auto column = [&](int x) { return std::size_t(x) * 3 + std::size_t(c); };
    const auto fineOf = [&](int s, int x) {
        return fine + (std::size_t(s) * columnsBytes + column(x)) * 16;
    };
    Bins t;
    for (int x = 0; x <= std::min(width - 1, radius); ++x)
        Load(t, coarse + column(x) * 16), windowCoarse += t;

    for (int x = 0; x < width; ++x) {
        if (x > 0) {
            if (x + radius <= width - 1)
                Load(t, coarse + column(x + radius) * 16), windowCoarse += t;
            if (x - radius - 1 >= 0)
                Load(t, coarse + column(x - radius - 1) * 16), windowCoarse -= t;
        }
        const int left = std::max(0, x - radius), right = std::min(width - 1, x + radius);
        const int k = (right - left + 1) * rows / 2;

        int below = 0;
        const int s = Scanner::Scan(windowCoarse, below, k);

        // Bring the fine segment of s to this window: step by step from where it was when
        // that is shorter than summing the window's columns afresh.
        Bins& seg = windowFine[s];
        const int from = fineAt[s];
        if (from >= 0 && 2 * (x - from) < right - left + 1) {
            for (int xx = from + 1; xx <= x; ++xx) {
                if (xx + radius <= width - 1)
                    Load(t, fineOf(s, xx + radius)), seg += t;
                if (xx - radius - 1 >= 0)
                    Load(t, fineOf(s, xx - radius - 1)), seg -= t;
            }
        } else {
            seg = Bins{};
            for (int col = left; col <= right; ++col)
                Load(t, fineOf(s, col)), seg += t;
        }
        fineAt[s] = x;

        const int v = Scanner::Scan(seg, below, k);
        out[column(x)] = static_cast<unsigned char>(s * 16 + v);
    }
}

void SweepRowPlain(const std::uint16_t* coarse, const std::uint16_t* fine, std::size_t columnsBytes,
                   int width, int radius, int rows, int c, unsigned char* out) {
    SweepRowWith<WalkScan>(coarse, fine, columnsBytes, width, radius, rows, c, out);
}

#ifdef QUELLMARK_X86
__attribute__((target("avx2"))) void SweepRowAvx2(const std::uint16_t* coarse,
                                                  const std::uint16_t* fine,
                                                  std::size_t columnsBytes, int width, int radius,
                                                  int rows, int c, unsigned char* out) {
    SweepRowWith<VectorScan>(coarse, fine, columnsBytes, width, radius, rows, c, out);
}
#endif

void SweepRow(const std::uint16_t* coarse, const std::uint16_t* fine, std::size_t columnsBytes,
              int width, int radius, int rows, int c, unsigned char* out, bool allowVector) {
#ifdef QUELLMARK_X86
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && allowVector) {
        SweepRowAvx2(coarse, fine, columnsBytes, width, radius, rows, c, out);
        return;
    }
#endif
    SweepRowPlain(coarse, fine, columnsBytes, width, radius, rows, c, out);
}

} // namespace

void MedianSquareRows(int radius, int width, int height, std::ptrdiff_t stride,
                      const unsigned char* src, unsigned char* dst, int y0, int y1,
                      bool allowVector) {
    const std::size_t columns = std::size_t(width) * 3;
    std::vector<std::uint16_t> coarse(columns * 16, 0), fine(columns * 256, 0);
    const auto update = [&](int row, int delta) {
        const unsigned char* p = src + std::ptrdiff_t(row) * stride;
        for (std::size_t j = 0; j < columns; ++j) {
            const unsigned v = p[j];
            coarse[j * 16 + (v >> 4)] += static_cast<std::uint16_t>(delta);
            fine[((v >> 4) * columns + j) * 16 + (v & 15)] += static_cast<std::uint16_t>(delta);
        }
    };
    // The column histograms of row y0: rows y0 - R .. y0 + R inside the picture.
    for (int row = std::max(0, y0 - radius); row <= std::min(height - 1, y0 + radius); ++row)
        update(row, 1);
    for (int y = y0; y < y1; ++y) {
        if (y > y0) {
            if (y - radius - 1 >= 0)
                update(y - radius - 1, -1);
            if (y + radius <= height - 1)
                update(y + radius, 1);
        }
        const int rows = std::min(height - 1, y + radius) - std::max(0, y - radius) + 1;
        unsigned char* out = dst + std::ptrdiff_t(y) * stride;
        for (int c = 0; c < 3; ++c)
            SweepRow(coarse.data(), fine.data(), columns, width, radius, rows, c, out, allowVector);
    }
}

} // namespace tools
