// The band's kernels, written once over eight-float lanes and included by
// faithful_band.cpp once for each instruction set it builds them for, inside a namespace
// of its own (so no include guard). Every lane does the float operations of the plain
// step in their order, with no contraction, so each instruction set gives the same bits;
// only where values come from and go to (loads, shuffles, selects) differs from the plain
// loops. Needs F8, I8, I32x4, I16x8, U8x16, FS_SHUFFLE8 and FS_PERMUTE16 from the includer,
// and every header it uses included before it.

// ---- lanes --------------------------------------------------------------------------

inline F8 Load(const float* p) {
    F8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void Store(float* p, F8 v) {
    std::memcpy(p, &v, sizeof v);
}
inline F8 Splat(float v) {
    return F8{v, v, v, v, v, v, v, v};
}
inline F8 Select(I8 mask, F8 a, F8 b) {
    return reinterpret_cast<F8>((mask & reinterpret_cast<I8>(a)) |
                                (~mask & reinterpret_cast<I8>(b)));
}
inline bool Any(I8 mask) {
    std::uint64_t bits[4];
    std::memcpy(bits, &mask, sizeof bits);
    return (bits[0] | bits[1] | bits[2] | bits[3]) != 0;
}

// p[g], p[G + g], ..., p[7 G + g]: reads only the 8 G values from p on.
template <int G> inline F8 Strided(const float* p, int g) {
    if constexpr (G == 1) {
        return Load(p);
    } else if constexpr (G == 2) {
        const F8 low = Load(p), high = Load(p + 8);
        return g == 0 ? FS_SHUFFLE8(low, high, 0, 2, 4, 6, 8, 10, 12, 14)
                      : FS_SHUFFLE8(low, high, 1, 3, 5, 7, 9, 11, 13, 15);
    } else {
        float v[8];
        for (int i = 0; i < 8; ++i)
            v[i] = p[G * i + g];
        return Load(v);
    }
}

// p[G i + g] += v[i] for i = 0..7 and g = 0..G-1.
template <int G> inline void AddSpread(float* p, F8 v) {
    if constexpr (G == 1) {
        Store(p, Load(p) + v);
    } else if constexpr (G == 2) {
        Store(p, Load(p) + FS_SHUFFLE8(v, v, 0, 0, 1, 1, 2, 2, 3, 3));
        Store(p + 8, Load(p + 8) + FS_SHUFFLE8(v, v, 4, 4, 5, 5, 6, 6, 7, 7));
    } else {
        float values[8];
        Store(values, v);
        for (int i = 0; i < 8; ++i)
            for (int g = 0; g < G; ++g)
                p[G * i + g] += values[i];
    }
}

// ---- reading and writing the picture ---------------------------------------------------

// libjpeg's conversion of eight pixels.
inline void ToYCbCr(F8 red, F8 green, F8 blue, float* y, float* cb, float* cr) {
    Store(y, Splat(0.29900f) * red + Splat(0.58700f) * green + Splat(0.11400f) * blue);
    Store(cb, Splat(-0.16874f) * red - Splat(0.33126f) * green + Splat(0.50000f) * blue +
                  Splat(128.0f));
    Store(cr,
          Splat(0.50000f) * red - Splat(0.41869f) * green - Splat(0.08131f) * blue + Splat(128.0f));
}

// Eight pixels of 3 bytes, one in each 32-bit lane with a fourth byte of no meaning: pixels
// 0..3 from the 16 bytes at p, 4..7 from the 16 at p + 8 (24 bytes read in all).
inline I8 PixelLanes(const unsigned char* p) {
    U8x16 v0, v1;
    std::memcpy(&v0, p, sizeof v0);
    std::memcpy(&v1, p + 8, sizeof v1);
    const U8x16 low = FS_PERMUTE16(v0, 0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 11, 11);
    const U8x16 high = FS_PERMUTE16(v1, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12, 12, 13, 14, 15, 15);
    return __builtin_shufflevector(reinterpret_cast<I32x4>(low), reinterpret_cast<I32x4>(high), 0,
                                   1, 2, 3, 4, 5, 6, 7);
}

inline F8 ByteOfLanes(I8 lanes, int byte) {
    return __builtin_convertvector((lanes >> (8 * byte)) & 0xFF, F8);
}

// Reads the planes' rows j0 .. j1-1.
void ReadBand(const Job& job, BandPlanes& planes, int j0, int j1) {
    const int w = job.picture->m_nWidth, h = job.picture->m_nHeight;
    const int left = planes.firstMcuCol * job.file->McuWidth();
    const int top = planes.firstMcuRow * job.file->McuHeight();
    const int r = job.redOffset, b = 2 - job.redOffset;
    const int n = planes.width; // whole MCUs: a multiple of 8
    // Inside the picture the pixels are read in a row; beyond it its edge repeats.
    const int inside0 = std::clamp(-left, 0, n), inside1 = std::clamp(w - left, inside0, n);
    for (int j = j0; j < j1; ++j) {
        const unsigned char* line = job.lines[std::clamp(top + j, 0, h - 1)];
        float* y = planes.Row(0, j);
        float* cb = planes.Row(1, j);
        float* cr = planes.Row(2, j);
        for (int i = 0; i < n; i += 8) {
            if (i >= inside0 && i + 8 <= inside1) {
                const I8 lanes = PixelLanes(line + 3 * static_cast<std::size_t>(left + i));
                ToYCbCr(ByteOfLanes(lanes, r), ByteOfLanes(lanes, 1), ByteOfLanes(lanes, b), y + i,
                        cb + i, cr + i);
                continue;
            }
            float red[8], green[8], blue[8];
            for (int k = 0; k < 8; ++k) {
                const unsigned char* p = line + 3 * std::clamp(left + i + k, 0, w - 1);
                red[k] = p[r];
                green[k] = p[1];
                blue[k] = p[b];
            }
            ToYCbCr(Load(red), Load(green), Load(blue), y + i, cb + i, cr + i);
        }
    }
}

// Round half up, then clip: below 0 (or not a number) gives 0, from 255 on 255.
inline I8 Level(F8 v) {
    const F8 rounded = v + Splat(0.5f);
    const F8 low = Select(rounded > Splat(0.0f), rounded, Splat(0.0f));
    return __builtin_convertvector(Select(low < Splat(255.0f), low, Splat(255.0f)), I8);
}

// Writes the MCU rows row0 .. row1-1 and columns job.mcuCol0 .. mcuCol1-1 that lie in the
// picture.
void WriteBand(const Job& job, BandPlanes& planes, int row0, int row1) {
    rastra::Image& picture = *job.picture;
    const FileCoefficients& file = *job.file;
    const int top = row0 * file.McuHeight();
    const int bottom = std::min(row1 * file.McuHeight(), picture.m_nHeight);
    const int left = job.mcuCol0 * file.McuWidth();
    const int right = std::min(job.mcuCol1 * file.McuWidth(), picture.m_nWidth);
    const int i0 = left - planes.firstMcuCol * file.McuWidth();
    const int j0 = top - planes.firstMcuRow * file.McuHeight();
    const int n = right - left;
    for (int y = top; y < bottom; ++y) {
        const float* luma = planes.Row(0, j0 + y - top) + i0;
        const float* cb = planes.Row(1, j0 + y - top) + i0;
        const float* cr = planes.Row(2, j0 + y - top) + i0;
        unsigned char* line = picture.LineFromTop(y) + 3 * left;
        // Eight pixels at a time, the last ones of a row through a buffer (the planes run
        // on to whole MCUs, the picture's row does not).
        for (int i = 0; i < n; i += 8) {
            const F8 l = Load(luma + i);
            const F8 db = Load(cb + i) - Splat(128.0f), dr = Load(cr + i) - Splat(128.0f);
            const I8 red = Level(l + Splat(1.40200f) * dr);
            const I8 green = Level(l - Splat(0.34414f) * db - Splat(0.71414f) * dr);
            const I8 blue = Level(l + Splat(1.77200f) * db);
            // Each pixel's 3 bytes in its lane, the lanes' fourth bytes squeezed out: the 12
            // bytes of pixels 0..3, then those of 4..7. Each store of 16 bytes runs 4 bytes
            // into the next pixels, which their own store then writes; near the row's end
            // the bytes go through a buffer.
            const I8 lanes =
                red << (8 * job.redOffset) | green << 8 | blue << (16 - 8 * job.redOffset);
            const U8x16 low = FS_PERMUTE16(
                reinterpret_cast<U8x16>(__builtin_shufflevector(lanes, lanes, 0, 1, 2, 3)), 0, 1, 2,
                4, 5, 6, 8, 9, 10, 12, 13, 14, 0, 0, 0, 0);
            const U8x16 high = FS_PERMUTE16(
                reinterpret_cast<U8x16>(__builtin_shufflevector(lanes, lanes, 4, 5, 6, 7)), 0, 1, 2,
                4, 5, 6, 8, 9, 10, 12, 13, 14, 0, 0, 0, 0);
            unsigned char bytes[28];
            unsigned char* to = i + 10 <= n ? line + 3 * i : bytes;
            std::memcpy(to, &low, sizeof low);
            std::memcpy(to + 12, &high, sizeof high);
            if (to == bytes)
                std::memcpy(line + 3 * i, bytes, 3 * static_cast<std::size_t>(std::min(8, n - i)));
        }
    }
}

// ---- the projection ------------------------------------------------------------------

// The mean of each sample's group of pixels, less the level shift, for the eight samples
// of a row starting at pixel p.
template <int XG, int YG> inline F8 GroupRow(const float* p, std::size_t width) {
    F8 sum = Splat(0.0f);
    for (int gy = 0; gy < YG; ++gy)
        for (int gx = 0; gx < XG; ++gx)
            sum = sum + Strided<XG>(p + gy * width, gx);
    return sum * Splat(1.0f / static_cast<float>(XG * YG)) - Splat(128.0f);
}

// The transforms of block_dct.cpp, here so that they take this instruction set too.
inline void Forward(const F8 rows[8], F8 out[8]) {
    F8 t[8];
    for (int u = 0; u < 8; ++u) {
        F8 sum = kDctBasis[u][0] * rows[0];
        for (int y = 1; y < 8; ++y)
            sum = sum + kDctBasis[u][y] * rows[y];
        t[u] = sum;
    }
    for (int u = 0; u < 8; ++u) {
        F8 sum = t[u][0] * Load(kDctBasisT.values[0]);
        for (int x = 1; x < 8; ++x)
            sum = sum + t[u][x] * Load(kDctBasisT.values[x]);
        out[u] = sum;
    }
}

inline void Inverse(const F8 rows[8], F8 out[8]) {
    F8 t[8];
    for (int y = 0; y < 8; ++y) {
        F8 sum = kDctBasis[0][y] * rows[0];
        for (int u = 1; u < 8; ++u)
            sum = sum + kDctBasis[u][y] * rows[u];
        t[y] = sum;
    }
    for (int y = 0; y < 8; ++y) {
        F8 sum = t[y][0] * Load(kDctBasis[0]);
        for (int v = 1; v < 8; ++v)
            sum = sum + t[y][v] * Load(kDctBasis[v]);
        out[y] = sum;
    }
}

// Whether the block holds no AC coefficient but (0,1) and (1,0).
inline bool Smooth(const std::int16_t coefficients[64]) {
    I16x8 rows[8];
    std::memcpy(rows, coefficients, sizeof rows);
    I16x8 others = (rows[0] & I16x8{0, 0, -1, -1, -1, -1, -1, -1}) |
                   (rows[1] & I16x8{0, -1, -1, -1, -1, -1, -1, -1});
    for (int v = 2; v < 8; ++v)
        others |= rows[v];
    std::uint64_t bits[2];
    std::memcpy(bits, &others, sizeof bits);
    return (bits[0] | bits[1]) == 0;
}

// Whether the block holds at least n AC coefficients other than 0.
inline bool Busy(const std::int16_t coefficients[64], int n) {
    I16x8 count = I16x8{};
    for (int v = 0; v < 8; ++v) {
        I16x8 row;
        std::memcpy(&row, coefficients + 8 * v, sizeof row);
        count -= row != I16x8{};
    }
    int held = -(coefficients[0] != 0);
    for (int i = 0; i < 8; ++i)
        held += count[i];
    return held >= n;
}

// The half-widths of the intervals, row by row: for coefficients held as 0, and for the
// others towards zero and away from it; offCentre: whether the two differ anywhere.
struct Halves {
    F8 zero[8], toward[8], away[8];
    bool offCentre;
};

// Clamps each coefficient into its interval; the change, and whether there is any.
template <bool OffCentre>
inline bool ClampWith(const F8 transformed[8], const std::int16_t coefficients[64],
                      const F8 quantisation[8], const Halves& halves, F8 change[8]) {
    I8 changed = I8{};
    for (int v = 0; v < 8; ++v) {
        I16x8 held;
        std::memcpy(&held, coefficients + 8 * v, sizeof held);
        const F8 centre = __builtin_convertvector(held, F8);
        F8 down = Select(centre == Splat(0.0f), halves.zero[v], halves.toward[v]), up = down;
        if (OffCentre) {
            const I8 positive = centre > Splat(0.0f), negative = centre < Splat(0.0f);
            down = Select(positive, halves.toward[v],
                          Select(negative, halves.away[v], halves.zero[v]));
            up = Select(positive, halves.away[v],
                        Select(negative, halves.toward[v], halves.zero[v]));
        }
        const F8 low = (centre - down) * quantisation[v];
        const F8 high = (centre + up) * quantisation[v];
        const F8 f = transformed[v];
        const F8 raised = Select(f < low, low, f);
        const F8 clamped = Select(raised > high, high, raised);
        change[v] = clamped - f;
        changed |= clamped != f;
    }
    return Any(changed);
}

inline bool Clamp(const F8 transformed[8], const std::int16_t coefficients[64],
                  const F8 quantisation[8], const Halves& halves, F8 change[8]) {
    return halves.offCentre
               ? ClampWith<true>(transformed, coefficients, quantisation, halves, change)
               : ClampWith<false>(transformed, coefficients, quantisation, halves, change);
}

// Clamps the blocks of component c in MCU rows row0 .. row1-1 (of the file) that lie in
// the planes and in the file, and spreads their change over the plane.
template <int XG, int YG>
void ProjectBlocks(const Job& job, const ComponentCoefficients& c, BandPlanes& planes, int p,
                   int row0, int row1) {
    const FileCoefficients& file = *job.file;
    const int blocksPerMcuAcross = file.McuWidth() / XG / 8;
    const int blocksPerMcuDown = file.McuHeight() / YG / 8;
    const std::size_t width = static_cast<std::size_t>(planes.width);
    const int blocksAcross = planes.width / XG / 8;
    F8 quantisation[8];
    for (int v = 0; v < 8; ++v) {
        float q[8];
        for (int u = 0; u < 8; ++u)
            q[u] = static_cast<float>(c.Quantisation[8 * v + u]);
        quantisation[v] = Load(q);
    }
    // [1]: a smooth block's, whose DC, (0,1) and (1,0) take job.halfIntervalSmooth; [2]: a
    // busy block's.
    Halves halves[3];
    for (int i = 0; i < 3; ++i)
        for (int v = 0; v < 8; ++v) {
            halves[i].zero[v] = Load(job.halfZero[p] + 8 * v);
            halves[i].toward[v] =
                Load((i == 2 ? job.halfBusyToward[p] : job.halfToward[p]) + 8 * v);
            halves[i].away[v] = Load(job.halfAway[p] + 8 * v);
        }
    const bool smoothBlocks = job.halfIntervalSmooth >= 0.0f;
    for (int k : {0, 1, 8}) {
        halves[1].zero[k / 8][k % 8] = job.halfIntervalSmooth;
        halves[1].toward[k / 8][k % 8] = job.halfIntervalSmooth;
        halves[1].away[k / 8][k % 8] = job.halfIntervalSmooth;
    }
    for (Halves& h : halves) {
        I8 differ = I8{};
        for (int v = 0; v < 8; ++v)
            differ |= h.toward[v] != h.away[v];
        h.offCentre = Any(differ);
    }
    std::int16_t coefficients[64];
    F8 samples[8], transformed[8], change[8];
    for (int blockRow = row0 * blocksPerMcuDown; blockRow < row1 * blocksPerMcuDown; ++blockRow) {
        if (blockRow < 0 || blockRow >= c.HeightInBlocks)
            continue;
        const int bj = blockRow - planes.firstMcuRow * blocksPerMcuDown;
        const int first = std::max(0, -planes.firstMcuCol * blocksPerMcuAcross);
        const int last =
            std::min(blocksAcross, c.WidthInBlocks - planes.firstMcuCol * blocksPerMcuAcross);
        for (int bi = first; bi < last; ++bi) {
            const int blockColumn = planes.firstMcuCol * blocksPerMcuAcross + bi;
            float* origin = planes.Row(p, bj * 8 * YG) + bi * 8 * XG;
            for (int v = 0; v < 8; ++v)
                samples[v] = GroupRow<XG, YG>(origin + v * YG * width, width);
            Forward(samples, transformed);
            c.Block(blockColumn, blockRow, coefficients);
            const int kind = smoothBlocks && Smooth(coefficients) ? 1
                             : job.busyCoefficients > 0 && Busy(coefficients, job.busyCoefficients)
                                 ? 2
                                 : 0;
            if (!Clamp(transformed, coefficients, quantisation, halves[kind], change))
                continue;
            Inverse(change, samples);
            for (int v = 0; v < 8; ++v)
                for (int gy = 0; gy < YG; ++gy)
                    AddSpread<XG>(origin + (v * YG + gy) * width, samples[v]);
        }
    }
}

void ProjectComponent(const Job& job, const ComponentCoefficients& c, BandPlanes& planes, int p,
                      int row0, int row1) {
    // Every grouping a file may hold: FileCoefficients refuses the others.
    WithGroupsOf<Groupings::All>(c, [&](auto g) {
        ProjectBlocks<decltype(g)::first, decltype(g)::second>(job, c, planes, p, row0, row1);
    });
}

// ---- guided chroma -------------------------------------------------------------------

#include "engine/faithful_guided_kernels.h"

// ---- the band ------------------------------------------------------------------------

// The band is read and its luma projected an MCU row at a time, and its chroma projected
// and written an MCU row at a time, each while its rows are still in the processor's cache;
// blocks are disjoint, so the order gives the same bytes. Between the two the chroma fits
// are made over the whole band, from samples taken as the rows were read; where the fits
// replace the chroma whole (or there are none), the chroma planes hold one MCU row.
void ProjectBand(const Job& job, int row0, int row1, BandScratch& scratch, bool handOn) {
    const FileCoefficients& file = *job.file;
    BandPlanes planes;
    const bool guided = file.Components() == 3 && job.guidedRadius > 0;
    const int margin = guided ? job.marginRows : 0;
    const int marginColumns = guided ? job.marginColumns : 0;
    const int mcuHeight = file.McuHeight();
    planes.firstMcuCol = job.mcuCol0 - marginColumns;
    planes.firstMcuRow = row0 - margin;
    planes.width = (job.mcuCol1 - job.mcuCol0 + 2 * marginColumns) * file.McuWidth();
    planes.height = (row1 - row0 + 2 * margin) * mcuHeight;
    const bool byMcuRow = ChromaByMcuRow(file, guided);
    planes.chromaRows = byMcuRow ? mcuHeight : planes.height;
    planes.values = scratch.planes.Get(static_cast<std::size_t>(planes.width) *
                                       (planes.height + 2 * planes.chromaRows));
    // The chroma planes' fits: their storage, each plane's own, and the guide's at each
    // plane's resolution (made once when both chroma planes have the same groups).
    ChromaFit fits[2];
    GuideStatistics stats;
    float* fitWork = nullptr;
    const bool sameGroups = file.Components() == 3 &&
                            file.Component(1).XGroup == file.Component(2).XGroup &&
                            file.Component(1).YGroup == file.Component(2).YGroup;
    if (guided) {
        std::size_t samples = 0;
        int xGroup = 1, yGroup = 1;
        for (int i = 1; i < 3; ++i) {
            const ComponentCoefficients& c = file.Component(i);
            const std::size_t n = static_cast<std::size_t>(planes.width / c.XGroup) *
                                  static_cast<std::size_t>(planes.height / c.YGroup);
            if (n > samples) {
                samples = n;
                xGroup = c.XGroup;
                yGroup = c.YGroup;
            }
        }
        float* values = scratch.work.Get(GuidedFloats(planes.width, planes.height, xGroup, yGroup));
        int* indices = scratch.indices.Get(GuidedInts(planes.width));
        stats.meanI = values;
        stats.denominator = values + samples;
        fitWork = values + 2 * samples;
        float* kept = fitWork + 2 * samples + planes.width / xGroup;
        for (ChromaFit& fit : fits) {
            fit.lowI = kept;
            fit.lowP = kept + samples;
            fit.meanA = kept + 2 * samples;
            fit.meanB = kept + 3 * samples;
            fit.weight = kept + 4 * samples;
            fit.across = fit.weight + planes.width;
            kept = fit.across + 4 * static_cast<std::size_t>(planes.width);
            fit.left = indices;
            fit.right = indices + planes.width;
            indices += 2 * planes.width;
        }
        if (sameGroups)
            fits[1].lowI = fits[0].lowI;
    }
    const bool colour = file.Components() == 3;
    // The chroma (and the spreading of its fit) of MCU row `row`, projected, and the row
    // written.
    const auto finish = [&](int row) {
        const int j = (row - planes.firstMcuRow) * mcuHeight;
        if (colour) {
            for (int i = 1; i < 3; ++i) {
                if (guided)
                    SpreadFit(file.Component(i), planes.Row(0, 0), planes.Row(i, j), planes.width,
                              planes.height, fits[i - 1], j, j + mcuHeight);
                ProjectComponent(job, file.Component(i), planes, i, row, row + 1);
            }
        }
        WriteBand(job, planes, row, row + 1);
    };
    // A band's first 2 x margin MCU rows are the last of the band before it: when the same
    // thread made that one, its luma and samples are copied instead of made again (the same
    // values). Only where the chroma planes hold an MCU row: their samples are all a band
    // keeps of them.
    const bool carries = guided && byMcuRow && margin > 0;
    const int carried = 2 * margin; // MCU rows
    const auto lowFloats = [&](int i, int rows) {
        const ComponentCoefficients& c = file.Component(i);
        return static_cast<std::size_t>(rows) * (mcuHeight / c.YGroup) *
               static_cast<std::size_t>(planes.width / c.XGroup);
    };
    // Copies the carried rows, which start at MCU row `at` of the planes, to (out) or from
    // the carry.
    const auto carry = [&](int at, bool out) {
        const std::size_t lumaFloats =
            static_cast<std::size_t>(carried) * mcuHeight * static_cast<std::size_t>(planes.width);
        std::size_t floats = lumaFloats;
        for (int i = 1; i < 3; ++i)
            floats += (i == 2 && sameGroups ? 1 : 2) * lowFloats(i, carried);
        float* kept = scratch.carry.Get(floats);
        const auto move = [&](float* plane, std::size_t offset, std::size_t count) {
            if (out)
                std::memcpy(kept, plane + offset, sizeof(float) * count);
            else
                std::memcpy(plane + offset, kept, sizeof(float) * count);
            kept += count;
        };
        move(planes.Row(0, 0), static_cast<std::size_t>(at) * mcuHeight * planes.width, lumaFloats);
        for (int i = 1; i < 3; ++i) {
            const std::size_t offset = lowFloats(i, at), count = lowFloats(i, carried);
            if (i == 1 || !sameGroups)
                move(fits[i - 1].lowI, offset, count);
            move(fits[i - 1].lowP, offset, count);
        }
    };
    int firstRead = row0 - margin;
    if (carries && scratch.carriedFrom == row0 - margin && scratch.carriedWidth == planes.width) {
        carry(0, false);
        firstRead += carried;
    }
    scratch.carriedFrom = BandScratch::kNoRows;
    for (int row = firstRead; row < row1 + margin; ++row) {
        const int j = (row - planes.firstMcuRow) * mcuHeight;
        if (byMcuRow)
            planes.chromaTop = j;
        ReadBand(job, planes, j, j + mcuHeight);
        ProjectComponent(job, file.Component(0), planes, 0, row, row + 1);
        if (!guided)
            finish(row); // no margin: every row is the band's own
        else
            for (int i = 1; i < 3; ++i)
                GroupRows(file.Component(i), i == 2 && sameGroups ? nullptr : planes.Row(0, j),
                          planes.Row(i, j), planes.width, fits[i - 1], j, j + mcuHeight);
    }
    if (!guided)
        return;
    if (carries && handOn) {
        carry(row1 - row0, true);
        scratch.carriedFrom = row1 - margin;
        scratch.carriedWidth = planes.width;
    }
    for (int i = 1; i < 3; ++i)
        Fit(file.Component(i), planes.width, planes.height, job.guidedRadius, job.guidedEpsilon,
            stats, fitWork, fits[i - 1]);
    for (int row = row0; row < row1; ++row) {
        if (byMcuRow)
            planes.chromaTop = (row - planes.firstMcuRow) * mcuHeight;
        finish(row);
    }
}

// The bytes a thread's scratch takes for a band of planes of the given size.
std::size_t BandBytes(const FileCoefficients& file, const Job& job, int width, int height) {
    const bool guided = file.Components() == 3 && job.guidedRadius > 0;
    const int chromaRows = ChromaByMcuRow(file, guided) ? file.McuHeight() : height;
    std::size_t floats = static_cast<std::size_t>(width) * (height + 2 * chromaRows); // planes
    std::size_t ints = 0;
    if (guided) {
        std::size_t most = 0;
        for (int i = 1; i < 3; ++i) {
            const ComponentCoefficients& c = file.Component(i);
            most = std::max(most, GuidedFloats(width, height, c.XGroup, c.YGroup));
        }
        floats += most;
        ints = GuidedInts(width);
    }
    return sizeof(float) * floats + sizeof(int) * ints;
}
