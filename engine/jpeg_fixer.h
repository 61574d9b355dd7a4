#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/jpeg_metrics.h"
#include "engine/parameters.h"
#include "engine/stage_context.h"

// The artifact-removal engine: holds a picture as three padded planes (Cb, Cr, Y) with the
// JPEG block statistics of its file, repairs them in three stages and renders the result
// with luminance noise and a contrast stretch.

namespace rastra {
class Image;
}
class CFuncTiming;

namespace JPEG {

class DJpegFixer {
public:
    DJpegFixer();
    ~DJpegFixer();
    DJpegFixer(const DJpegFixer&) = delete;
    DJpegFixer& operator=(const DJpegFixer&) = delete;

    // The parameter record (see SetParameters for the ranges held).
    double ArtifactThreshold = 0.0;
    double DeblockStrength = 0.0;
    double BlockSmoothStrength = 0.0;
    double ContrastFactor = 1.0;
    double NoiseAmplitude = 0.0;
    double NoiseProbability = 0.0;

    // Clamps and scales the raw values; never fails.
    void SetParameters(double rawBlotch, double rawArtifact, double rawBlockSmoothing,
                       double rawContrast, double rawAmplitude, double rawProbability);
    void SetParameters(const RawParameters& raw);

    // picture: 3 bytes per pixel (ifBGR or ifRGB, st8), either row order. fileName: the JPEG
    // file it was decoded from. On false (wrong layout, planes over the picture memory limit,
    // block statistics unreadable) the engine is unchanged.
    bool LoadPicture(rastra::Image& picture, const std::string& fileName);

    void SetProgress(ProgressCallback callback, void* handle);
    // Steps reported by one ProcessAll followed by one RenderAll; 0 when empty.
    int ProgressStepCount() const;

    void ProcessAll();
    // Picture coordinates; snapped to the block grid and handed back.
    void ProcessRect(int& x0, int& y0, int& x1, int& y1);

    bool RenderAll(rastra::Image* picture);
    // Inclusive picture coordinates, clamped to the picture. A target of another size or
    // layout is re-created as ifBGR, st8, top-down.
    bool RenderRect(rastra::Image* picture, int x0, int y0, int x1, int y1);

    std::int32_t PaddedWidth = 0;
    std::int32_t PaddedHeight = 0;
    std::int32_t ChannelMid[3] = {0, 0, 0}; // R, G, B

    // Plane p (0 Cb, 1 Cr, 2 Y) of PaddedWidth x PaddedHeight bytes; null when empty.
    const unsigned char* SourcePlane(int p) const;
    const unsigned char* WorkPlane(int p) const;
    const DJpegMetrics& Metrics() const { return m_Metrics; }

private:
    void Run(int x0, int y0, int x1, int y1);
    StageContext Context() const;

    std::vector<unsigned char> m_vSource;
    std::vector<unsigned char> m_vWork;
    DJpegMetrics m_Metrics;
    void* m_pProgressHandle = nullptr;
    ProgressCallback m_pProgress = nullptr;
    std::unique_ptr<CFuncTiming> m_pTiming;
};

} // namespace JPEG
