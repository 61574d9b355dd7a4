// Stage 2. Pass 1 filters along rows across the vertical block edges, pass 2 along columns
// across the horizontal ones. Pass 2 judges flatness on the test plane (the stage 1 output)
// but filters the samples pass 1 has already treated. Only edges between two flat blocks
// are touched; an edge against the border (class Outside) never is.
//
// The fast path filters 16 lines side by side in integers: pass 1 in bands of rows, pass 2
// in strips of columns, each band or strip a task of the thread team.
#include "engine/deblock_edges.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/lanes.h"

namespace JPEG {

int EdgeFlatness(const double a[16], double limit) {
    int flat = 0;
    for (int k = 4; k <= 12; ++k) {
        if (std::fabs(a[k] - a[k + 1]) <= limit)
            ++flat;
    }
    return flat;
}

bool StrongEdgeFilter(const double a[16], double b[16], double limit) {
    const auto [lo, hi] = std::minmax_element(a, a + 16);
    if (*hi - *lo > limit)
        return false;
    for (int k = 4; k <= 11; ++k) {
        b[k] = (a[k - 4] + a[k - 3] + 2 * a[k - 2] + 2 * a[k - 1] + 4 * a[k] + 2 * a[k + 1] +
                2 * a[k + 2] + a[k + 3] + a[k + 4]) *
               0.0625;
    }
    return true;
}

bool WeakEdgeFilter(const double a[16], double b[16], double limit) {
    const auto [lo, hi] = std::minmax_element(a + 6, a + 10);
    if (*hi - *lo > limit)
        return false;
    b[7] = (2 * a[6] + 4 * a[7] + 2 * a[8]) * 0.125;
    b[8] = (2 * a[7] + 4 * a[8] + 2 * a[9]) * 0.125;
    return true;
}

namespace {

using lanes::I16x8;

constexpr int kLanes = 8; // lines filtered side by side

using Tile = I16x8[16]; // sample k of line l at [k][l]

// The samples are integers, so the double comparisons of the helpers above become integer
// ones against the limits rounded down: |d| <= limit exactly when |d| <= floor(limit).
struct Limits {
    I16x8 flat, strong, weak;
};

Limits LimitsFor(double s) {
    auto down = [](double limit) {
        return lanes::Splat(static_cast<int>(std::floor(std::min(limit, 1024.0))));
    };
    return {down(s * 0.5), down(s), down(2 * s)};
}

// Filters eight lines at once, each exactly as FilterLine would: flatness judged on f, the
// filters applied to a. Both filters' sums are integers times 1/16 or 1/8, exact in double,
// so trunc(b + 0.5) is the integer (sum + 8) / 16 or (sum + 4) / 8. On return a holds the
// lines as they are written back (unchanged where no filter ran); the result marks the
// lines a filter changed or rewrote.
I16x8 FilterLines(Tile& a, const Tile& f, I16x8 active, const Limits& limits) {
    I16x8 flat = {};
    for (int k = 4; k <= 12; ++k)
        flat -= lanes::Abs(f[k] - f[k + 1]) <= limits.flat; // a true lane is -1
    I16x8 lo = a[0], hi = a[0];
    for (int k = 1; k < 16; ++k) {
        lo = lanes::Min(lo, a[k]);
        hi = lanes::Max(hi, a[k]);
    }
    const I16x8 lo4 = lanes::Min(lanes::Min(a[6], a[7]), lanes::Min(a[8], a[9]));
    const I16x8 hi4 = lanes::Max(lanes::Max(a[6], a[7]), lanes::Max(a[8], a[9]));
    const I16x8 useStrong = active & (flat > 7) & (hi - lo <= limits.strong);
    const I16x8 useWeak = active & ~useStrong & (hi4 - lo4 <= limits.weak);

    I16x8 strong[16];
    for (int k = 4; k <= 11; ++k) {
        const I16x8 sum = a[k - 4] + a[k - 3] + 2 * a[k - 2] + 2 * a[k - 1] + 4 * a[k] +
                          2 * a[k + 1] + 2 * a[k + 2] + a[k + 3] + a[k + 4];
        strong[k] = (sum + 8) >> 4;
    }
    const I16x8 weak7 = (2 * a[6] + 4 * a[7] + 2 * a[8] + 4) >> 3;
    const I16x8 weak8 = (2 * a[7] + 4 * a[8] + 2 * a[9] + 4) >> 3;
    for (int k = 4; k <= 11; ++k)
        a[k] = lanes::Select(useStrong, strong[k], a[k]);
    a[7] = lanes::Select(useWeak, weak7, a[7]);
    a[8] = lanes::Select(useWeak, weak8, a[8]);
    return useStrong | useWeak;
}

#if defined(QUELLMARK_LANES_AVX2)
#define QUELLMARK_AVX2 __attribute__((target("avx2")))

// x <= limit, lane by lane (all ones where true).
QUELLMARK_AVX2 inline __m256i AtMost(__m256i x, __m256i limit) {
    return _mm256_xor_si256(_mm256_cmpgt_epi16(x, limit), _mm256_set1_epi16(-1));
}

// (2 left + 4 centre + 2 right + 4) >> 3, the weak filter's rounded value.
QUELLMARK_AVX2 inline __m256i WeakSum(__m256i left, __m256i centre, __m256i right) {
    const __m256i sum = _mm256_add_epi16(_mm256_slli_epi16(_mm256_add_epi16(left, right), 1),
                                         _mm256_slli_epi16(centre, 2));
    return _mm256_srai_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(4)), 3);
}

