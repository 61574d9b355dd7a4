// Stage 1. The loop column x processes pixel x - 1, so a whole-picture run visits the left
// border column (outside the block grid, copied unchanged) and leaves the last picture
// column alone. The 8-pixel border keeps every 3x3 window inside the plane.
//
// Rows are independent (input and output are different planes), so bands of rows go to the
// thread team. Within a row eight neighbouring pixels are smoothed side by side; each still
// gets exactly the integer sums and the final expression of the plain loop.
#include "engine/selective_smooth.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/lanes.h"

namespace JPEG {

namespace {

constexpr int kBandRows = 32;

// The plain blend trunc((c * 0.5 + q) * 2 / 3 + 0.5): (c * 0.5 + q) * 2 is the integer
// x = c + 2q, exact in double, and x / 3 + 0.5 lies 1/6, 1/2 or 5/6 above an integer for x
// = 3k + 2, 3k, 3k + 1, far from the rounding of the division, so the blend is the integer
// (x + 1) / 3.
int BlendOf(int c, int q) {
    return (c + 2 * q + 1) / 3;
}

// One pixel as the plain loop does it, for the ends of runs.
unsigned char SmoothPixel(const unsigned char* p, int t, long long W) {
    const int c = p[0];
    const int v[9] = {p[-W - 1], p[-W], p[-W + 1], p[-1], p[0], p[1], p[W - 1], p[W], p[W + 1]};
    int sum = 0, count = 0;
    for (int value : v) {
        const int weight = std::abs(value - c) < t ? 5 : 1;
        sum += weight * value;
        count += weight;
    }
    return static_cast<unsigned char>(BlendOf(c, sum / count));
}

#if defined(QUELLMARK_LANES_AVX2)
#define QUELLMARK_AVX2 __attribute__((target("avx2")))

// 16 bytes widened to 16-bit lanes.
QUELLMARK_AVX2 inline __m256i Load16(const unsigned char* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// sum / count and the blend in 16-bit integers. With t > 0 the centre is always near, so
// count = 9 + 4 n for n = 1..9 near values and sum <= 45 x 255. For such a count,
// sum / count = (sum x M) >> 19 with M = ceil(2^19 / count) (the error sum x (M count - 2^19)
// stays below 2^19); and for x + 1 <= 766, (x + 1) / 3 = ((x + 1) x 21846) >> 16. Both are
// checked here for every value they are used on.
constexpr int kLargestSum = 45 * 255;
constexpr std::uint16_t QuotientFactor(int n) {
    return static_cast<std::uint16_t>(((1u << 19) + static_cast<unsigned>(8 + 4 * n)) /
                                      static_cast<unsigned>(9 + 4 * n));
}
constexpr bool QuotientsHold() {
    for (int n = 1; n <= 9; ++n) {
        for (int sum = 0; sum <= kLargestSum; ++sum) {
            if ((static_cast<unsigned>(sum) * QuotientFactor(n)) >> 19 !=
                static_cast<unsigned>(sum / (9 + 4 * n)))
                return false;
        }
    }
    for (int x = 1; x <= 766; ++x) {
        if ((static_cast<unsigned>(x) * 21846u) >> 16 != static_cast<unsigned>(x / 3))
            return false;
    }
    return true;
}
static_assert(QuotientsHold());

// SmoothRun sixteen pixels at a time, for t > 0: the same integer sums and quotients.
// Returns where it stopped (fewer than 16 pixels before end).
QUELLMARK_AVX2 int SmoothRunAvx2(const unsigned char* in, unsigned char* out, int t, long long W,
                                 int begin, int end) {
    const __m256i threshold = _mm256_set1_epi16(static_cast<short>(t));
    const __m256i one = _mm256_set1_epi16(1);
    // The factor for n near values, its low and high bytes looked up by n (1..9) in each
    // half of the register.
    alignas(16) unsigned char lowBytes[16] = {}, highBytes[16] = {};
    for (int n = 1; n <= 9; ++n) {
        lowBytes[n] = static_cast<unsigned char>(QuotientFactor(n) & 255);
        highBytes[n] = static_cast<unsigned char>(QuotientFactor(n) >> 8);
    }
    const __m256i lowTable =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(lowBytes)));
    const __m256i highTable =
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(highBytes)));
    const __m256i lowByte = _mm256_set1_epi16(0x00FF), highByte = _mm256_set1_epi16(-256);
    const __m256i third = _mm256_set1_epi16(21846);
    int px = begin;
    for (; px + 16 <= end; px += 16) {
        const unsigned char* p = in + px;
        const __m256i c = Load16(p);
        const __m256i low = _mm256_sub_epi16(c, threshold), high = _mm256_add_epi16(c, threshold);
        const __m256i v[8] = {Load16(p - W - 1), Load16(p - W),    Load16(p - W + 1),
                              Load16(p - 1),     Load16(p + 1),    Load16(p + W - 1),
                              Load16(p + W),     Load16(p + W + 1)};
        __m256i all = c, near = one, nearSum = c; // the centre, always near
        for (const __m256i& value : v) {
            const __m256i isNear =
                _mm256_and_si256(_mm256_cmpgt_epi16(value, low), _mm256_cmpgt_epi16(high, value));
            all = _mm256_add_epi16(all, value);
            near = _mm256_sub_epi16(near, isNear);
            nearSum = _mm256_add_epi16(nearSum, _mm256_and_si256(isNear, value));
        }
        const __m256i sum = _mm256_add_epi16(all, _mm256_slli_epi16(nearSum, 2));
        // near in both bytes of its lane picks the factor's bytes.
        const __m256i index = _mm256_or_si256(near, _mm256_slli_epi16(near, 8));
        const __m256i factor =
            _mm256_or_si256(_mm256_and_si256(_mm256_shuffle_epi8(lowTable, index), lowByte),
                            _mm256_and_si256(_mm256_shuffle_epi8(highTable, index), highByte));
        const __m256i q = _mm256_srli_epi16(_mm256_mulhi_epu16(sum, factor), 3);
        const __m256i x1 = _mm256_add_epi16(_mm256_add_epi16(c, _mm256_add_epi16(q, q)), one);
        const __m256i blend = _mm256_mulhi_epu16(x1, third);
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out + px),
            _mm_packus_epi16(_mm256_castsi256_si128(blend), _mm256_extracti128_si256(blend, 1)));
    }
    return px;
}

