// The band's work one float at a time, as the step was first written (the compiler
// vectorises what it can): the kernels of processors without the wider vectors of
// faithful_band_kernels.h, where eight-float lanes would go through memory. Included by
// faithful_band.cpp inside a namespace of its own (so no include guard); the same bytes
// as the lanes give, shown by the tests against the plain step.

void ReadBand(const Job& job, BandPlanes& planes, Scratch<float>& rgb) {
    const int w = job.picture->m_nWidth, h = job.picture->m_nHeight;
    const int left = planes.firstMcuCol * job.file->McuWidth();
    const int top = planes.firstMcuRow * job.file->McuHeight();
    const int r = job.redOffset, b = 2 - job.redOffset;
    const int n = planes.width;
    float* red = rgb.Get(3 * static_cast<std::size_t>(n));
    float* green = red + n;
    float* blue = green + n;
    float* Y = planes.Row(0, 0);
    float* Cb = planes.Row(1, 0);
    float* Cr = planes.Row(2, 0);
    for (int j = 0; j < planes.height; ++j) {
        const unsigned char* line = job.lines[std::clamp(top + j, 0, h - 1)];
        for (int i = 0; i < n; ++i) {
            const unsigned char* p = line + 3 * std::clamp(left + i, 0, w - 1);
            red[i] = p[r];
            green[i] = p[1];
            blue[i] = p[b];
        }
        const std::size_t row = static_cast<std::size_t>(j) * n;
        float* y = Y + row;
        float* cb = Cb + row;
        float* cr = Cr + row;
        for (int i = 0; i < n; ++i) {
            y[i] = 0.29900f * red[i] + 0.58700f * green[i] + 0.11400f * blue[i];
            cb[i] = -0.16874f * red[i] - 0.33126f * green[i] + 0.50000f * blue[i] + 128.0f;
            cr[i] = 0.50000f * red[i] - 0.41869f * green[i] - 0.08131f * blue[i] + 128.0f;
        }
    }
}

// Round half up, then clip: below 0 (or not a number) gives 0, from 255 on 255.
inline float Level(float v) {
    const float rounded = v + 0.5f;
    const float low = rounded > 0.0f ? rounded : 0.0f;
    return low < 255.0f ? low : 255.0f;
}

// Writes the MCU rows row0 .. row1-1 and columns job.mcuCol0 .. mcuCol1-1 that lie in the
// picture.
void WriteBand(const Job& job, BandPlanes& planes, int row0, int row1, Scratch<std::int32_t>& rgb) {
    rastra::Image& picture = *job.picture;
    const FileCoefficients& file = *job.file;
    const int r = job.redOffset, b = 2 - job.redOffset;
    const float* Y = planes.Row(0, 0);
    const float* Cb = planes.Row(1, 0);
    const float* Cr = planes.Row(2, 0);
    const int top = row0 * file.McuHeight();
    const int bottom = std::min(row1 * file.McuHeight(), picture.m_nHeight);
    const int left = job.mcuCol0 * file.McuWidth();
    const int right = std::min(job.mcuCol1 * file.McuWidth(), picture.m_nWidth);
    const int i0 = left - planes.firstMcuCol * file.McuWidth();
    const int j0 = top - planes.firstMcuRow * file.McuHeight();
    const int n = right - left;
    std::int32_t* red = rgb.Get(3 * static_cast<std::size_t>(planes.width));
    std::int32_t* green = red + n;
    std::int32_t* blue = green + n;
    for (int y = top; y < bottom; ++y) {
        const std::size_t row = static_cast<std::size_t>(j0 + y - top) * planes.width + i0;
        const float* luma = Y + row;
        const float* cb = Cb + row;
        const float* cr = Cr + row;
        for (int i = 0; i < n; ++i) {
            const float db = cb[i] - 128.0f, dr = cr[i] - 128.0f;
            red[i] = static_cast<std::int32_t>(Level(luma[i] + 1.40200f * dr));
            green[i] = static_cast<std::int32_t>(Level(luma[i] - 0.34414f * db - 0.71414f * dr));
            blue[i] = static_cast<std::int32_t>(Level(luma[i] + 1.77200f * db));
        }
        unsigned char* line = picture.LineFromTop(y) + 3 * left;
        for (int i = 0; i < n; ++i) {
            line[3 * i + r] = static_cast<unsigned char>(red[i]);
            line[3 * i + 1] = static_cast<unsigned char>(green[i]);
            line[3 * i + b] = static_cast<unsigned char>(blue[i]);
        }
    }
}

