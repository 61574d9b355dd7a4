// The guided filter's kernels, included by faithful_band.cpp after faithful_band_kernels.h
// once for each instruction set, inside that set's namespace (so no include guard).
//
// He and Sun's fast guided filter of a chroma plane p by the projected luma I, at the
// chroma's own resolution: both are averaged over the chroma's groups, the local linear
// fit p = a I + b is made there over windows of radius r, and its coefficients' window
// means, spread back to the pixels by linear interpolation between group centres, are
// applied to the full-resolution luma. The fit is made over the whole band; the spreading
// row by row, for the rows the band writes only.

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

// The mean of each group of pixels of a plane, less 128, for the sample rows j0 .. j1-1, the
// first of whose pixels' rows is at top: one sample of the chroma's resolution per group (lw
// a multiple of 8).
template <int XG, int YG>
void GroupPlane(const float* top, std::size_t width, int lw, int j0, int j1, float* low) {
    for (int j = j0; j < j1; ++j) {
        const float* row = top + static_cast<std::size_t>((j - j0) * YG) * width;
        float* out = low + static_cast<std::size_t>(j) * lw;
        for (int i = 0; i < lw; i += 8)
            Store(out + i, GroupRow<XG, YG>(row + i * XG, width));
    }
}

// What the fits of both chroma planes share: the luma at the chroma's resolution, its
// window means and its window variance plus the regulariser.
struct GuideStatistics {
    int xGroup = 0, yGroup = 0; // 0: not made yet
    float* meanI = nullptr;
    float* denominator = nullptr;
};

// One chroma plane's fit, as window means of a and b over its samples, and what spreading it
// to the pixels keeps from row to row.
struct ChromaFit {
    float* lowI = nullptr; // the guide and the chroma at the chroma's resolution, made first
    float* lowP = nullptr;
    float* meanA = nullptr;
    float* meanB = nullptr;
    int* left = nullptr; // each pixel's left and right samples across, and the right's weight
    int* right = nullptr;
    float* weight = nullptr;
    float* across = nullptr; // two slots of a's and b's rows interpolated across
    int slotRow[2] = {-1, -1};
};

// The floats the fits of a band's two chroma planes take beyond the planes, for planes of
// the given size and groups (the statistics, the work of one fit, what each fit keeps),
// and the ints.
std::size_t GuidedFloats(int width, int height, int xGroup, int yGroup) {
    const std::size_t lw = static_cast<std::size_t>(width / xGroup);
    const std::size_t n = lw * static_cast<std::size_t>(height / yGroup);
    return 2 * n + 2 * n + lw + 2 * (4 * n + 5 * static_cast<std::size_t>(width));
}
std::size_t GuidedInts(int width) {
    return 2 * 2 * static_cast<std::size_t>(width);
}

// Makes the fit from fit.lowI and fit.lowP (the statistics of the guide too, when not made
// for these groups). work: 2 n + lw floats, n the chroma's samples.
template <int XG, int YG>
void Fit(int width, int height, int r, float epsilon, GuideStatistics& stats, float* work,
         ChromaFit& fit) {
    const int lw = width / XG, lh = height / YG;
    const std::size_t n = static_cast<std::size_t>(lw) * lh;
    const float* lowI = fit.lowI;
    // fit.lowP is not read again after its products with the guide, which take its place,
    // and then the slopes a take theirs.
    float* lowP = fit.lowP;
    float* meanP = work;
    float* b = meanP + n;
    float* column = b + n;
    const auto each = [n](auto lanes) {
        for (std::size_t i = 0; i < n; i += 8)
            lanes(i);
    };
    if (stats.xGroup != XG || stats.yGroup != YG) {
        BoxMean(lowI, stats.meanI, column, lw, lh, r);
        each([&](std::size_t i) {
            const F8 v = Load(lowI + i);
            Store(b + i, v * v);
        });
        BoxMean(b, stats.denominator, column, lw, lh, r); // mean of I^2
        each([&](std::size_t i) {
            const F8 m = Load(stats.meanI + i);
            const F8 variance = Load(stats.denominator + i) - m * m;
            Store(stats.denominator + i, variance + epsilon);
        });
        stats.xGroup = XG;
        stats.yGroup = YG;
    }
    const float* meanI = stats.meanI;
    BoxMean(lowP, meanP, column, lw, lh, r);
    each([&](std::size_t i) { Store(lowP + i, Load(lowI + i) * Load(lowP + i)); });
    BoxMean(lowP, b, column, lw, lh, r); // mean of I p
    each([&](std::size_t i) {
        const F8 mI = Load(meanI + i), mP = Load(meanP + i);
        const F8 covariance = Load(b + i) - mI * mP;
        const F8 slope = covariance / Load(stats.denominator + i);
        Store(lowP + i, slope);
        Store(b + i, mP - slope * mI);
    });
    BoxMean(lowP, fit.meanA, column, lw, lh, r);
    BoxMean(b, fit.meanB, column, lw, lh, r);
    // Pixel x lies at (x + 1/2) / XG - 1/2 in samples: between two sample centres, with
    // weights fixed by its place in its group; beyond the first and last centres, the edge
    // sample's coefficients.
    for (int x = 0; x < width; ++x) {
        const float fx = (static_cast<float>(x) + 0.5f) / XG - 0.5f;
        fit.left[x] = std::clamp(static_cast<int>(std::floor(fx)), 0, lw - 1);
        fit.right[x] = std::min(fit.left[x] + 1, lw - 1);
        fit.weight[x] = std::clamp(fx - static_cast<float>(fit.left[x]), 0.0f, 1.0f);
    }
    fit.slotRow[0] = fit.slotRow[1] = -1;
}

