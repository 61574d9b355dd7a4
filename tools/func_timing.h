#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A fixed number of named function parts, each with an accumulated full time and a call
// counter, and a fixed-width text report of them.

class CFuncTiming {
public:
    explicit CFuncTiming(int parts);

    void ResetCounters();
    // Writes the report with CR LF line ends. 0 when the file cannot be opened, else 1.
    int WriteReport(const std::string& path) const;

    int m_nParts;
    std::vector<std::int64_t> m_FullTimes;
    std::vector<std::int64_t> m_Counters; // the low 32 bits are the signed call count
    std::vector<std::string> m_Names;
};

// "E:\Works\04a_deg\r<hour><minute>.txt", numbers without leading zeros.
std::string FuncTimingReportName(int hour, int minute);
// The report name as a path of this platform, or empty when it cannot exist here: the
// name is a drive-letter path, and only Windows has drive letters. Elsewhere nothing is
// written, so no file with backslashes in its name appears in the working directory.
std::string FuncTimingPlatformPath(const std::string& reportName);