// The mean of each sample's group of pixels, less the level shift.
template <int XG, int YG>
void GroupMeans(const float* plane, int width, int x0, int y0, float samples[64]) {
    constexpr float share = 1.0f / static_cast<float>(XG * YG);
    for (int v = 0; v < 8; ++v) {
        const float* rows[YG];
        for (int gy = 0; gy < YG; ++gy)
            rows[gy] = plane + static_cast<std::size_t>(y0 + v * YG + gy) * width + x0;
        for (int u = 0; u < 8; ++u) {
            float sum = 0.0f;
            for (int gy = 0; gy < YG; ++gy)
                for (int gx = 0; gx < XG; ++gx)
                    sum += rows[gy][u * XG + gx];
            samples[8 * v + u] = sum * share - 128.0f;
        }
    }
}

template <int XG, int YG>
void Spread(float* plane, int width, int x0, int y0, const float change[64]) {
    for (int v = 0; v < 8; ++v)
        for (int gy = 0; gy < YG; ++gy) {
            float* p = plane + static_cast<std::size_t>(y0 + v * YG + gy) * width + x0;
            for (int u = 0; u < 8; ++u)
                for (int gx = 0; gx < XG; ++gx)
                    p[u * XG + gx] += change[8 * v + u];
        }
}

// Whether the block holds no AC coefficient but (0,1) and (1,0).
bool Smooth(const std::int16_t coefficients[64]) {
    for (int k = 1; k < 64; ++k)
        if (k != 1 && k != 8 && coefficients[k] != 0)
            return false;
    return true;
}

// Whether the block holds at least n AC coefficients other than 0.
bool Busy(const std::int16_t coefficients[64], int n) {
    int held = 0;
    for (int k = 1; k < 64; ++k)
        held += coefficients[k] != 0;
    return held >= n;
}

// The half-widths of the intervals: for coefficients held as 0, and for the others towards
// zero and away from it; offCentre: whether the two differ anywhere.
struct Halves {
    float zero[64], toward[64], away[64];
    bool offCentre;
};

// Clamps each coefficient into its interval; the change, and whether there is any.
template <bool OffCentre>
bool ClampWith(const float transformed[64], const std::int16_t coefficients[64],
               const float quantisation[64], const Halves& halves, float change[64]) {
    int changed = 0;
    for (int k = 0; k < 64; ++k) {
        const int held = coefficients[k];
        const float centre = static_cast<float>(held);
        float down = held == 0 ? halves.zero[k] : halves.toward[k], up = down;
        if (OffCentre) {
            down = held > 0 ? halves.toward[k] : held < 0 ? halves.away[k] : halves.zero[k];
            up = held > 0 ? halves.away[k] : held < 0 ? halves.toward[k] : halves.zero[k];
        }
        const float low = (centre - down) * quantisation[k];
        const float high = (centre + up) * quantisation[k];
        const float f = transformed[k];
        const float raised = f < low ? low : f;
        const float clamped = raised > high ? high : raised;
        change[k] = clamped - f;
        changed |= clamped != f;
    }
    return changed != 0;
}

bool Clamp(const float transformed[64], const std::int16_t coefficients[64],
           const float quantisation[64], const Halves& halves, float change[64]) {
    return halves.offCentre
               ? ClampWith<true>(transformed, coefficients, quantisation, halves, change)
               : ClampWith<false>(transformed, coefficients, quantisation, halves, change);
}