// FilterLines on sixteen lines: the same integer steps, lane for lane. Every read of f comes
// before the first write to a, so f may be a itself.
QUELLMARK_AVX2 __m256i FilterLines16(__m256i a[16], const __m256i f[16], __m256i active,
                                     const Limits& limits) {
    const __m256i flatLimit = _mm256_set1_epi16(limits.flat[0]);
    const __m256i strongLimit = _mm256_set1_epi16(limits.strong[0]);
    const __m256i weakLimit = _mm256_set1_epi16(limits.weak[0]);
    __m256i flat = _mm256_setzero_si256();
    for (int k = 4; k <= 12; ++k)
        flat = _mm256_sub_epi16(
            flat, AtMost(_mm256_abs_epi16(_mm256_sub_epi16(f[k], f[k + 1])), flatLimit));
    __m256i lo = a[0], hi = a[0];
    for (int k = 1; k < 16; ++k) {
        lo = _mm256_min_epi16(lo, a[k]);
        hi = _mm256_max_epi16(hi, a[k]);
    }
    const __m256i lo4 =
        _mm256_min_epi16(_mm256_min_epi16(a[6], a[7]), _mm256_min_epi16(a[8], a[9]));
    const __m256i hi4 =
        _mm256_max_epi16(_mm256_max_epi16(a[6], a[7]), _mm256_max_epi16(a[8], a[9]));
    const __m256i useStrong =
        _mm256_and_si256(_mm256_and_si256(active, _mm256_cmpgt_epi16(flat, _mm256_set1_epi16(7))),
                         AtMost(_mm256_sub_epi16(hi, lo), strongLimit));
    const __m256i useWeak = _mm256_andnot_si256(
        useStrong, _mm256_and_si256(active, AtMost(_mm256_sub_epi16(hi4, lo4), weakLimit)));

    __m256i strong[16];
    for (int k = 4; k <= 11; ++k) {
        const __m256i ones = _mm256_add_epi16(_mm256_add_epi16(a[k - 4], a[k - 3]),
                                              _mm256_add_epi16(a[k + 3], a[k + 4]));
        const __m256i twos = _mm256_add_epi16(_mm256_add_epi16(a[k - 2], a[k - 1]),
                                              _mm256_add_epi16(a[k + 1], a[k + 2]));
        const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(ones, _mm256_slli_epi16(twos, 1)),
                                             _mm256_slli_epi16(a[k], 2));
        strong[k] = _mm256_srai_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(8)), 4);
    }
    const __m256i weak7 = WeakSum(a[6], a[7], a[8]);
    const __m256i weak8 = WeakSum(a[7], a[8], a[9]);
    for (int k = 4; k <= 11; ++k)
        a[k] = _mm256_blendv_epi8(a[k], strong[k], useStrong);
    a[7] = _mm256_blendv_epi8(a[7], weak7, useWeak);
    a[8] = _mm256_blendv_epi8(a[8], weak8, useWeak);
    return _mm256_or_si256(useStrong, useWeak);
}

