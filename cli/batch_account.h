// The account of a run: what became of each input (ok, failed, damaged, skipped), its
// picture's size and the time its repair took, written to the --report file as it happens.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "cli/run_report.h"

namespace cli {

// A damaged JPEG is repaired and saved as far as it decodes; its failure names the damage.
bool IsDamage(const std::string& failure);

class BatchAccount {
public:
    // "" (no report) or the path; returns "" or why the report cannot be written. A path
    // that is one of the inputs is refused: opening the report would empty it.
    std::string OpenReport(const std::string& path, const std::vector<std::string>& inputs);

    // An input that was never started: skipped as done, or refused with the reason.
    void NotStarted(const std::string& input, const std::string& output, const std::string& error,
                    bool skipped);

    // The repairs run: `count` of them; Started when one begins (its clock starts),
    // Finished when it ends. `savedFile` is where its result was written, read for its size.
    void Expect(std::size_t count);
    void Started(std::size_t index);
    void Finished(std::size_t index, const std::string& input, const std::string& output,
                  const std::string& savedFile, const std::string& failure);

    // False when the report could not be written in full.
    bool Close();

private:
    using Clock = std::chrono::steady_clock;
    RunReport m_Report;
    std::vector<Clock::time_point> m_Start;
    std::vector<bool> m_Started;
};

} // namespace cli
