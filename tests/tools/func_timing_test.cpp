#include "tools/func_timing.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testkit/file_bytes.h"
#include "testkit/temp_folder.h"

namespace {

std::string Padded(const std::string& text, std::size_t width) {
    std::string field = text;
    if (field.size() < width)
        field.append(width - field.size(), '\0');
    return field;
}

std::string Header() {
    return "                 Function part |      Full time |        Counter |    Average "
           "time\r\n" +
           std::string(82, '-') + "\r\n";
}

std::string Read(const std::string& path) {
    const auto bytes = testkit::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(CFuncTiming, ReportOfFifteenEmptyParts) {
    CFuncTiming timing(15);
    timing.ResetCounters();
    const std::string path = testkit::TempPath("report15.txt");
    ASSERT_EQ(timing.WriteReport(path), 1);

    const std::string zero = Padded("0", 14);
    const std::string line =
        std::string(30, '\0') + " | " + zero + " | " + zero + " | " + zero + "\r\n";
    std::string expected = Header();
    for (int i = 0; i < 15; ++i)
        expected += line;
    const std::string report = Read(path);
    EXPECT_EQ(report, expected);
    std::size_t lines = 0;
    for (std::size_t at = report.find("\r\n"); at != std::string::npos;
         at = report.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 17u);
    EXPECT_EQ(Header().size(), 2 * 84u);
}

TEST(CFuncTiming, AveragesAndLongValues) {
    CFuncTiming timing(3);
    timing.ResetCounters();
    timing.m_Names = {"Deblock", "Render", std::string(34, 'n')};
    timing.m_FullTimes = {1250, 10, 123456789012345678};
    timing.m_Counters = {100, 3, (std::int64_t{7} << 32) | 2}; // only the low 32 bits count
    const std::string path = testkit::TempPath("averages.txt");
    ASSERT_EQ(timing.WriteReport(path), 1);

    std::string expected = Header();
    expected += Padded("Deblock", 30) + " | " + Padded("1250", 14) + " | " + Padded("100", 14) +
                " | " + Padded("12", 11) + "." + Padded("50", 2) + "\r\n";
    expected += Padded("Render", 30) + " | " + Padded("10", 14) + " | " + Padded("3", 14) + " | " +
                Padded("3", 11) + "." + Padded("33", 2) + "\r\n";
    // Values longer than their field are written in full.
    expected += std::string(34, 'n') + " | 123456789012345678 | " + Padded("2", 14) + " | " +
                "61728394506172839" + "." + Padded("0", 2) + "\r\n";
    EXPECT_EQ(Read(path), expected);
}

TEST(CFuncTiming, UnwritablePathReturnsZero) {
    CFuncTiming timing(15);
    const std::string path = testkit::TempPath("no-such-folder") + "/report.txt";
    EXPECT_EQ(timing.WriteReport(path), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(CFuncTiming, ReportNameFromTheTime) {
    EXPECT_EQ(FuncTimingReportName(14, 5), "E:\\Works\\04a_deg\\r145.txt");
    EXPECT_EQ(FuncTimingReportName(0, 0), "E:\\Works\\04a_deg\\r00.txt");
    EXPECT_EQ(FuncTimingReportName(23, 59), "E:\\Works\\04a_deg\\r2359.txt");
#ifndef _WIN32
    EXPECT_EQ(FuncTimingPlatformPath(FuncTimingReportName(14, 5)), "");
#endif
}

} // namespace
