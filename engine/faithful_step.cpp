// The projection runs MCU row by MCU row. Each row is read from the picture into float
// planes of Y, Cb and Cr (libjpeg's conversion), with the picture's last column and line
// repeated to fill the MCUs at the right and bottom edges, as the encoder filled them. Each
// component's samples are the average of their group of pixels (its sampling); each block
// of samples is transformed, its coefficients clamped to [(c - a/2) Q, (c + a/2) Q] around
// the file's coefficient c with its quantiser Q, and the change transformed back and added
// to every pixel of each sample's group. An MCU row reads and writes only its own lines, so
// rows run in any order on any number of threads with the same result.
#include "engine/faithful_step.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/block_dct.h"
#include "engine/thread_team.h"
#include "imaging/image.h"

namespace JPEG {
namespace {

struct Job {
    rastra::Image* picture;
    const FileCoefficients* file;
    float halfInterval;
    int redOffset; // byte of red inside a pixel: 0 for RGB, 2 for BGR
    int mcuCol0, mcuCol1;
};

// The float planes of one MCU row, `width` samples across and `height` down.
struct RowPlanes {
    int width = 0, height = 0;
    std::vector<float> values; // Y, then Cb, then Cr
    float* Plane(int p) { return values.data() + static_cast<std::size_t>(p) * width * height; }
};

void ReadRow(const Job& job, int top, int left, RowPlanes& planes) {
    const rastra::Image& picture = *job.picture;
    const int r = job.redOffset, b = 2 - job.redOffset;
    float* Y = planes.Plane(0);
    float* Cb = planes.Plane(1);
    float* Cr = planes.Plane(2);
    for (int j = 0; j < planes.height; ++j) {
        const unsigned char* line = picture.LineFromTop(std::min(top + j, picture.m_nHeight - 1));
        const int inside = std::max(0, std::min(planes.width, picture.m_nWidth - left));
        const std::size_t row = static_cast<std::size_t>(j) * planes.width;
        for (int i = 0; i < planes.width; ++i) {
            const unsigned char* p = line + 3 * (left + std::min(i, inside - 1));
            const float red = p[r], green = p[1], blue = p[b];
            Y[row + i] = 0.29900f * red + 0.58700f * green + 0.11400f * blue;
            Cb[row + i] = -0.16874f * red - 0.33126f * green + 0.50000f * blue + 128.0f;
            Cr[row + i] = 0.50000f * red - 0.41869f * green - 0.08131f * blue + 128.0f;
        }
    }
}

inline unsigned char ToByte(float v) {
    // Round half up, then clip; the comparisons come first so no out-of-range float is
    // converted.
    const float rounded = v + 0.5f;
    if (!(rounded > 0.0f))
        return 0;
    if (rounded >= 255.0f)
        return 255;
    return static_cast<unsigned char>(static_cast<int>(rounded));
}

void WriteRow(const Job& job, int top, int left, RowPlanes& planes) {
    rastra::Image& picture = *job.picture;
    const int r = job.redOffset, b = 2 - job.redOffset;
    const float* Y = planes.Plane(0);
    const float* Cb = planes.Plane(1);
    const float* Cr = planes.Plane(2);
    const int lines = std::min(planes.height, picture.m_nHeight - top);
    const int across = std::min(planes.width, picture.m_nWidth - left);
    for (int j = 0; j < lines; ++j) {
        unsigned char* line = picture.LineFromTop(top + j) + 3 * left;
        const std::size_t row = static_cast<std::size_t>(j) * planes.width;
        for (int i = 0; i < across; ++i) {
            const float y = Y[row + i], cb = Cb[row + i] - 128.0f, cr = Cr[row + i] - 128.0f;
            line[3 * i + r] = ToByte(y + 1.40200f * cr);
            line[3 * i + 1] = ToByte(y - 0.34414f * cb - 0.71414f * cr);
            line[3 * i + b] = ToByte(y + 1.77200f * cb);
        }
    }
}

// Clamps the blocks of component c lying in this MCU row and spreads their change.
void ProjectComponent(const Job& job, const ComponentCoefficients& c, int mcuRow, float* plane,
                      int width, int height) {
    const FileCoefficients& file = *job.file;
    const int blocksAcross = width / c.XGroup / 8;
    const int blocksDown = height / c.YGroup / 8;
    const int firstColumn = job.mcuCol0 * (file.McuWidth() / c.XGroup / 8);
    const int firstRow = mcuRow * blocksDown;
    const float share = 1.0f / static_cast<float>(c.XGroup * c.YGroup);
    std::int16_t coefficients[64];
    float samples[64], transformed[64], change[64];
    for (int bj = 0; bj < blocksDown; ++bj) {
        const int blockRow = firstRow + bj;
        if (blockRow >= c.HeightInBlocks)
            break;
        for (int bi = 0; bi < blocksAcross; ++bi) {
            const int blockColumn = firstColumn + bi;
            if (blockColumn >= c.WidthInBlocks)
                break;
            const int x0 = bi * 8 * c.XGroup, y0 = bj * 8 * c.YGroup;
            for (int v = 0; v < 8; ++v)
                for (int u = 0; u < 8; ++u) {
                    float sum = 0.0f;
                    for (int gy = 0; gy < c.YGroup; ++gy) {
                        const float* p = plane +
                                         static_cast<std::size_t>(y0 + v * c.YGroup + gy) * width +
                                         x0 + u * c.XGroup;
                        for (int gx = 0; gx < c.XGroup; ++gx)
                            sum += p[gx];
                    }
                    samples[8 * v + u] = sum * share - 128.0f;
                }
            ForwardDct8x8(samples, transformed);
            c.Block(blockColumn, blockRow, coefficients);
            bool changed = false;
            for (int k = 0; k < 64; ++k) {
                const float q = static_cast<float>(c.Quantisation[k]);
                const float centre = static_cast<float>(coefficients[k]);
                const float low = (centre - job.halfInterval) * q;
                const float high = (centre + job.halfInterval) * q;
                const float f = transformed[k];
                const float clamped = f < low ? low : (f > high ? high : f);
                change[k] = clamped - f;
                changed = changed || change[k] != 0.0f;
            }
            if (!changed)
                continue;
            InverseDct8x8(change, samples);
            for (int v = 0; v < 8; ++v)
                for (int gy = 0; gy < c.YGroup; ++gy) {
                    float* p =
                        plane + static_cast<std::size_t>(y0 + v * c.YGroup + gy) * width + x0;
                    for (int u = 0; u < 8; ++u)
                        for (int gx = 0; gx < c.XGroup; ++gx)
                            p[u * c.XGroup + gx] += samples[8 * v + u];
                }
        }
    }
}

void ProjectRow(const Job& job, int mcuRow) {
    const FileCoefficients& file = *job.file;
    RowPlanes planes;
    planes.width = (job.mcuCol1 - job.mcuCol0) * file.McuWidth();
    planes.height = file.McuHeight();
    planes.values.resize(static_cast<std::size_t>(3) * planes.width * planes.height);
    const int top = mcuRow * file.McuHeight(), left = job.mcuCol0 * file.McuWidth();
    ReadRow(job, top, left, planes);
    for (int i = 0; i < file.Components(); ++i)
        ProjectComponent(job, file.Component(i), mcuRow, planes.Plane(i), planes.width,
                         planes.height);
    WriteRow(job, top, left, planes);
}

} // namespace

bool ApplyFaithfulStepRect(rastra::Image& picture, const FileCoefficients& file,
                           const FaithfulOptions& options, int threads, int x0, int y0, int x1,
                           int y1) {
    if (!picture.IsValid() || file.Components() == 0 || picture.m_nWidth != file.Width() ||
        picture.m_nHeight != file.Height() || picture.m_nSampleType != rastra::st8 ||
        (picture.m_nFormat != rastra::ifRGB && picture.m_nFormat != rastra::ifBGR))
        return false;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, picture.m_nWidth - 1);
    y1 = std::min(y1, picture.m_nHeight - 1);
    if (x0 > x1 || y0 > y1)
        return true;
    Job job{&picture,
            &file,
            static_cast<float>(std::clamp(options.Interval, 0.0, 1.0) / 2.0),
            picture.m_nFormat == rastra::ifRGB ? 0 : 2,
            x0 / file.McuWidth(),
            x1 / file.McuWidth() + 1};
    const int row0 = y0 / file.McuHeight(), row1 = y1 / file.McuHeight() + 1;
    const int count = threads > 0 ? threads : AvailableProcessors();
    std::unique_ptr<ThreadTeam> team;
    if (count > 1 && row1 - row0 > 1)
        team = std::make_unique<ThreadTeam>(std::min(count, row1 - row0));
    ForEachBand(team.get(), row1 - row0, 1, [&](int begin, int end) {
        for (int row = begin; row < end; ++row)
            ProjectRow(job, row0 + row);
    });
    return true;
}

bool ApplyFaithfulStep(rastra::Image& picture, const FileCoefficients& file,
                       const FaithfulOptions& options, int threads) {
    return ApplyFaithfulStepRect(picture, file, options, threads, 0, 0, picture.m_nWidth - 1,
                                 picture.m_nHeight - 1);
}

} // namespace JPEG