// Sixteen rows' lines across the vertical edge at column e, from row y on, as the 8-row
// code does them: the 16 x 16 samples turned sample-major, filtered, samples 4..11 turned
// back and stored for the lines a filter changed. flags: 0 or -1 per row.
QUELLMARK_AVX2 void DeblockRows16(const unsigned char* test, unsigned char* filter,
                                  long long stride, int y, int e, const short flags[16],
                                  const Limits& limits) {
    const __m256i active = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(flags));
    // Row l in the low half, row l + 8 in the high half.
    __m256i r[8];
    for (int l = 0; l < 8; ++l) {
        const unsigned char* p = test + (y + l) * stride + (e - 8);
        r[l] = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8 * stride)), 1);
    }
    // Three rounds of interleaving within each half: d[j] holds samples 2j and 2j + 1 of
    // rows 0..7 (low half) and 8..15 (high half), eight bytes each.
    __m256i b[8], c[8], d[8];
    for (int i = 0; i < 4; ++i) {
        b[2 * i] = _mm256_unpacklo_epi8(r[2 * i], r[2 * i + 1]);
        b[2 * i + 1] = _mm256_unpackhi_epi8(r[2 * i], r[2 * i + 1]);
    }
    for (int h = 0; h < 2; ++h) {
        const int o = 4 * h;
        c[o] = _mm256_unpacklo_epi16(b[o], b[o + 2]);
        c[o + 1] = _mm256_unpackhi_epi16(b[o], b[o + 2]);
        c[o + 2] = _mm256_unpacklo_epi16(b[o + 1], b[o + 3]);
        c[o + 3] = _mm256_unpackhi_epi16(b[o + 1], b[o + 3]);
    }
    for (int i = 0; i < 4; ++i) {
        d[2 * i] = _mm256_unpacklo_epi32(c[i], c[i + 4]);
        d[2 * i + 1] = _mm256_unpackhi_epi32(c[i], c[i + 4]);
    }
    __m256i a[16];
    for (int j = 0; j < 8; ++j) {
        const __m256i s = _mm256_permute4x64_epi64(d[j], 0xD8);
        a[2 * j] = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(s));
        a[2 * j + 1] = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(s, 1));
    }
    // Flatness is judged on the same samples: FilterLines16 reads all of f before it
    // writes to a.
    const int ok = _mm256_movemask_epi8(FilterLines16(a, a, active, limits));
    if (ok == 0)
        return;
    // Samples 4..11 back to bytes, line-major: g[j] holds lines 2j and 2j + 1.
    __m128i s[8], e8[8], f[8], g[8];
    for (int k = 0; k < 8; ++k)
        s[k] = _mm_packus_epi16(_mm256_castsi256_si128(a[k + 4]),
                                _mm256_extracti128_si256(a[k + 4], 1));
    for (int i = 0; i < 4; ++i) {
        e8[2 * i] = _mm_unpacklo_epi8(s[2 * i], s[2 * i + 1]);
        e8[2 * i + 1] = _mm_unpackhi_epi8(s[2 * i], s[2 * i + 1]);
    }
    for (int h = 0; h < 2; ++h) {
        const int o = 4 * h;
        f[o] = _mm_unpacklo_epi16(e8[o], e8[o + 2]);
        f[o + 1] = _mm_unpackhi_epi16(e8[o], e8[o + 2]);
        f[o + 2] = _mm_unpacklo_epi16(e8[o + 1], e8[o + 3]);
        f[o + 3] = _mm_unpackhi_epi16(e8[o + 1], e8[o + 3]);
    }
    for (int i = 0; i < 4; ++i) {
        g[2 * i] = _mm_unpacklo_epi32(f[i], f[i + 4]);
        g[2 * i + 1] = _mm_unpackhi_epi32(f[i], f[i + 4]);
    }
    for (int l = 0; l < 16; ++l) {
        if ((ok >> (2 * l) & 1) == 0)
            continue;
        const __m128i line = (l & 1) == 0 ? g[l / 2] : _mm_srli_si128(g[l / 2], 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(filter + (y + l) * stride + (e - 4)), line);
    }
}