#undef QUELLMARK_AVX2
#endif

// Pixels begin .. end-1 of one row, all with the threshold t > 0, eight at a time: weight 5
// for the near values and 1 for the others makes sum = all + 4 near and count = 9 + 4n.
void SmoothRun(const unsigned char* in, unsigned char* out, int t, long long W, int begin,
               int end) {
    using lanes::F32x4;
    using lanes::I16x8;
    using lanes::I32x4;
    const I16x8 threshold = lanes::Splat(t);
    int px = begin;
#if defined(QUELLMARK_LANES_AVX2)
    if (lanes::WideLanes())
        px = SmoothRunAvx2(in, out, t, W, begin, end);
#endif
    for (; px + 8 <= end; px += 8) {
        const unsigned char* p = in + px;
        const I16x8 c = lanes::Load8(p);
        // |v - c| < t exactly when c - t < v < c + t.
        const I16x8 low = c - threshold, high = c + threshold;
        const I16x8 v[9] = {lanes::Load8(p - W - 1),
                            lanes::Load8(p - W),
                            lanes::Load8(p - W + 1),
                            lanes::Load8(p - 1),
                            c,
                            lanes::Load8(p + 1),
                            lanes::Load8(p + W - 1),
                            lanes::Load8(p + W),
                            lanes::Load8(p + W + 1)};
        I16x8 all = {}, near = {}, nearSum = {};
        for (const I16x8& value : v) {
            const I16x8 isNear = (value > low) & (value < high); // all ones when near
            all += value;
            near -= isNear;
            nearSum += isNear & value;
        }
        // sum / count truncated. Both are exact in float (sum <= 11475), and a quotient that
        // is not an integer lies at least 1/45 away from one, far beyond float's rounding.
        // Then BlendOf: (x + 1) / 3 = trunc((x + 1.5) / 3) for x = c + 2q, whose fraction is
        // 1/6, 1/2 or 5/6, so multiplying by the float nearest 1/3 (off by far less than 1/6
        // for x < 766) keeps the integer part.
        const I16x8 sum = all + 4 * nearSum, count = 9 + 4 * near;
        auto blend = [](I32x4 s, I32x4 n, I32x4 centre) {
            const I32x4 q = __builtin_convertvector(
                __builtin_convertvector(s, F32x4) / __builtin_convertvector(n, F32x4), I32x4);
            const F32x4 x = __builtin_convertvector(centre + 2 * q, F32x4);
            return __builtin_convertvector((x + 1.5f) * (1.0f / 3), I32x4);
        };
        lanes::Store8(
            out + px,
            lanes::Narrow(blend(lanes::LowHalf(sum), lanes::LowHalf(count), lanes::LowHalf(c)),
                          blend(lanes::HighHalf(sum), lanes::HighHalf(count), lanes::HighHalf(c))));
    }
    for (; px < end; ++px)
        out[px] = SmoothPixel(in + px, t, W);
}

} // namespace

