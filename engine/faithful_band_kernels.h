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

// p[0], p[G], ..., p[7 G].
template <int G> inline F8 Strided(const float* p) {
    if constexpr (G == 1) {
        return Load(p);
    } else if constexpr (G == 2) {
        return FS_SHUFFLE8(Load(p), Load(p + 8), 0, 2, 4, 6, 8, 10, 12, 14);
    } else {
        float v[8];
        for (int i = 0; i < 8; ++i)
            v[i] = p[G * i];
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

void ReadBand(const Job& job, BandPlanes& planes) {
    const int w = job.picture->m_nWidth, h = job.picture->m_nHeight;
    const int left = planes.firstMcuCol * job.file->McuWidth();
    const int top = planes.firstMcuRow * job.file->McuHeight();
    const int r = job.redOffset, b = 2 - job.redOffset;
    const int n = planes.width; // whole MCUs: a multiple of 8
    float* Y = planes.Plane(0);
    float* Cb = planes.Plane(1);
    float* Cr = planes.Plane(2);
    // Inside the picture the pixels are read in a row; beyond it its edge repeats.
    const int inside0 = std::clamp(-left, 0, n), inside1 = std::clamp(w - left, inside0, n);
    for (int j = 0; j < planes.height; ++j) {
        const unsigned char* line = job.lines[std::clamp(top + j, 0, h - 1)];
        const std::size_t row = static_cast<std::size_t>(j) * n;
        float* y = Y + row;
        float* cb = Cb + row;
        float* cr = Cr + row;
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
    const float* Y = planes.Plane(0);
    const float* Cb = planes.Plane(1);
    const float* Cr = planes.Plane(2);
    const int top = row0 * file.McuHeight();
    const int bottom = std::min(row1 * file.McuHeight(), picture.m_nHeight);
    const int left = job.mcuCol0 * file.McuWidth();
    const int right = std::min(job.mcuCol1 * file.McuWidth(), picture.m_nWidth);
    const int i0 = left - planes.firstMcuCol * file.McuWidth();
    const int j0 = top - planes.firstMcuRow * file.McuHeight();
    const int n = right - left;
    for (int y = top; y < bottom; ++y) {
        const std::size_t row = static_cast<std::size_t>(j0 + y - top) * planes.width + i0;
        const float* luma = Y + row;
        const float* cb = Cb + row;
        const float* cr = Cr + row;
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
            sum = sum + Strided<XG>(p + gy * width + gx);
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
        F8 sum = t[u][0] * Load(kBasisT.values[0]);
        for (int x = 1; x < 8; ++x)
            sum = sum + t[u][x] * Load(kBasisT.values[x]);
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

// Clamps each coefficient into its interval; the change, and whether there is any.
inline bool Clamp(const F8 transformed[8], const std::int16_t coefficients[64],
                  const F8 quantisation[8], float halfZero, float halfNonZero, F8 change[8]) {
    I8 changed = I8{};
    for (int v = 0; v < 8; ++v) {
        I16x8 held;
        std::memcpy(&held, coefficients + 8 * v, sizeof held);
        const F8 centre = __builtin_convertvector(held, F8);
        const F8 half = Select(centre == Splat(0.0f), Splat(halfZero), Splat(halfNonZero));
        const F8 low = (centre - half) * quantisation[v];
        const F8 high = (centre + half) * quantisation[v];
        const F8 f = transformed[v];
        const F8 raised = Select(f < low, low, f);
        const F8 clamped = Select(raised > high, high, raised);
        change[v] = clamped - f;
        changed |= clamped != f;
    }
    return Any(changed);
}

// Clamps the blocks of component c in MCU rows row0 .. row1-1 (of the file) that lie in
// the planes and in the file, and spreads their change over the plane.
template <int XG, int YG>
void ProjectBlocks(const Job& job, const ComponentCoefficients& c, BandPlanes& planes, float* plane,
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
            float* origin = plane + static_cast<std::size_t>(bj * 8 * YG) * width + bi * 8 * XG;
            for (int v = 0; v < 8; ++v)
                samples[v] = GroupRow<XG, YG>(origin + v * YG * width, width);
            Forward(samples, transformed);
            c.Block(blockColumn, blockRow, coefficients);
            if (!Clamp(transformed, coefficients, quantisation, job.halfInterval,
                       job.halfIntervalNonZero, change))
                continue;
            Inverse(change, samples);
            for (int v = 0; v < 8; ++v)
                for (int gy = 0; gy < YG; ++gy)
                    AddSpread<XG>(origin + (v * YG + gy) * width, samples[v]);
        }
    }
}

void ProjectComponent(const Job& job, const ComponentCoefficients& c, BandPlanes& planes,
                      float* plane, int row0, int row1) {
    switch (c.XGroup * 8 + c.YGroup) {
    case 9:
        return ProjectBlocks<1, 1>(job, c, planes, plane, row0, row1);
    case 17:
        return ProjectBlocks<2, 1>(job, c, planes, plane, row0, row1);
    case 18:
        return ProjectBlocks<2, 2>(job, c, planes, plane, row0, row1);
    case 10:
        return ProjectBlocks<1, 2>(job, c, planes, plane, row0, row1);
    case 33:
        return ProjectBlocks<4, 1>(job, c, planes, plane, row0, row1);
    case 34:
        return ProjectBlocks<4, 2>(job, c, planes, plane, row0, row1);
    case 12:
        return ProjectBlocks<1, 4>(job, c, planes, plane, row0, row1);
    case 20:
        return ProjectBlocks<2, 4>(job, c, planes, plane, row0, row1);
    case 36:
        return ProjectBlocks<4, 4>(job, c, planes, plane, row0, row1);
    default:
        return; // not reached: FileCoefficients refuses other groups
    }
}

// ---- guided chroma -------------------------------------------------------------------

// out = the mean over the (2r + 1)^2 window of in, the window cut to the plane at its
// borders: running column sums, each from the plane's top, then 2r + 1 columns summed left
// to right (fewer at the borders).
void BoxMean(const float* in, float* out, float* column, int width, int height, int r) {
    int x = 0;
    const auto over = [&](auto lanes, auto one) {
        for (x = 0; x + 8 <= width; x += 8)
            lanes(x);
        for (; x < width; ++x)
            one(x);
    };
    over([&](int i) { Store(column + i, Splat(0.0f)); }, [&](int i) { column[i] = 0.0f; });
    for (int k = 0; k <= std::min(r, height - 1); ++k) {
        const float* p = in + static_cast<std::size_t>(k) * width;
        over([&](int i) { Store(column + i, Load(column + i) + Load(p + i)); },
             [&](int i) { column[i] += p[i]; });
    }
    for (int y = 0; y < height; ++y) {
        if (y > 0) {
            const bool adds = y + r < height, subtracts = y - r - 1 >= 0;
            const float* p = in + static_cast<std::size_t>(adds ? y + r : 0) * width;
            const float* q = in + static_cast<std::size_t>(subtracts ? y - r - 1 : 0) * width;
            if (adds && subtracts)
                over(
                    [&](int i) { Store(column + i, Load(column + i) + Load(p + i) - Load(q + i)); },
                    [&](int i) { column[i] = column[i] + p[i] - q[i]; });
            else if (adds)
                over([&](int i) { Store(column + i, Load(column + i) + Load(p + i)); },
                     [&](int i) { column[i] += p[i]; });
            else if (subtracts)
                over([&](int i) { Store(column + i, Load(column + i) - Load(q + i)); },
                     [&](int i) { column[i] -= q[i]; });
        }
        const float rows = static_cast<float>(std::min(height - 1, y + r) - std::max(0, y - r) + 1);
        float* o = out + static_cast<std::size_t>(y) * width;
        const int inner0 = std::min(r, width), inner1 = std::max(inner0, width - r);
        if (inner1 > inner0) {
            const float scale = 1.0f / (rows * static_cast<float>(2 * r + 1));
            int i = inner0;
            for (; i + 8 <= inner1; i += 8) {
                F8 sum = Load(column + i - r);
                for (int k = 1; k <= 2 * r; ++k)
                    sum = sum + Load(column + i - r + k);
                Store(o + i, sum * scale);
            }
            for (; i < inner1; ++i) {
                float sum = column[i - r];
                for (int k = 1; k <= 2 * r; ++k)
                    sum += column[i - r + k];
                o[i] = sum * scale;
            }
        }
        for (int i = 0; i < width; ++i) {
            if (i == inner0 && inner1 > inner0)
                i = inner1;
            if (i >= width)
                break;
            const int x0 = std::max(0, i - r), x1 = std::min(width - 1, i + r);
            float sum = column[x0];
            for (int k = x0 + 1; k <= x1; ++k)
                sum += column[k];
            o[i] = sum / (rows * static_cast<float>(x1 - x0 + 1));
        }
    }
}

// The mean of each group of pixels of a plane, less 128: one sample of the chroma's
// resolution per group (lw a multiple of 8).
template <int XG, int YG>
void GroupPlane(const float* plane, std::size_t width, int lw, int lh, float* low) {
    for (int j = 0; j < lh; ++j) {
        const float* row = plane + static_cast<std::size_t>(j * YG) * width;
        float* out = low + static_cast<std::size_t>(j) * lw;
        for (int i = 0; i < lw; i += 8)
            Store(out + i, GroupRow<XG, YG>(row + i * XG, width));
    }
}

// What the fits of both chroma planes share: the luma at the chroma's resolution, its
// window means and its window variance plus the regulariser.
struct GuideStatistics {
    int xGroup = 0, yGroup = 0; // 0: not made yet
    float* lowI = nullptr;
    float* meanI = nullptr;
    float* denominator = nullptr;
};

// The floats GuidedChroma's work takes beside the statistics (3 of the chroma's samples),
// for a plane of the given size and groups.
std::size_t GuidedFloats(int width, int height, int xGroup, int yGroup) {
    const std::size_t lw = static_cast<std::size_t>(width / xGroup);
    const std::size_t n = lw * static_cast<std::size_t>(height / yGroup);
    return 5 * n + lw + 5 * static_cast<std::size_t>(width);
}

// He and Sun's fast guided filter of the chroma plane p by the luma plane I, at the
// chroma's own resolution: both are averaged over the chroma's groups, the local linear
// fit p = a I + b is made there over windows of radius r, and its coefficients, spread
// back to the pixels by linear interpolation between group centres, are applied to the
// full-resolution luma.
template <int XG, int YG>
void GuidedChroma(const float* guide, float* p, int width, int height, int r, float epsilon,
                  GuideStatistics& stats, float* work, Scratch<int>& indices) {
    const int lw = width / XG, lh = height / YG;
    const std::size_t n = static_cast<std::size_t>(lw) * lh;
    float* lowP = work;
    float* meanP = lowP + n;
    float* a = meanP + n;
    float* b = a + n;
    float* product = b + n;
    float* column = product + n;
    const auto each = [n](auto lanes) {
        for (std::size_t i = 0; i < n; i += 8)
            lanes(i);
    };
    if (stats.xGroup != XG || stats.yGroup != YG) {
        GroupPlane<XG, YG>(guide, width, lw, lh, stats.lowI);
        BoxMean(stats.lowI, stats.meanI, column, lw, lh, r);
        each([&](std::size_t i) {
            const F8 v = Load(stats.lowI + i);
            Store(product + i, v * v);
        });
        BoxMean(product, stats.denominator, column, lw, lh, r); // mean of I^2
        each([&](std::size_t i) {
            const F8 m = Load(stats.meanI + i);
            const F8 variance = Load(stats.denominator + i) - m * m;
            Store(stats.denominator + i, variance + epsilon);
        });
        stats.xGroup = XG;
        stats.yGroup = YG;
    }
    const float* lowI = stats.lowI;
    const float* meanI = stats.meanI;
    GroupPlane<XG, YG>(p, width, lw, lh, lowP);
    BoxMean(lowP, meanP, column, lw, lh, r);
    each([&](std::size_t i) { Store(product + i, Load(lowI + i) * Load(lowP + i)); });
    BoxMean(product, b, column, lw, lh, r); // mean of I p
    each([&](std::size_t i) {
        const F8 mI = Load(meanI + i), mP = Load(meanP + i);
        const F8 covariance = Load(b + i) - mI * mP;
        const F8 slope = covariance / Load(stats.denominator + i);
        Store(a + i, slope);
        Store(b + i, mP - slope * mI);
    });
    float* meanA = product;
    float* meanB = lowP;
    BoxMean(a, meanA, column, lw, lh, r);
    BoxMean(b, meanB, column, lw, lh, r);
    // Pixel x lies at (x + 1/2) / XG - 1/2 in samples: between two sample centres, with
    // weights fixed by its place in its group; beyond the first and last centres, the edge
    // sample's coefficients. Rows are interpolated across first, then down.
    int* left = indices.Get(2 * static_cast<std::size_t>(width));
    int* right = left + width;
    float* weight = column + lw;
    for (int x = 0; x < width; ++x) {
        const float fx = (static_cast<float>(x) + 0.5f) / XG - 0.5f;
        left[x] = std::clamp(static_cast<int>(std::floor(fx)), 0, lw - 1);
        right[x] = std::min(left[x] + 1, lw - 1);
        weight[x] = std::clamp(fx - static_cast<float>(left[x]), 0.0f, 1.0f);
    }
    // Eight pixels from x on take their left and right samples where every group's do (at
    // the first and last pixels the samples are those of the edge): lanes picked from
    // eight samples in a row. Elsewhere the samples are looked up one by one.
    [[maybe_unused]] const auto regular = [&](int x) {
        if constexpr (XG == 1)
            return x + 8 < width;
        else if constexpr (XG == 2)
            return x > 0 && x + 8 < width;
        else
            return false;
    };
    const auto interpolate = [&](const float* s, int x, F8& outLeft, F8& outRight) {
        if constexpr (XG == 1) {
            if (regular(x)) {
                outLeft = Load(s + x);
                outRight = Load(s + x + 1);
                return;
            }
        } else if constexpr (XG == 2) {
            if (regular(x)) {
                const F8 v = Load(s + x / 2 - 1);
                outLeft = FS_SHUFFLE8(v, v, 0, 1, 1, 2, 2, 3, 3, 4);
                outRight = FS_SHUFFLE8(v, v, 1, 2, 2, 3, 3, 4, 4, 5);
                return;
            }
        }
        float l[8], rr[8];
        for (int k = 0; k < 8; ++k) {
            l[k] = s[left[x + k]];
            rr[k] = s[right[x + k]];
        }
        outLeft = Load(l);
        outRight = Load(rr);
    };
    // The across-interpolated rows of a and b (a's row, then b's), kept for the two sample
    // rows in use: an even row in one slot, an odd one in the other. The rows in use only
    // move down, so each is made once.
    float* across = weight + width;
    int slotRow[2] = {-1, -1};
    const auto acrossRow = [&](int j) -> const float* {
        float* ra = across + static_cast<std::size_t>(j & 1) * 2 * width;
        if (slotRow[j & 1] != j) {
            const float* sa = meanA + static_cast<std::size_t>(j) * lw;
            const float* sb = meanB + static_cast<std::size_t>(j) * lw;
            float* rb = ra + width;
            for (int x = 0; x < width; x += 8) {
                const F8 w = Load(weight + x), keep = Splat(1.0f) - w;
                F8 l, rr;
                interpolate(sa, x, l, rr);
                Store(ra + x, l * keep + rr * w);
                interpolate(sb, x, l, rr);
                Store(rb + x, l * keep + rr * w);
            }
            slotRow[j & 1] = j;
        }
        return ra;
    };
    for (int y = 0; y < height; ++y) {
        const float fy = (static_cast<float>(y) + 0.5f) / YG - 0.5f;
        const int j0 = std::clamp(static_cast<int>(std::floor(fy)), 0, lh - 1);
        const int j1 = std::min(j0 + 1, lh - 1);
        const float wy = std::clamp(fy - static_cast<float>(j0), 0.0f, 1.0f);
        const F8 w1 = Splat(wy), w0 = Splat(1.0f - wy);
        const float* a0 = acrossRow(j0);
        const float* a1 = acrossRow(j1);
        const float* b0 = a0 + width;
        const float* b1 = a1 + width;
        const float* g = guide + static_cast<std::size_t>(y) * width;
        float* out = p + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; x += 8) {
            const F8 sa = Load(a0 + x) * w0 + Load(a1 + x) * w1;
            const F8 sb = Load(b0 + x) * w0 + Load(b1 + x) * w1;
            Store(out + x, sa * (Load(g + x) - Splat(128.0f)) + sb + Splat(128.0f));
        }
    }
}

void GuidedChroma(const ComponentCoefficients& c, const float* guide, float* p, int width,
                  int height, int r, float epsilon, GuideStatistics& stats, float* work,
                  Scratch<int>& indices) {
    switch (c.XGroup * 8 + c.YGroup) {
    case 9:
        return GuidedChroma<1, 1>(guide, p, width, height, r, epsilon, stats, work, indices);
    case 17:
        return GuidedChroma<2, 1>(guide, p, width, height, r, epsilon, stats, work, indices);
    case 18:
        return GuidedChroma<2, 2>(guide, p, width, height, r, epsilon, stats, work, indices);
    case 10:
        return GuidedChroma<1, 2>(guide, p, width, height, r, epsilon, stats, work, indices);
    case 33:
        return GuidedChroma<4, 1>(guide, p, width, height, r, epsilon, stats, work, indices);
    default:
        return; // other groupings keep the repair's chroma
    }
}

// ---- the band ------------------------------------------------------------------------

void ProjectBand(const Job& job, int row0, int row1, BandScratch& scratch) {
    const FileCoefficients& file = *job.file;
    BandPlanes planes;
    const bool guided = file.Components() == 3 && job.guidedRadius > 0;
    const int margin = guided ? job.marginRows : 0;
    const int marginColumns = guided ? job.marginColumns : 0;
    planes.firstMcuCol = job.mcuCol0 - marginColumns;
    planes.firstMcuRow = row0 - margin;
    planes.width = (job.mcuCol1 - job.mcuCol0 + 2 * marginColumns) * file.McuWidth();
    planes.height = (row1 - row0 + 2 * margin) * file.McuHeight();
    planes.values = scratch.planes.Get(static_cast<std::size_t>(3) * planes.width * planes.height);
    ReadBand(job, planes);
    ProjectComponent(job, file.Component(0), planes, planes.Plane(0), row0 - margin, row1 + margin);
    if (file.Components() == 3) {
        GuideStatistics stats;
        float* work = nullptr;
        if (guided) {
            std::size_t statistics = 0, most = 0;
            for (int i = 1; i < 3; ++i) {
                const ComponentCoefficients& c = file.Component(i);
                const std::size_t n = static_cast<std::size_t>(planes.width / c.XGroup) *
                                      static_cast<std::size_t>(planes.height / c.YGroup);
                statistics = std::max(statistics, n);
                most =
                    std::max(most, GuidedFloats(planes.width, planes.height, c.XGroup, c.YGroup));
            }
            float* values = scratch.work.Get(most + 3 * statistics);
            stats.lowI = values;
            stats.meanI = values + statistics;
            stats.denominator = values + 2 * statistics;
            work = values + 3 * statistics;
        }
        for (int i = 1; i < 3; ++i) {
            if (guided)
                GuidedChroma(file.Component(i), planes.Plane(0), planes.Plane(i), planes.width,
                             planes.height, job.guidedRadius, job.guidedEpsilon, stats, work,
                             scratch.indices);
            ProjectComponent(job, file.Component(i), planes, planes.Plane(i), row0, row1);
        }
    }
    WriteBand(job, planes, row0, row1);
}