// Sixteen columns' lines across the horizontal edge at row e, from column x on, as the
// 8-column code does them.
QUELLMARK_AVX2 void DeblockColumns16(const unsigned char* test, unsigned char* filter,
                                     long long stride, int x, int e, const short flags[16],
                                     const Limits& limits) {
    const __m256i active = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(flags));
    const unsigned char* t = test + (e - 8) * stride + x;
    unsigned char* q = filter + (e - 8) * stride + x;
    __m256i a[16], f[16];
    for (int k = 0; k < 16; ++k) {
        f[k] =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + k * stride)));
        a[k] =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + k * stride)));
    }
    FilterLines16(a, f, active, limits);
    for (int k = 4; k <= 11; ++k)
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(q + k * stride),
            _mm_packus_epi16(_mm256_castsi256_si128(a[k]), _mm256_extracti128_si256(a[k], 1)));
}

#undef QUELLMARK_AVX2
#endif

// Edge e (a multiple of 8) joins blocks e / 8 - 2 and e / 8 - 1; only flat/flat is filtered.
bool FlatPair(const StageContext& context, int c0, int r0, int c1, int r1) {
    return std::max(context.BlockClassAt(c0, r0), context.BlockClassAt(c1, r1)) == Flat;
}

// The steps of `total` progress items spread over the bands of `count` work items, so that
// every band reports its share as it finishes and all of them together report `total`.
int StepsBefore(int item, int count, int total) {
    return static_cast<int>(static_cast<long long>(item) * total / count);
}

// The range both passes work on, after the bounds: pixels x0..x1, y0..y1 and the edge
// columns xs..xe and edge rows ys..ye, all inclusive.
struct EdgeRange {
    int x0, y0, x1, y1;
    int xs, xe, ys, ye;
    // Every line that is filtered at all has the strength s = B / 2; below 1 none is.
    bool any;
    Limits limits;
};

EdgeRange RangeFor(const StageContext& context, double strength, int x0, int y0, int x1, int y1) {
    const int W = context.PaddedWidth;
    const int H = context.PaddedHeight;
    EdgeRange range;
    range.x0 = std::max(x0, 8);
    range.y0 = std::max(y0, 8);
    range.x1 = std::min(x1, W - 8);
    range.y1 = std::min(y1, H - 8);
    range.xs = range.x0 / 8 * 8;
    range.xe = range.x1 / 8 * 8;
    range.ys = range.y0 / 8 * 8;
    range.ye = range.y1 / 8 * 8;
    const double s = strength * 0.5;
    range.any = s >= 1;
    range.limits = LimitsFor(range.any ? s : 0.0);
    return range;
}

void ReportSteps(const StageContext& context, int n) {
    for (int i = 0; i < n; ++i)
        context.ReportProgress(2);
}

