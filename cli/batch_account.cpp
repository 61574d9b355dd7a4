#include "cli/batch_account.h"

#include <filesystem>
#include <system_error>

namespace cli {

bool IsDamage(const std::string& failure) {
    // The readers' wording of a damaged file (rastra::DescribeProblem).
    return failure.rfind("damaged JPEG", 0) == 0;
}

std::string BatchAccount::OpenReport(const std::string& path,
                                     const std::vector<std::string>& inputs) {
    if (path.empty())
        return {};
    std::error_code ec;
    for (const std::string& input : inputs)
        if (path != "-" && std::filesystem::equivalent(path, input, ec))
            return "the report " + path + " is an input file; input files are never overwritten";
    std::string why;
    if (!m_Report.Open(path, why))
        return "cannot write the report " + path + " (" + why + ")";
    return {};
}

void BatchAccount::NotStarted(const std::string& input, const std::string& output,
                              const std::string& error, bool skipped) {
    ReportEntry e;
    e.Input = input;
    e.Output = output;
    e.Status = skipped ? "skipped" : "failed";
    e.Error = error;
    if (skipped)
        PictureFileSize(output, e.Width, e.Height);
    m_Report.Write(e);
}

void BatchAccount::Expect(std::size_t count) {
    m_Start.assign(count, Clock::time_point());
    m_Started.assign(count, false);
}

void BatchAccount::Started(std::size_t index) {
    if (index < m_Started.size() && !m_Started[index]) {
        m_Started[index] = true;
        m_Start[index] = Clock::now();
    }
}

void BatchAccount::Finished(std::size_t index, const std::string& input, const std::string& output,
                            const std::string& savedFile, const std::string& failure) {
    ReportEntry e;
    e.Input = input;
    e.Output = output;
    e.Error = failure;
    e.Status = failure.empty() ? "ok" : IsDamage(failure) ? "damaged" : "failed";
    if (e.Status != "failed")
        PictureFileSize(savedFile, e.Width, e.Height);
    if (index < m_Started.size() && m_Started[index])
        e.Seconds = std::chrono::duration<double>(Clock::now() - m_Start[index]).count();
    m_Report.Write(e);
}

bool BatchAccount::Close() {
    return m_Report.Close();
}

} // namespace cli