// The job's half-widths for component p: [0] for most blocks, [1] for smooth ones (their
// DC, (0,1) and (1,0) take job.halfIntervalSmooth), [2] for busy ones.
void MakeHalves(const Job& job, int p, Halves halves[3]) {
    for (int i = 0; i < 3; ++i) {
        Halves& h = halves[i];
        h.offCentre = false;
        for (int k = 0; k < 64; ++k) {
            h.zero[k] = job.halfZero[p][k];
            h.toward[k] = i == 2 ? job.halfBusyToward[p][k] : job.halfToward[p][k];
            h.away[k] = job.halfAway[p][k];
        }
    }
    for (int k : {0, 1, 8})
        halves[1].zero[k] = halves[1].toward[k] = halves[1].away[k] = job.halfIntervalSmooth;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 64; ++k)
            halves[i].offCentre |= halves[i].toward[k] != halves[i].away[k];
}

// Which of MakeHalves' half-widths a block takes.
int BlockKind(const Job& job, const std::int16_t coefficients[64]) {
    if (job.halfIntervalSmooth >= 0.0f && Smooth(coefficients))
        return 1;
    return job.busyCoefficients > 0 && Busy(coefficients, job.busyCoefficients) ? 2 : 0;
}

// Clamps the blocks of component c in MCU rows row0 .. row1-1 (of the file) that lie in
// the planes and in the file, and spreads their change over the plane.
template <int XG, int YG>
void ProjectBlocks(const Job& job, const ComponentCoefficients& c, int p, BandPlanes& planes,
                   float* plane, int row0, int row1) {
    const FileCoefficients& file = *job.file;
    const int blocksPerMcuAcross = file.McuWidth() / XG / 8;
    const int blocksPerMcuDown = file.McuHeight() / YG / 8;
    const int width = planes.width;
    const int blocksAcross = width / XG / 8;
    float quantisation[64];
    for (int k = 0; k < 64; ++k)
        quantisation[k] = static_cast<float>(c.Quantisation[k]);
    Halves halves[3];
    MakeHalves(job, p, halves);
    std::int16_t coefficients[64];
    float samples[64], transformed[64], change[64];
    for (int blockRow = row0 * blocksPerMcuDown; blockRow < row1 * blocksPerMcuDown; ++blockRow) {
        if (blockRow < 0 || blockRow >= c.HeightInBlocks)
            continue;
        const int bj = blockRow - planes.firstMcuRow * blocksPerMcuDown;
        for (int bi = 0; bi < blocksAcross; ++bi) {
            const int blockColumn = planes.firstMcuCol * blocksPerMcuAcross + bi;
            if (blockColumn < 0 || blockColumn >= c.WidthInBlocks)
                continue;
            const int x0 = bi * 8 * XG, y0 = bj * 8 * YG;
            GroupMeans<XG, YG>(plane, width, x0, y0, samples);
            ForwardDct8x8(samples, transformed);
            c.Block(blockColumn, blockRow, coefficients);
            if (!Clamp(transformed, coefficients, quantisation,
                       halves[BlockKind(job, coefficients)], change))
                continue;
            InverseDct8x8(change, samples);
            Spread<XG, YG>(plane, width, x0, y0, samples);
        }
    }
}

// Component p of the file, with the job's p-th intervals.
void ProjectComponent(const Job& job, int p, BandPlanes& planes, float* plane, int row0, int row1) {
    const ComponentCoefficients& c = job.file->Component(p);
    // Every grouping a file may hold: FileCoefficients refuses the others.
    WithGroupsOf<Groupings::All>(c, [&](auto g) {
        ProjectBlocks<decltype(g)::first, decltype(g)::second>(job, c, p, planes, plane, row0,
                                                               row1);
    });
}