// Pass 1 on rows yBegin .. yEnd - 1 for the edge columns eBegin .. eEnd (inclusive): the
// lines along rows across the vertical edges. Rows are independent; sixteen (with AVX2) or
// eight rows' lines are gathered side by side.
void RowsPass(const StageContext& context, const EdgeRange& range, const unsigned char* test,
              unsigned char* filter, int yBegin, int yEnd, int eBegin, int eEnd) {
    const long long stride = context.PaddedWidth;
    int y = yBegin;
#if defined(QUELLMARK_LANES_AVX2)
    if (lanes::WideLanes()) {
        for (; y + 16 <= yEnd; y += 16) {
            for (int e = eBegin; e <= eEnd; e += 8) {
                // The sixteen rows lie in two or three block rows: one look-up each.
                short flags[16];
                bool any = false;
                int pairRow = -2;
                bool pairFlat = false;
                for (int l = 0; l < 16; ++l) {
                    if ((y + l) / 8 - 1 != pairRow) {
                        pairRow = (y + l) / 8 - 1;
                        pairFlat = FlatPair(context, e / 8 - 1, pairRow, e / 8 - 2, pairRow);
                    }
                    flags[l] = pairFlat ? -1 : 0;
                    any = any || pairFlat;
                }
                if (any)
                    DeblockRows16(test, filter, stride, y, e, flags, range.limits);
            }
        }
    }
#endif
    for (; y < yEnd; y += kLanes) {
        const int count = std::min(kLanes, yEnd - y);
        for (int e = eBegin; e <= eEnd; e += 8) {
            I16x8 active = {};
            int pairRow = -2;
            bool pairFlat = false;
            for (int l = 0; l < count; ++l) {
                if ((y + l) / 8 - 1 != pairRow) {
                    pairRow = (y + l) / 8 - 1;
                    pairFlat = FlatPair(context, e / 8 - 1, pairRow, e / 8 - 2, pairRow);
                }
                active[l] = pairFlat ? -1 : 0;
            }
            if (!lanes::Any(active))
                continue;
            // Each line is a row of 16 samples; turning the two 8 x 8 halves gives the
            // sample-major tile the filter works on.
            I16x8 rowsLow[kLanes] = {}, rowsHigh[kLanes] = {};
            for (int l = 0; l < count; ++l) {
                const unsigned char* p = test + (y + l) * stride + (e - 8);
                rowsLow[l] = lanes::Load8(p);
                rowsHigh[l] = lanes::Load8(p + 8);
            }
            Tile a, filtered;
            lanes::Transpose8x8(rowsLow, a);
            lanes::Transpose8x8(rowsHigh, a + 8);
            std::memcpy(filtered, a, sizeof filtered);
            const I16x8 ok = FilterLines(filtered, a, active, range.limits);
            I16x8 written[kLanes];
            lanes::Transpose8x8(filtered + 4, written); // samples 4..11 of each line
            for (int l = 0; l < count; ++l) {
                if (ok[l] != 0)
                    lanes::Store8(filter + (y + l) * stride + (e - 4), written[l]);
            }
        }
    }
}

// Pass 2 on the edge row e for the columns first .. last - 1: the lines along columns
// across the horizontal edge, filtering what pass 1 and the edge row above left.
void ColumnsPass(const StageContext& context, const EdgeRange& range, const unsigned char* test,
                 unsigned char* filter, int e, int first, int last) {
    const long long stride = context.PaddedWidth;
    int pairColumn = -2;
    bool pairFlat = false;
    int x = first;
#if defined(QUELLMARK_LANES_AVX2)
    if (lanes::WideLanes()) {
        for (; x + 16 <= last; x += 16) {
            short flags[16];
            bool any = false;
            for (int l = 0; l < 16; ++l) {
                if ((x + l) / 8 - 1 != pairColumn) {
                    pairColumn = (x + l) / 8 - 1;
                    pairFlat = FlatPair(context, pairColumn, e / 8 - 1, pairColumn, e / 8 - 2);
                }
                flags[l] = pairFlat ? -1 : 0;
                any = any || pairFlat;
            }
            if (any)
                DeblockColumns16(test, filter, stride, x, e, flags, range.limits);
        }
    }
#endif
    for (; x < last; x += kLanes) {
        const int count = std::min(kLanes, last - x);
        I16x8 active = {};
        for (int l = 0; l < count; ++l) {
            if ((x + l) / 8 - 1 != pairColumn) {
                pairColumn = (x + l) / 8 - 1;
                pairFlat = FlatPair(context, pairColumn, e / 8 - 1, pairColumn, e / 8 - 2);
            }
            active[l] = pairFlat ? -1 : 0;
        }
        if (!lanes::Any(active))
            continue;
        const unsigned char* t = test + (e - 8) * stride + x;
        unsigned char* q = filter + (e - 8) * stride + x;
        Tile a, f;
        if (count == kLanes) {
            for (int k = 0; k < 16; ++k) {
                f[k] = lanes::Load8(t + k * stride);
                a[k] = lanes::Load8(q + k * stride);
            }
        } else {
            for (int k = 0; k < 16; ++k) {
                f[k] = a[k] = I16x8{};
                for (int l = 0; l < count; ++l) {
                    f[k][l] = t[k * stride + l];
                    a[k][l] = q[k * stride + l];
                }
            }
        }
        // Lines no filter touched come back unchanged, so whole rows of eight can be
        // stored: the second pass reads and writes the same plane.
        FilterLines(a, f, active, range.limits);
        for (int k = 4; k <= 11; ++k) {
            if (count == kLanes) {
                lanes::Store8(q + k * stride, a[k]);
            } else {
                for (int l = 0; l < count; ++l)
                    q[k * stride + l] = static_cast<unsigned char>(a[k][l]);
            }
        }
    }
}