void SelectiveSmooth(const StageContext& context, double threshold, const unsigned char* input,
                     unsigned char* output, int x0, int y0, int x1, int y1) {
    const int W = context.PaddedWidth;
    const int H = context.PaddedHeight;
    x0 = std::max(x0, 1);
    y0 = std::max(y0, 1);
    x1 = std::min(x1, W - 1);
    y1 = std::min(y1, H - 1);
    if (y0 >= y1)
        return;
    // Processed pixels of a row: x0 - 1 .. x1 - 2.
    const int begin = x0 - 1, end = x1 - 1;

    // The threshold is constant along the 8 pixels of a block: runs of blocks with the same
    // threshold are smoothed in one go, runs with threshold 0 are copied.
    // Every |v - c| is below 256, so a threshold above 256 acts as 256 does (and then fits
    // the 16-bit lanes).
    auto thresholdOf = [&](int blockColumn, int blockRow) {
        const int type = context.BlockClassAt(blockColumn, blockRow);
        return std::min(static_cast<int>(threshold * (1.5 - 0.5 * type)), 256);
    };
    // The runs are the same for the eight rows of a block row: found once for them.
    struct Run {
        int begin, end, t;
    };
    auto work = [&](int firstRow, int lastRow) {
        std::vector<Run> runs;
        int runsRow = -2;
        for (int y = y0 + firstRow; y < y0 + lastRow; ++y) {
            if (y / 8 - 1 != runsRow) {
                runsRow = y / 8 - 1;
                runs.clear();
                for (int px = begin; px < end;) {
                    const int t = thresholdOf(px / 8 - 1, runsRow);
                    int runEnd = std::min(end, (px / 8 + 1) * 8);
                    while (runEnd < end && thresholdOf(runEnd / 8 - 1, runsRow) == t)
                        runEnd = std::min(end, runEnd + 8);
                    runs.push_back({px, runEnd, t});
                    px = runEnd;
                }
            }
            const long long row = static_cast<long long>(y) * W;
            for (const Run& run : runs) {
                if (run.t > 0)
                    SmoothRun(input + row, output + row, run.t, W, run.begin, run.end);
                else
                    std::copy(input + row + run.begin, input + row + run.end,
                              output + row + run.begin);
            }
        }
    };
    auto finished = [&](int firstRow, int lastRow) {
        for (int y = firstRow; y < lastRow; ++y)
            context.ReportProgress(1);
    };
    ForEachBand(context.Team, y1 - y0, kBandRows, work, finished);
}

} // namespace JPEG