// out = the mean over the (2r + 1)^2 window of in, the window cut to the plane at its
// borders. Running sums, column sums first, each in a fixed order: values are centred
// near 0, so the float sums lose nothing that matters against the filter's regulariser.
void BoxMean(const float* in, float* out, float* column, int width, int height, int r) {
    std::fill(column, column + width, 0.0f);
    for (int k = 0; k <= std::min(r, height - 1); ++k) {
        const float* p = in + static_cast<std::size_t>(k) * width;
        for (int x = 0; x < width; ++x)
            column[x] += p[x];
    }
    for (int y = 0; y < height; ++y) {
        if (y > 0) {
            if (y + r < height) {
                const float* p = in + static_cast<std::size_t>(y + r) * width;
                for (int x = 0; x < width; ++x)
                    column[x] += p[x];
            }
            if (y - r - 1 >= 0) {
                const float* p = in + static_cast<std::size_t>(y - r - 1) * width;
                for (int x = 0; x < width; ++x)
                    column[x] -= p[x];
            }
        }
        const float rows = static_cast<float>(std::min(height - 1, y + r) - std::max(0, y - r) + 1);
        float* o = out + static_cast<std::size_t>(y) * width;
        // Inside, each window holds 2r + 1 columns, summed left to right; at the borders
        // the windows are cut.
        const int inner0 = std::min(r, width), inner1 = std::max(inner0, width - r);
        if (inner1 > inner0) {
            const float scale = 1.0f / (rows * static_cast<float>(2 * r + 1));
            for (int x = inner0; x < inner1; ++x)
                o[x] = column[x - r];
            for (int k = 1; k <= 2 * r; ++k)
                for (int x = inner0; x < inner1; ++x)
                    o[x] += column[x - r + k];
            for (int x = inner0; x < inner1; ++x)
                o[x] *= scale;
        }
        for (int x = 0; x < width; ++x) {
            if (x == inner0 && inner1 > inner0)
                x = inner1;
            if (x >= width)
                break;
            const int x0 = std::max(0, x - r), x1 = std::min(width - 1, x + r);
            float sum = column[x0];
            for (int k = x0 + 1; k <= x1; ++k)
                sum += column[k];
            o[x] = sum / (rows * static_cast<float>(x1 - x0 + 1));
        }
    }
}