// The left and right samples across of pixels x .. x+7 of a row of samples s. Where every
// group's are where its place in the group puts them (not at the first and last pixels,
// whose samples are those of the edge), lanes picked from eight samples in a row; elsewhere
// the samples looked up one by one.
template <int XG>
inline void AcrossPair(const ChromaFit& fit, const float* s, int x, int width, F8& outLeft,
                       F8& outRight) {
    if constexpr (XG == 1) {
        if (x + 8 < width) {
            outLeft = Load(s + x);
            outRight = Load(s + x + 1);
            return;
        }
    } else if constexpr (XG == 2) {
        if (x > 0 && x + 8 < width) {
            const F8 v = Load(s + x / 2 - 1);
            outLeft = FS_SHUFFLE8(v, v, 0, 1, 1, 2, 2, 3, 3, 4);
            outRight = FS_SHUFFLE8(v, v, 1, 2, 2, 3, 3, 4, 4, 5);
            return;
        }
    }
    float l[8], r[8];
    for (int k = 0; k < 8; ++k) {
        l[k] = s[fit.left[x + k]];
        r[k] = s[fit.right[x + k]];
    }
    outLeft = Load(l);
    outRight = Load(r);
}

// Replaces rows y0 .. y1-1 of the chroma plane, the first of which is at p, by the fit
// applied to the guide's (the whole plane). Rows are interpolated
// across first, then down; the rows across are kept for the two sample rows in use (an even
// row in one slot, an odd one in the other), which only move down.
template <int XG, int YG>
void SpreadFit(const float* guide, float* p, int width, int height, ChromaFit& fit, int y0,
               int y1) {
    const int lw = width / XG, lh = height / YG;
    const auto acrossRow = [&](int j) -> const float* {
        float* ra = fit.across + static_cast<std::size_t>(j & 1) * 2 * width;
        if (fit.slotRow[j & 1] != j) {
            const float* sa = fit.meanA + static_cast<std::size_t>(j) * lw;
            const float* sb = fit.meanB + static_cast<std::size_t>(j) * lw;
            float* rb = ra + width;
            for (int x = 0; x < width; x += 8) {
                const F8 w = Load(fit.weight + x), keep = Splat(1.0f) - w;
                F8 l, r;
                AcrossPair<XG>(fit, sa, x, width, l, r);
                Store(ra + x, l * keep + r * w);
                AcrossPair<XG>(fit, sb, x, width, l, r);
                Store(rb + x, l * keep + r * w);
            }
            fit.slotRow[j & 1] = j;
        }
        return ra;
    };
    for (int y = y0; y < y1; ++y) {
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
        float* out = p + static_cast<std::size_t>(y - y0) * width;
        for (int x = 0; x < width; x += 8) {
            const F8 sa = Load(a0 + x) * w0 + Load(a1 + x) * w1;
            const F8 sb = Load(b0 + x) * w0 + Load(b1 + x) * w1;
            Store(out + x, sa * (Load(g + x) - Splat(128.0f)) + sb + Splat(128.0f));
        }
    }
}

// The rows of fit.lowI (when guide is not null) and fit.lowP made from the full-resolution
// rows y0 .. y1-1 (whole groups), of which guide and p point to the first.
void GroupRows(const ComponentCoefficients& c, const float* guide, const float* p, int width,
               ChromaFit& fit, int y0, int y1) {
    const auto rows = [&](auto groups) {
        constexpr int XG = decltype(groups)::first, YG = decltype(groups)::second;
        if (guide != nullptr)
            GroupPlane<XG, YG>(guide, width, width / XG, y0 / YG, y1 / YG, fit.lowI);
        GroupPlane<XG, YG>(p, width, width / XG, y0 / YG, y1 / YG, fit.lowP);
    };
    WithGroupsOf<Groupings::Guided>(c, rows);
}

void Fit(const ComponentCoefficients& c, int width, int height, int r, float epsilon,
         GuideStatistics& stats, float* work, ChromaFit& fit) {
    WithGroupsOf<Groupings::Guided>(c, [&](auto g) {
        Fit<decltype(g)::first, decltype(g)::second>(width, height, r, epsilon, stats, work, fit);
    });
}

void SpreadFit(const ComponentCoefficients& c, const float* guide, float* p, int width, int height,
               ChromaFit& fit, int y0, int y1) {
    WithGroupsOf<Groupings::Guided>(c, [&](auto g) {
        SpreadFit<decltype(g)::first, decltype(g)::second>(guide, p, width, height, fit, y0, y1);
    });
}
