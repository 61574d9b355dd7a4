// The profiler report: fixed-width fields whose unused characters are NUL bytes, lines ended
// with CR LF as a text-mode file of the original platform has them on disk. A value longer
// than its field is written in full (the field grows), so nothing is cut off.
#include "tools/func_timing.h"

#include <cmath>
#include <cstdio>

namespace {

void AppendField(std::string& line, const std::string& value, std::size_t width) {
    line += value;
    if (value.size() < width)
        line.append(width - value.size(), '\0');
}

} // namespace

CFuncTiming::CFuncTiming(int parts)
    : m_nParts(parts < 0 ? 0 : parts), m_FullTimes(static_cast<std::size_t>(m_nParts), 0),
      m_Counters(static_cast<std::size_t>(m_nParts), 0),
      m_Names(static_cast<std::size_t>(m_nParts)) {}

void CFuncTiming::ResetCounters() {
    for (int i = 0; i < m_nParts; ++i) {
        m_FullTimes[i] = 0;
        m_Counters[i] = 0;
    }
}

int CFuncTiming::WriteReport(const std::string& path) const {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::string text = "                 Function part |      Full time |        Counter |"
                       "    Average time\r\n";
    text.append(82, '-');
    text += "\r\n";
    for (int i = 0; i < m_nParts; ++i) {
        const std::int64_t fullTime = m_FullTimes[i];
        const std::int64_t counter = static_cast<std::int32_t>(m_Counters[i] & 0xFFFFFFFF);
        AppendField(text, m_Names[i], 30);
        text += " | ";
        AppendField(text, std::to_string(fullTime), 14);
        text += " | ";
        AppendField(text, std::to_string(counter), 14);
        text += " | ";
        if (counter != 0) {
            // Dividing the smallest value by -1 would overflow; wrap it instead.
            const std::int64_t whole =
                counter == -1 ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(fullTime))
                              : fullTime / counter;
            const double fraction = static_cast<double>(fullTime) / static_cast<double>(counter) -
                                    static_cast<double>(whole);
            const long long hundredths = static_cast<long long>(fraction * 100);
            AppendField(text, std::to_string(whole), 11);
            text += ".";
            AppendField(text, std::to_string(hundredths), 2);
        } else {
            AppendField(text, "0", 14);
        }
        text += "\r\n";
    }
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return 1;
}

std::string FuncTimingReportName(int hour, int minute) {
    char name[64];
    std::snprintf(name, sizeof name, "E:\\Works\\04a_deg\\r%d%d.txt", hour, minute);
    return name;
}

std::string FuncTimingPlatformPath(const std::string& reportName) {
#ifdef _WIN32
    return reportName;
#else
    (void)reportName;
    return std::string();
#endif
}