// He and Sun's fast guided filter of the chroma plane p by the luma plane I, at the
// chroma's own resolution: both are averaged over the chroma's groups, the local linear
// fit p = a I + b is made there over windows of radius r, and its coefficients, spread
// back to the pixels by linear interpolation between group centres, are applied to the
// full-resolution luma.
template <int XG, int YG>
void GuidedChroma(const float* guide, float* p, int width, int height, int r, float epsilon,
                  Scratch<float>& work, Scratch<int>& indices) {
    const int lw = width / XG, lh = height / YG;
    const std::size_t n = static_cast<std::size_t>(lw) * lh;
    float* lowI =
        work.Get(7 * n + static_cast<std::size_t>(lw) + 5 * static_cast<std::size_t>(width));
    float* lowP = lowI + n;
    float* meanI = lowP + n;
    float* meanP = meanI + n;
    float* a = meanP + n;
    float* b = a + n;
    float* product = b + n;
    float* column = product + n;
    constexpr float share = 1.0f / static_cast<float>(XG * YG);
    for (int j = 0; j < lh; ++j)
        for (int i = 0; i < lw; ++i) {
            float si = 0.0f, sp = 0.0f;
            for (int gy = 0; gy < YG; ++gy)
                for (int gx = 0; gx < XG; ++gx) {
                    const std::size_t at =
                        static_cast<std::size_t>(j * YG + gy) * width + i * XG + gx;
                    si += guide[at];
                    sp += p[at];
                }
            lowI[static_cast<std::size_t>(j) * lw + i] = si * share - 128.0f;
            lowP[static_cast<std::size_t>(j) * lw + i] = sp * share - 128.0f;
        }
    BoxMean(lowI, meanI, column, lw, lh, r);
    BoxMean(lowP, meanP, column, lw, lh, r);
    for (std::size_t i = 0; i < n; ++i)
        product[i] = lowI[i] * lowI[i];
    BoxMean(product, a, column, lw, lh, r); // mean of I^2
    for (std::size_t i = 0; i < n; ++i)
        product[i] = lowI[i] * lowP[i];
    BoxMean(product, b, column, lw, lh, r); // mean of I p
    for (std::size_t i = 0; i < n; ++i) {
        const float variance = a[i] - meanI[i] * meanI[i];
        const float covariance = b[i] - meanI[i] * meanP[i];
        const float slope = covariance / (variance + epsilon);
        a[i] = slope;
        b[i] = meanP[i] - slope * meanI[i];
    }
    BoxMean(a, lowI, column, lw, lh, r); // mean of a
    BoxMean(b, lowP, column, lw, lh, r); // mean of b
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
    // The across-interpolated rows of a and b (a's row, then b's), kept for the two sample
    // rows in use: an even row in one slot, an odd one in the other. The rows in use only
    // move down, so each is made once.
    float* across = weight + width;
    int slotRow[2] = {-1, -1};
    const auto acrossRow = [&](int j) -> const float* {
        float* ra = across + static_cast<std::size_t>(j & 1) * 2 * width;
        if (slotRow[j & 1] != j) {
            const float* sa = lowI + static_cast<std::size_t>(j) * lw;
            const float* sb = lowP + static_cast<std::size_t>(j) * lw;
            float* rb = ra + width;
            for (int x = 0; x < width; ++x) {
                ra[x] = sa[left[x]] * (1.0f - weight[x]) + sa[right[x]] * weight[x];
                rb[x] = sb[left[x]] * (1.0f - weight[x]) + sb[right[x]] * weight[x];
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
        const float* a0 = acrossRow(j0);
        const float* a1 = acrossRow(j1);
        const float* b0 = a0 + width;
        const float* b1 = a1 + width;
        const float* g = guide + static_cast<std::size_t>(y) * width;
        float* out = p + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const float sa = a0[x] * (1.0f - wy) + a1[x] * wy;
            const float sb = b0[x] * (1.0f - wy) + b1[x] * wy;
            out[x] = sa * (g[x] - 128.0f) + sb + 128.0f;
        }
    }
}

void GuidedChroma(const ComponentCoefficients& c, const float* guide, float* p, int width,
                  int height, int r, float epsilon, Scratch<float>& work, Scratch<int>& indices) {
    // Other groupings keep the repair's chroma.
    WithGroupsOf<Groupings::Guided>(c, [&](auto g) {
        GuidedChroma<decltype(g)::first, decltype(g)::second>(guide, p, width, height, r, epsilon,
                                                              work, indices);
    });
}

// The buffers one thread reuses from band to band.

void ProjectBand(const Job& job, int row0, int row1, BandScratch& scratch, bool) {
    const FileCoefficients& file = *job.file;
    BandPlanes planes;
    const bool guided = file.Components() == 3 && job.guidedRadius > 0;
    const int margin = guided ? job.marginRows : 0;
    const int marginColumns = guided ? job.marginColumns : 0;
    planes.firstMcuCol = job.mcuCol0 - marginColumns;
    planes.firstMcuRow = row0 - margin;
    planes.width = (job.mcuCol1 - job.mcuCol0 + 2 * marginColumns) * file.McuWidth();
    planes.height = (row1 - row0 + 2 * margin) * file.McuHeight();
    planes.chromaRows = planes.height;
    planes.values = scratch.planes.Get(static_cast<std::size_t>(3) * planes.width * planes.height);
    scratch.carriedFrom = BandScratch::kNoRows;
    ReadBand(job, planes, scratch.rgb);
    ProjectComponent(job, 0, planes, planes.Row(0, 0), row0 - margin, row1 + margin);
    if (file.Components() == 3) {
        for (int i = 1; i < 3; ++i) {
            if (guided)
                GuidedChroma(file.Component(i), planes.Row(0, 0), planes.Row(i, 0), planes.width,
                             planes.height, job.guidedRadius, job.guidedEpsilon, scratch.work,
                             scratch.indices);
            ProjectComponent(job, i, planes, planes.Row(i, 0), row0, row1);
        }
    }
    WriteBand(job, planes, row0, row1, scratch.levels);
}

// The bytes a thread's scratch takes for a band of planes of the given size.
std::size_t BandBytes(const FileCoefficients& file, const Job& job, int width, int height) {
    const bool guided = file.Components() == 3 && job.guidedRadius > 0;
    std::size_t floats = 3 * static_cast<std::size_t>(width) * height + 3 * width; // planes, rgb
    if (guided) {
        std::size_t most = 0;
        for (int i = 1; i < 3; ++i) {
            const ComponentCoefficients& c = file.Component(i);
            const std::size_t lw = width / c.XGroup, lh = height / c.YGroup;
            most = std::max(most, 7 * lw * lh + lw + 5 * static_cast<std::size_t>(width));
        }
        floats += most;
    }
    return sizeof(float) * floats + (sizeof(std::int32_t) * 3 + sizeof(int) * 2) * width;
}
