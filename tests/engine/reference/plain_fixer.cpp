// The plain pipeline, kept as the oracle of the fast engine: every run copies the whole
// source planes, runs the plain stages one after another and renders pixel by pixel with
// the linear-search noise generator.
#include "reference/plain_fixer.h"

#include <algorithm>

#include "engine/colour_conversion.h"
#include "engine/gaussian_noise.h"
#include "imaging/image.h"
#include "reference/plain_stages.h"

namespace reference {

namespace {

double Clamp(double x, double lo, double hi) {
    if (!(x >= lo)) // a NaN yields lo
        return lo;
    if (x > hi)
        return hi;
    return x;
}

// The engine reads and writes pictures of 3 bytes per pixel, in either byte order.
bool HasEngineLayout(const rastra::Image& picture) {
    return picture.IsValid() && picture.m_ppRows != nullptr && picture.m_nWidth >= 1 &&
           picture.m_nHeight >= 1 && picture.m_nSampleType == rastra::st8 &&
           (picture.m_nFormat == rastra::ifBGR || picture.m_nFormat == rastra::ifRGB);
}

long long RoundDown8(long long v) {
    return v >= 0 ? v / 8 * 8 : -((-v + 7) / 8 * 8);
}
long long RoundUp8(long long v) {
    return -RoundDown8(-v);
}

} // namespace

void PlainFixer::SetParameters(const JPEG::RawParameters& raw) {
    ArtifactThreshold = Clamp(raw.Artifact, 0.0, 1.0) * 255.0;
    DeblockStrength = Clamp(raw.Blotch, 0.0, 1.0) * 128.0;
    BlockSmoothStrength = Clamp(raw.BlockSmoothing, 0.0, 1.0) * 64.0;
    ContrastFactor = raw.Contrast >= 1.0 ? raw.Contrast : 1.0;
    NoiseAmplitude = Clamp(raw.Amplitude, 0.0, 20.0);
    NoiseProbability = Clamp(raw.Probability, 0.0, 1.0);
}

bool PlainFixer::LoadPicture(rastra::Image& picture, const std::string& fileName) {
    if (!HasEngineLayout(picture))
        return false;
    const int w = picture.m_nWidth;
    const int h = picture.m_nHeight;
    const long long W = static_cast<long long>(w) + 16;
    const long long H = static_cast<long long>(h) + 16;
    // Source and work planes (3 x W x H each) and the scratch plane of a run.
    if (7 * W * H > static_cast<long long>(rastra::kMaxPictureBytes))
        return false;

    // Everything is built aside and committed only when the block statistics are read too,
    // so a failed load leaves the engine as it was.
    const std::size_t planeSize = static_cast<std::size_t>(W * H);
    std::vector<unsigned char> source(3 * planeSize);
    unsigned char* cbPlane = source.data();
    unsigned char* crPlane = cbPlane + planeSize;
    unsigned char* yPlane = crPlane + planeSize;
    const bool bgr = picture.m_nFormat == rastra::ifBGR;
    int minimum[3] = {255, 255, 255}, maximum[3] = {0, 0, 0};
    for (long long y = 0; y < H; ++y) {
        const int line = static_cast<int>(std::clamp<long long>(y - 8, 0, h - 1));
        const unsigned char* row = picture.LineFromTop(line);
        for (long long x = 0; x < W; ++x) {
            const int column = static_cast<int>(std::clamp<long long>(x - 8, 0, w - 1));
            const unsigned char* pixel = row + 3 * static_cast<std::size_t>(column);
            const unsigned char rgb[3] = {bgr ? pixel[2] : pixel[0], pixel[1],
                                          bgr ? pixel[0] : pixel[2]};
            for (int c = 0; c < 3; ++c) {
                minimum[c] = std::min<int>(minimum[c], rgb[c]);
                maximum[c] = std::max<int>(maximum[c], rgb[c]);
            }
            const JPEG::YCbCr converted = JPEG::RgbToYCbCr(rgb[0], rgb[1], rgb[2]);
            const std::size_t i = static_cast<std::size_t>(y * W + x);
            cbPlane[i] = converted.Cb;
            crPlane[i] = converted.Cr;
            yPlane[i] = converted.Y;
        }
    }

    JPEG::DJpegMetrics metrics;
    if (!metrics.ReadJpegFile(fileName))
        return false;

    PaddedWidth = static_cast<std::int32_t>(W);
    PaddedHeight = static_cast<std::int32_t>(H);
    for (int c = 0; c < 3; ++c)
        ChannelMid[c] = static_cast<std::int32_t>((maximum[c] + minimum[c]) * 0.5);
    Work = source;
    Source = std::move(source);
    Metrics = std::move(metrics);
    return true;
}

void PlainFixer::SetProgress(JPEG::ProgressCallback callback, void* handle) {
    m_pProgress = callback;
    m_pProgressHandle = handle;
}

void PlainFixer::ProcessAll() {
    if (PaddedWidth < 1 || PaddedHeight < 1)
        return;
    int x0 = 0, y0 = 0, x1 = PaddedWidth - 16, y1 = PaddedHeight - 16;
    ProcessRect(x0, y0, x1, y1);
}

void PlainFixer::ProcessRect(int& x0, int& y0, int& x1, int& y1) {
    if (PaddedWidth < 1 || PaddedHeight < 1)
        return;
    // Padded coordinates, in 64 bits so that no caller's value can overflow.
    long long px0 = static_cast<long long>(x0) + 8, py0 = static_cast<long long>(y0) + 8;
    long long px1 = static_cast<long long>(x1) + 8, py1 = static_cast<long long>(y1) + 8;
    px0 = RoundDown8(std::max(px0, 8LL));
    py0 = RoundDown8(std::max(py0, 8LL));
    px1 = std::min(RoundUp8(px1), static_cast<long long>(PaddedWidth) - 8);
    py1 = std::min(RoundUp8(py1), static_cast<long long>(PaddedHeight) - 8);
    // A start beyond the plane processes nothing; pin it there so it fits the stages' ints.
    const int sx0 = static_cast<int>(std::min<long long>(px0, PaddedWidth));
    const int sy0 = static_cast<int>(std::min<long long>(py0, PaddedHeight));
    const int sx1 = static_cast<int>(std::max<long long>(px1, 0));
    const int sy1 = static_cast<int>(std::max<long long>(py1, 0));
    Run(sx0, sy0, sx1, sy1);
    x0 = static_cast<int>(px0 - 8);
    y0 = static_cast<int>(py0 - 8);
    x1 = static_cast<int>(px1 - 8);
    y1 = static_cast<int>(py1 - 8);
}

void PlainFixer::Run(int x0, int y0, int x1, int y1) {
    const std::size_t planeSize = static_cast<std::size_t>(PaddedWidth) * PaddedHeight;
    std::vector<unsigned char> scratch(planeSize);
    Work = Source;
    JPEG::StageContext context;
    context.PaddedWidth = PaddedWidth;
    context.PaddedHeight = PaddedHeight;
    context.Metrics = &Metrics;
    context.Callback = m_pProgress;
    context.Handle = m_pProgressHandle;
    for (int p = 0; p < 3; ++p) {
        const unsigned char* source = Source.data() + p * planeSize;
        unsigned char* work = Work.data() + p * planeSize;
        std::copy(source, source + planeSize, scratch.begin());
        SelectiveSmooth(context, ArtifactThreshold, scratch.data(), work, x0, y0, x1, y1);
        std::copy(work, work + planeSize, scratch.begin());
        DeblockEdges(context, DeblockStrength, work, scratch.data(), x0, y0, x1, y1);
        SmoothBlocks(context, BlockSmoothStrength, scratch.data(), work, x0, y0, x1, y1);
    }
}

bool PlainFixer::RenderAll(rastra::Image* picture) {
    return RenderRect(picture, 0, 0, PaddedWidth - 16, PaddedHeight - 16);
}

bool PlainFixer::RenderRect(rastra::Image* picture, int x0, int y0, int x1, int y1) {
    Randomizer::AGaussianNoise noise(0.33, 0.01);
    const int w = PaddedWidth - 16;
    const int h = PaddedHeight - 16;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    if (x1 >= w)
        x1 = w - 1;
    if (y1 >= h)
        y1 = h - 1;
    if (picture == nullptr || PaddedWidth < 1 || PaddedHeight < 1)
        return false;
    // A target of another size is re-created; so is one of another layout, which the
    // 3-byte pixel writes below would overrun.
    if (!HasEngineLayout(*picture) || picture->m_nWidth != w || picture->m_nHeight != h) {
        picture->Create(w, h, rastra::ifBGR, rastra::st8, rastra::orTopDown);
        if (!HasEngineLayout(*picture) || picture->m_nWidth != w || picture->m_nHeight != h)
            return false;
    }
    const bool bgr = picture->m_nFormat == rastra::ifBGR;
    const std::size_t W = static_cast<std::size_t>(PaddedWidth);
    const std::size_t planeSize = W * static_cast<std::size_t>(PaddedHeight);
    const unsigned char* cbPlane = Work.data();
    const unsigned char* crPlane = cbPlane + planeSize;
    const unsigned char* yPlane = crPlane + planeSize;
    const double mid[3] = {static_cast<double>(ChannelMid[0]), static_cast<double>(ChannelMid[1]),
                           static_cast<double>(ChannelMid[2])};
    const double noiseLimit = NoiseProbability * 32767;

    for (int y = y0; y <= y1; ++y) {
        unsigned char* row = picture->LineFromTop(y);
        for (int x = x0; x <= x1; ++x) {
            const std::size_t i =
                static_cast<std::size_t>(y + 8) * W + static_cast<std::size_t>(x + 8);
            // Two draws per pixel, always: the sample's, then the one that decides.
            double g = noise.NextSample() * NoiseAmplitude;
            const int r = Randomizer::UniformRandom();
            if (!(noiseLimit >= r))
                g = 0;
            const int luma = std::clamp(static_cast<int>(yPlane[i] + g), 0, 255);
            const JPEG::Rgb rgb =
                JPEG::YCbCrToRgb(cbPlane[i], crPlane[i], static_cast<unsigned char>(luma));
            const int v[3] = {rgb.R, rgb.G, rgb.B};
            unsigned char out[3];
            for (int c = 0; c < 3; ++c) {
                const double t = mid[c] + (v[c] - mid[c]) * ContrastFactor;
                out[c] = t > 255 ? 255 : t < 0 ? 0 : static_cast<unsigned char>(t);
            }
            unsigned char* pixel = row + 3 * static_cast<std::size_t>(x);
            pixel[0] = bgr ? out[2] : out[0];
            pixel[1] = out[1];
            pixel[2] = bgr ? out[0] : out[2];
        }
        if (m_pProgress != nullptr)
            m_pProgress(m_pProgressHandle, 2);
    }
    return true;
}

} // namespace reference
