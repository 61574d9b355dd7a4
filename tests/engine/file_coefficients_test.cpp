// The coefficients kept from a statistics read: every block exactly as libjpeg itself
// reads it from the file, whichever of the two stores (a byte or two per value) it lands in.
#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/file_coefficients.h"
#include "engine/jpeg_metrics.h"
#include "testkit/jpeg_encoding.h"
#include "testkit/temp_folder.h"
#include "testkit/test_pictures.h"

namespace {

using JPEG::ComponentCoefficients;

struct Jump {
    jpeg_error_mgr pub;
    std::jmp_buf target;
};

// Checks every block of `kept` against libjpeg's own coefficient read of the file.
void ExpectSameBlocks(const std::string& path, const JPEG::FileCoefficients& kept) {
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    jpeg_decompress_struct cinfo{};
    Jump errors{};
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = [](j_common_ptr c) {
        std::longjmp(reinterpret_cast<Jump*>(c->err)->target, 1);
    };
    if (setjmp(errors.target)) {
        jpeg_destroy_decompress(&cinfo);
        std::fclose(stream);
        FAIL() << "libjpeg cannot read " << path;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, stream);
    jpeg_read_header(&cinfo, TRUE);
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&cinfo);
    ASSERT_EQ(kept.Components(), cinfo.num_components);
    for (int i = 0; i < cinfo.num_components; ++i) {
        const ComponentCoefficients& c = kept.Component(i);
        ASSERT_EQ(c.WidthInBlocks, static_cast<int>(cinfo.comp_info[i].width_in_blocks));
        ASSERT_EQ(c.HeightInBlocks, static_cast<int>(cinfo.comp_info[i].height_in_blocks));
        for (int r = 0; r < c.HeightInBlocks; ++r) {
            JBLOCKARRAY row = cinfo.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&cinfo),
                                                            arrays[i], r, 1, FALSE);
            std::vector<unsigned char> withoutAc(static_cast<std::size_t>(c.WidthInBlocks));
            c.BlocksWithoutAc(r, withoutAc.data());
            for (int b = 0; b < c.WidthInBlocks; ++b) {
                std::int16_t out[64];
                c.Block(b, r, out);
                ASSERT_EQ(0, std::memcmp(out, row[0][b], sizeof out))
                    << "component " << i << " block " << b << ", " << r;
                const bool none =
                    std::all_of(row[0][b] + 1, row[0][b] + 64, [](JCOEF v) { return v == 0; });
                ASSERT_EQ(none ? 1 : 0, withoutAc[static_cast<std::size_t>(b)])
                    << "component " << i << " block " << b << ", " << r;
            }
        }
    }
    jpeg_destroy_decompress(&cinfo);
    std::fclose(stream);
}

TEST(KeptCoefficients, EveryBlockAsLibjpegReadsIt) {
    testkit::TempFolder folder;
    // Quality 100 gives values beyond a byte in the low frequencies, quality 30 nearly none.
    // The tall pictures have enough block rows for a read to share them among threads. A
    // progressive file fills the arrays scan by scan; a file cut short leaves rows that are
    // never written, which read as zeros.
    const struct {
        int width, height, components, quality;
        bool subsample, progressive, cut;
    } cases[] = {
        {37, 21, 3, 100, true, false, false},  {37, 21, 3, 30, true, false, false},
        {50, 19, 3, 95, false, false, false},  {23, 41, 1, 100, false, false, false},
        {64, 16, 1, 20, false, false, false},  {29, 1043, 3, 100, true, false, false},
        {40, 777, 3, 30, false, false, false}, {17, 611, 1, 97, false, false, false},
        {45, 700, 3, 90, true, true, false},   {45, 700, 3, 90, true, false, true},
        {45, 700, 3, 90, true, true, true},
    };
    for (const auto& c : cases) {
        testkit::JpegRecipe recipe =
            testkit::PatternJpeg(c.width, c.height, c.components, c.quality);
        recipe.subsampleChroma = c.subsample;
        recipe.progressive = c.progressive;
        const std::string path = folder.Path("file.jpg");
        ASSERT_TRUE(testkit::WriteJpeg(path, recipe));
        if (c.cut)
            std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
        JPEG::DJpegMetrics alone;
        ASSERT_TRUE(alone.ReadJpegFile(path, rastra::PictureBudget(), nullptr));
        for (const int threads : {1, 3, 0}) {
            SCOPED_TRACE(testing::Message()
                         << c.width << "x" << c.height << " components " << c.components
                         << " quality " << c.quality << " threads " << threads);
            JPEG::DJpegMetrics metrics;
            metrics.SetReadThreads(threads);
            JPEG::FileCoefficients kept;
            rastra::ReadProblem problem;
            ASSERT_TRUE(metrics.ReadJpegFile(path, rastra::PictureBudget(), &problem, &kept));
            ExpectSameBlocks(path, kept);
            // The block classes do not depend on the threads either.
            ASSERT_EQ(metrics.WidthInBlocks(), alone.WidthInBlocks());
            ASSERT_EQ(metrics.HeightInBlocks(), alone.HeightInBlocks());
            for (int r = 0; r < alone.HeightInBlocks(); ++r)
                for (int b = 0; b < alone.WidthInBlocks(); ++b) {
                    int count = -1, expected = -2;
                    ASSERT_EQ(metrics.BlockClassAt(b, r, &count),
                              alone.BlockClassAt(b, r, &expected));
                    ASSERT_EQ(count, expected);
                }
        }
    }
}

TEST(KeptCoefficients, ARowAtOnceKeepsWhatBlockByBlockKeeps) {
    // Values at and just beyond the limits of a byte, in blocks side by side; the last two
    // hold only a DC value, in either store.
    const std::int16_t values[][2] = {{-128, 127},     {-129, 0}, {0, 128}, {0, 0},
                                      {-32768, 32767}, {-300, 0}, {90, 0}};
    constexpr int kBlocks = sizeof values / sizeof values[0];
    std::int16_t row[kBlocks][64] = {};
    for (int b = 0; b < kBlocks; ++b) {
        const bool onlyDc = b >= kBlocks - 2;
        for (int k = 0; k < 64; ++k)
            row[b][k] = static_cast<std::int16_t>(onlyDc ? 0 : (k * 7 + b) % 50 - 25);
        row[b][onlyDc ? 0 : b % 64] = values[b][0];
        row[b][63 - b] = values[b][1];
    }
    ComponentCoefficients byBlock, byRow;
    for (ComponentCoefficients* c : {&byBlock, &byRow}) {
        c->WidthInBlocks = kBlocks;
        c->HeightInBlocks = 2;
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (int b = 0; b < kBlocks; ++b)
            byBlock.Append(row[b]);
        byRow.AppendRow(row, kBlocks);
    }
    ASSERT_EQ(byRow.BlockCount(), byBlock.BlockCount());
    for (int r = 0; r < 2; ++r) {
        unsigned char withoutAc[kBlocks];
        byRow.BlocksWithoutAc(r, withoutAc);
        for (int b = 0; b < kBlocks; ++b) {
            EXPECT_EQ(b >= kBlocks - 2 ? 1 : 0, withoutAc[b]) << "block " << b;
            std::int16_t a[64], o[64];
            byBlock.Block(b, r, a);
            byRow.Block(b, r, o);
            EXPECT_EQ(0, std::memcmp(a, row[b], sizeof a)) << "block " << b;
            EXPECT_EQ(0, std::memcmp(o, row[b], sizeof o)) << "block " << b;
        }
    }
}

} // namespace
