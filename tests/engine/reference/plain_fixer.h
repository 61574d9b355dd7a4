#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/jpeg_metrics.h"
#include "engine/parameters.h"
#include "engine/stage_context.h"

namespace rastra {
class Image;
}

// The engine's pipeline written the plain way: whole-plane copies, the plain stages one
// after another on the calling thread, and a render that draws every sample by the linear
// search of the noise generator. The fast engine must give the same bytes, the same
// progress steps and leave the uniform generator in the same state.

namespace reference {

class PlainFixer {
public:
    double ArtifactThreshold = 0.0;
    double DeblockStrength = 0.0;
    double BlockSmoothStrength = 0.0;
    double ContrastFactor = 1.0;
    double NoiseAmplitude = 0.0;
    double NoiseProbability = 0.0;

    void SetParameters(const JPEG::RawParameters& raw);
    bool LoadPicture(rastra::Image& picture, const std::string& fileName);
    void SetProgress(JPEG::ProgressCallback callback, void* handle);
    void ProcessAll();
    void ProcessRect(int& x0, int& y0, int& x1, int& y1);
    bool RenderAll(rastra::Image* picture);
    bool RenderRect(rastra::Image* picture, int x0, int y0, int x1, int y1);

    std::int32_t PaddedWidth = 0;
    std::int32_t PaddedHeight = 0;
    std::int32_t ChannelMid[3] = {0, 0, 0};
    std::vector<unsigned char> Source;
    std::vector<unsigned char> Work;
    JPEG::DJpegMetrics Metrics;

private:
    void Run(int x0, int y0, int x1, int y1);

    void* m_pProgressHandle = nullptr;
    JPEG::ProgressCallback m_pProgress = nullptr;
};

} // namespace reference
