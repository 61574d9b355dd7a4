#include "tools/row_bands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

TEST(RowBands, EveryRowOnceAndTheBandsReportedInOrderOnTheCallingThread) {
    struct Case {
        int rows, band, threads;
    };
    for (const Case& c : {Case{1, 8, 4}, Case{7, 8, 2}, Case{100, 8, 3}, Case{101, 1, 6},
                          Case{64, 16, 1}, Case{5, 0, 2}}) {
        std::vector<std::atomic<int>> visits(static_cast<std::size_t>(c.rows));
        std::vector<std::pair<int, int>> reported;
        bool onCaller = true;
        const auto caller = std::this_thread::get_id();
        tools::ForEachRowBand(
            c.rows, c.band, c.threads,
            [&](int y0, int y1) {
                for (int y = y0; y < y1; ++y)
                    ++visits[static_cast<std::size_t>(y)];
            },
            [&](int y0, int y1) {
                onCaller = onCaller && std::this_thread::get_id() == caller;
                // Every row of this band and of the bands before it is done already.
                for (int y = 0; y < y1; ++y)
                    if (visits[static_cast<std::size_t>(y)] != 1)
                        onCaller = false;
                reported.emplace_back(y0, y1);
            });
        const int band = c.band < 1 ? 1 : c.band;
        std::vector<std::pair<int, int>> want;
        for (int y = 0; y < c.rows; y += band)
            want.emplace_back(y, std::min(c.rows, y + band));
        EXPECT_EQ(reported, want) << c.rows << " " << c.band << " " << c.threads;
        EXPECT_TRUE(onCaller) << c.rows << " " << c.band << " " << c.threads;
        for (const auto& v : visits)
            EXPECT_EQ(v, 1);
    }
}

TEST(RowBands, AFailingReportReachesTheCallerAfterTheHelpersAreBack) {
    std::atomic<int> rows{0};
    EXPECT_THROW(tools::ForEachRowBand(
                     40, 4, 3, [&](int y0, int y1) { rows += y1 - y0; },
                     [](int, int) { throw std::runtime_error("progress failed"); }),
                 std::runtime_error);
    EXPECT_EQ(rows, 40);
}

TEST(RowBands, ThreadCountFollowsTheRequestAndTheBands) {
    EXPECT_EQ(tools::ToolThreads(4, 100, 8), 4);
    EXPECT_EQ(tools::ToolThreads(4, 10, 8), 2);
    EXPECT_EQ(tools::ToolThreads(3, 0, 8), 1);
    EXPECT_GE(tools::ToolThreads(0, 1000, 1), 1);
    EXPECT_LE(tools::ToolThreads(0, 1000, 1), tools::AvailableProcessors());
}

} // namespace
