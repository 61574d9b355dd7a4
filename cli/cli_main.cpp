// quellmark-cli: repairs JPEG photographs in a batch, each exactly as the desktop program's
// "Process" does, and saves the results. Exit status 0 when every file was repaired, 1
// when some failed, 2 for a usage error.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/batch_account.h"
#include "cli/cli_options.h"
#include "cli/input_list.h"
#include "cli/output_plan.h"
#include "cli/progress_bar.h"
#include "cli/repair_file.h"
#include "cli/standard_streams.h"
#include "cli/worker_pool.h"
#include "engine/thread_team.h"
#include "imagefiles/temp_files.h"

namespace {

int UsageFailure(const std::string& message) {
    std::fprintf(stderr, "quellmark-cli: %s\nTry 'quellmark-cli --help' for more information.\n",
                 message.c_str());
    return 2;
}

// --help and --version: a text nobody got (standard output full or closed) is a failure, as
// for the GNU tools, so "quellmark-cli --help >/dev/full" does not exit 0.
int PrintInformation(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "quellmark-cli: cannot write to standard output (%s)\n",
                     std::strerror(errno));
        return 2;
    }
    return 0;
}

// A failure or warning about a file, named as the user named it ("-" for standard input),
// never by the private copy a stream is read from.
void ReportFile(cli::ProgressBar& bar, const std::string& file, const std::string& text) {
    bar.Print("quellmark-cli: " + file + ": " + text);
}

} // namespace

int main(int argc, char** argv) {
    const cli::ParseResult parsed = cli::ParseCommandLine({argv + 1, argv + argc});
    switch (parsed.Status) {
    case cli::ParseStatus::Help:
        return PrintInformation(cli::UsageText());
    case cli::ParseStatus::Version:
        return PrintInformation(std::string(cli::kVersionText) + "\n");
    case cli::ParseStatus::UsageError:
        return UsageFailure(parsed.Error);
    case cli::ParseStatus::Run:
        break;
    }
    const cli::Options& options = parsed.Opts;
    const cli::InputList inputs = cli::GatherInputs(options, std::cin, options.Output);
    if (!inputs.UsageError.empty())
        return UsageFailure(inputs.UsageError);
    cli::OutputPlan plan = cli::PlanOutputs(options, inputs);
    if (!plan.UsageError.empty())
        return UsageFailure(plan.UsageError);
    cli::BatchAccount account;
    std::vector<std::string> inputPaths;
    for (const cli::InputFile& in : inputs.Files)
        inputPaths.push_back(in.Path);
    if (std::string problem = account.OpenReport(options.Report, inputPaths); !problem.empty())
        return UsageFailure(problem);
    cli::MakeOutputFolders(plan);
    cli::StandardStreams streams;

    std::vector<cli::RepairRequest> requests;
    std::vector<const cli::PlannedFile*> planned; // of each request
    bool anyFailed = false;
    cli::ProgressBar silent(false, 0);
    for (cli::PlannedFile& f : plan.Files) {
        std::string readFrom = f.Input;
        if (f.Error.empty() && cli::IsStreamInput(f.Input))
            f.Error = streams.SpoolInput(f.Input, readFrom);
        if (f.Skip || !f.Error.empty()) {
            if (!f.Skip) {
                ReportFile(silent, f.Input, f.Error);
                anyFailed = true;
            }
            account.NotStarted(f.Input, f.Output, f.Error, f.Skip);
            continue;
        }
        cli::RepairRequest r;
        r.Input = readFrom;
        if (f.Output == cli::kStandardStream) {
            r.Output = streams.OutputPath(f.Format);
            r.OutputName = f.Output;
        } else {
            r.Output = f.Output;
        }
        r.Format = f.Format;
        r.Positions = options.Positions;
        r.SuggestedSliders = ~options.GivenPositions & cli::kGivenAll;
        r.Faithful = options.Faithful;
        r.Seed = options.Seed;
        r.Quality = options.Quality;
        r.KeepExif = options.KeepExif;
        r.Strip = options.Strip;
        r.PngCompression = options.PngCompression;
        r.Tools = options.Tools;
        r.Replace = options.Force ? rastra::Replace::Yes : rastra::Replace::No;
        requests.push_back(std::move(r));
        planned.push_back(&f);
    }

    cli::ProgressBar bar(!options.Quiet && isatty(STDERR_FILENO) == 1, requests.size());
    const int jobs = options.Jobs > 0 ? options.Jobs : JPEG::AvailableProcessors();
    const int threads = options.Threads > 0 ? options.Threads
                                            : cli::ThreadsPerFile(JPEG::AvailableProcessors(), jobs,
                                                                  requests.size());
    rastra::PictureBudget budget;
    budget.MaxPixels = static_cast<std::uint64_t>(options.MaxMegapixels) * 1000000;
    for (cli::RepairRequest& r : requests) {
        r.Threads = threads;
        r.Budget = budget;
    }
    account.Expect(requests.size());
    const int stoppedBy = cli::RunInWorkers(
        requests.size(), jobs,
        [&](std::size_t i, cli::PermilleFn progress, cli::WarningFn warning, void* handle) {
            if (progress != nullptr)
                progress(handle, 0); // starts the file's clock in the parent
            return cli::RepairFile(requests[i], progress, handle, warning);
        },
        [&](std::size_t i, const std::string& reported) {
            std::string failure = reported;
            const cli::PlannedFile& f = *planned[i];
            account.Finished(i, f.Input, f.Output, requests[i].Output, failure);
            if (f.Output == cli::kStandardStream && (failure.empty() || cli::IsDamage(failure)))
                if (std::string problem = streams.DeliverOutput(); !problem.empty())
                    failure = problem;
            if (!failure.empty()) {
                ReportFile(bar, f.Input, failure);
                anyFailed = true;
            }
            bar.FileDone(i);
        },
        [&](std::size_t i, int permille) {
            account.Started(i);
            bar.Update(i, permille);
        },
        [&](std::size_t i, const std::string& warning) {
            ReportFile(bar, planned[i]->Input, warning);
        });
    if (stoppedBy != 0) {
        bar.Finish();
        bar.Print(std::string("quellmark-cli: stopped (") + strsignal(stoppedBy) + ")");
        // The workers' files are gone; so is whatever this process was writing itself.
        rastra::RemoveNotedTempFiles();
        std::signal(stoppedBy, SIG_DFL);
        std::raise(stoppedBy);
        return 128 + stoppedBy;
    }
    if (!account.Close()) {
        bar.Finish();
        bar.Print("quellmark-cli: cannot write the report " + options.Report);
        anyFailed = true;
    }
    bar.Finish();
    return anyFailed ? 1 : 0;
}
