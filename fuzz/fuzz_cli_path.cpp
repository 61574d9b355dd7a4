// Fuzz target: one file through the batch tool's whole repair as it runs in a worker: the
// read and the statistics under a budget (on one thread or on two), the engine's load, a run at
// small slider positions chosen by the input's last byte, and each of the three writers.
#include <unistd.h>

#include <filesystem>

#include "cli/repair_file.h"
#include "fuzz_input.h"

namespace {

const std::string& OutputBase() {
    static const std::string base = (std::filesystem::temp_directory_path() /
                                     ("quellmark-fuzz-out-" + std::to_string(getpid())))
                                        .string();
    return base;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cli::RepairRequest request;
    request.Input = fuzzinput::Store(data, size);
    const unsigned knob = size > 0 ? data[size - 1] : 0;
    request.Positions = {static_cast<int>(knob % 8), static_cast<int>(knob / 8 % 8),
                         static_cast<int>(knob / 64 % 2 * 10), static_cast<int>(knob / 128 * 4)};
    request.Seed = knob;
    // Inputs of odd length open on two threads, where the statistics read hands its block
    // rows to the picture's rebuild while it decodes them; the others on one.
    request.Threads = size % 2 == 1 ? 2 : 1;
    // Small pictures keep each run short; the refusal of larger ones is the same code.
    request.Budget.MaxPixels = 128 * 128;
    request.Budget.MaxScans = 100;
    const struct {
        cli::OutputFormat format;
        const char* suffix;
    } outputs[] = {{cli::OutputFormat::Bmp, ".bmp"},
                   {cli::OutputFormat::Jpg, ".jpg"},
                   {cli::OutputFormat::Png, ".png"}};
    for (const auto& o : outputs) {
        request.Format = o.format;
        request.Output = OutputBase() + o.suffix;
        const std::string failure = cli::RepairFile(request, nullptr, nullptr);
        std::filesystem::remove(request.Output);
        (void)failure;
    }
    return 0;
}
