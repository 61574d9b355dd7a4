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
#include "engine/jpeg_fixer.h"
#include "imagefiles/image_loader.h"
#include "imaging/image.h"
#include "workflow/open_picture.h"
#include "workflow/positions.h"
#include "workflow/repair.h"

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
    loader.SetReplace(rastra::Replace::Yes);
    if (!loader.Save(file, scene, rastra::ffJPEG, 30, false))
        throw std::runtime_error("cannot write " + file);

    rastra::GDIImage picture;
    workflow::Metadata metadata;
    slot = std::make_unique<Prepared>();
    if (const workflow::Status opened =
            workflow::OpenForRepair(file, {}, slot->Fixer, picture, metadata);
        !opened)
        throw std::runtime_error(file + ": " + opened.Text());
    slot->Result.Assign(picture);
    std::remove(file.c_str());
    return *slot;
}

void ProcessAndRender(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const bool all100 = state.range(2) != 0;
    Prepared& p = PrepareSize(width, height);
    workflow::RepairSettings settings;
    settings.Positions =
        all100 ? workflow::SliderPositions{100, 100, 100, 100} : workflow::kDefaultPositions;
    settings.Seed = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(workflow::Repair(p.Fixer, settings, p.Result).Ok());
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