// Both passes, strip by strip. Pass 1 edge e reads the test plane and writes columns
// e - 4 .. e + 3 of the filter plane; pass 2 reads and writes its own columns of the filter
// plane (and reads the test plane). So strips whose borders lie at columns 8k + 4 share
// nothing, and each can run both passes on its own columns. Within a strip the passes go
// down together: before edge row e, pass 1 has done every row up to e + 7, which is all
// pass 2 reads of it there, so the values are those of pass 1 over the whole plane
// followed by pass 2; and pass 2 reads rows pass 1 has just written, still in the cache.
// One strip per thread. Progress: one step per edge column and one per edge row, spread
// over the strips.
void DeblockStrips(const StageContext& context, const EdgeRange& range, const unsigned char* test,
                   unsigned char* filter) {
    const int edgeColumns = range.xe >= range.xs ? (range.xe - range.xs) / 8 + 1 : 0;
    const int edgeRows = range.ye >= range.ys ? (range.ye - range.ys) / 8 + 1 : 0;
    const int steps = edgeColumns + edgeRows;
    // The columns either pass touches: pass 1 edges' e - 4 .. e + 3, pass 2's x0 .. x1.
    const int lo = std::min(range.xs - 4, range.x0);
    const int hi = std::max(range.xe + 4, range.x1 + 1);
    const int threads = context.Team != nullptr ? context.Team->Size() : 1;
    const int strips = range.any && hi > lo ? threads : 0;
    auto border = [&](int k) {
        if (k <= 0)
            return lo;
        if (k >= strips)
            return hi;
        const int at = lo + static_cast<int>(static_cast<long long>(hi - lo) * k / strips);
        return std::clamp((at - 4) / 8 * 8 + 4, lo, hi);
    };
    auto work = [&](int firstStrip, int lastStrip) {
        for (int k = firstStrip; k < lastStrip; ++k) {
            const int cLo = border(k), cHi = border(k + 1);
            if (cLo >= cHi)
                continue;
            // Pass 1 edges with e - 4 in cLo .. cHi - 1, pass 2 columns in cLo .. cHi - 1.
            const int eBegin = std::max(range.xs, (cLo + 4 + 7) / 8 * 8);
            const int eEnd = std::min(range.xe, (cHi - 1 + 4) / 8 * 8);
            const int first = std::max(range.x0, cLo), last = std::min(range.x1 + 1, cHi);
            int done = range.y0; // pass 1 has done rows y0 .. done - 1
            auto rowsUpTo = [&](int row) {
                while (done <= row) {
                    const int end = std::min(done + 32, range.y1 + 1);
                    if (eBegin <= eEnd)
                        RowsPass(context, range, test, filter, done, end, eBegin, eEnd);
                    done = end;
                }
            };
            for (int e = range.ys; e <= range.ye; e += 8) {
                rowsUpTo(std::min(e + 7, range.y1));
                if (first < last)
                    ColumnsPass(context, range, test, filter, e, first, last);
            }
            rowsUpTo(range.y1);
        }
    };
    if (strips > 0) {
        ForEachBand(context.Team, strips, 1, work, [&](int first, int last) {
            ReportSteps(context,
                        StepsBefore(last, strips, steps) - StepsBefore(first, strips, steps));
        });
    } else {
        ReportSteps(context, steps);
    }
}

} // namespace

void DeblockEdges(const StageContext& context, double strength, const unsigned char* test,
                  unsigned char* filter, int x0, int y0, int x1, int y1) {
    DeblockStrips(context, RangeFor(context, strength, x0, y0, x1, y1), test, filter);
}

} // namespace JPEG
