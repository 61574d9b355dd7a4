// The cost of one "Process": ProcessAll followed by RenderAll on a synthetic photo, at a
// few picture sizes, with the default slider positions and with all four at 100 (which
// switches the in-block smoothing on at its largest strength).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "cli/sample_scene.h"
#include "engine/gaussian_noise.h"
#include "engine/jpeg_fixer.h"
#include "engine/parameters.h"
#include "imagefiles/image_loader.h"
#include "imaging/image.h"

namespace {

// A loaded engine and its result picture for one size, made once and reused by every
// benchmark of that size.
struct Prepared {
    JPEG::DJpegFixer Fixer;
    rastra::GDIImage Result;
};

Prepared& PrepareSize(int width, int height) {
    static std::map<std::pair<int, int>, std::unique_ptr<Prepared>> cache;
    auto& slot = cache[{width, height}];
    if (slot)
        return *slot;

    const std::string file = (std::filesystem::temp_directory_path() /
                              ("quellmark-bench-" + std::to_string(getpid()) + "-" +
                               std::to_string(width) + "x" + std::to_string(height) + ".jpg"))
                                 .string();
    const std::vector<unsigned char> rgb = sample::DrawSampleScene(width, height);
    rastra::GDIImage scene;
    scene.Create(width, height, rastra::ifRGB, rastra::st8, rastra::orTopDown);
    for (int y = 0; y < height; ++y)
        std::memcpy(scene.m_ppRows[y], &rgb[static_cast<std::size_t>(y) * width * 3],
                    static_cast<std::size_t>(width) * 3);
    rastra::SimpleImageLoader loader;
    if (!loader.Save(file, scene, rastra::ffJPEG, 30, false))
        throw std::runtime_error("cannot write " + file);

    rastra::GDIImage picture;
    if (!loader.Load(file, picture, rastra::ffJPEG, true))
        throw std::runtime_error("cannot read " + file);
    picture.ChangeOrientation(rastra::orTopDown);
    picture.ConvertFormat(rastra::ifBGR);
    slot = std::make_unique<Prepared>();
    if (!slot->Fixer.LoadPicture(picture, file))
        throw std::runtime_error("the engine refused " + file);
    slot->Result.Assign(picture);
    std::remove(file.c_str());
    return *slot;
}

void ProcessAndRender(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const bool all100 = state.range(2) != 0;
    Prepared& p = PrepareSize(width, height);
    p.Fixer.SetParameters(all100 ? JPEG::ParametersFromSliders(100, 100, 100, 100)
                                 : JPEG::ParametersFromSliders(20, 20, 0, 4));
    for (auto _ : state) {
        Randomizer::SetUniformState(1);
        p.Fixer.ProcessAll();
        benchmark::DoNotOptimize(p.Fixer.RenderAll(&p.Result));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
    state.SetLabel(all100 ? "all sliders 100" : "default positions");
}

BENCHMARK(ProcessAndRender)
    ->ArgNames({"w", "h", "all100"})
    ->Args({640, 480, 0})
    ->Args({640, 480, 1})
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({4000, 3000, 0})
    ->Args({4000, 3000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
