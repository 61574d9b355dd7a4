#include "test_jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <unistd.h>

namespace enginetest {

namespace {
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};
void ErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

bool Encode(std::FILE* file, const JpegSpec& spec, const std::vector<unsigned char>& pixels) {
    jpeg_compress_struct cinfo{};
    ErrorManager errors{};
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = ErrorExit;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(spec.width);
    cinfo.image_height = static_cast<JDIMENSION>(spec.height);
    cinfo.input_components = spec.components;
    cinfo.in_color_space = spec.input;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, spec.coded);
    jpeg_set_quality(&cinfo, spec.quality, TRUE);
    // Luminance 2x2 over chroma 1x1 (4:2:0), or every component at full resolution.
    const bool subsample = spec.subsampleChroma && spec.coded == JCS_YCbCr;
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = subsample && c == 0 ? 2 : 1;
        cinfo.comp_info[c].v_samp_factor = cinfo.comp_info[c].h_samp_factor;
    }
    if (spec.luminanceTableInSlot1) {
        // Every component on table 1 (same values as slot 0 had), slot 0 not written.
        *cinfo.quant_tbl_ptrs[1] = *cinfo.quant_tbl_ptrs[0];
        for (int c = 0; c < cinfo.num_components; ++c)
            cinfo.comp_info[c].quant_tbl_no = 1;
        cinfo.quant_tbl_ptrs[0] = nullptr;
    }
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t stride = static_cast<std::size_t>(spec.width) * spec.components;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}
std::filesystem::path TempDir() {
    return std::filesystem::temp_directory_path() /
           ("quellmark_engine_test_" + std::to_string(::getpid()));
}

// Removes this process's files when the tests are done.
class TempDirCleanup : public testing::Environment {
public:
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(TempDir(), ignored);
    }
};
[[maybe_unused]] testing::Environment* const g_cleanup =
    testing::AddGlobalTestEnvironment(new TempDirCleanup);

} // namespace

bool WriteJpeg(const std::string& path, const JpegSpec& spec) {
    std::vector<unsigned char> pixels = spec.pixels;
    if (pixels.empty())
        pixels.assign(static_cast<std::size_t>(spec.width) * spec.height * spec.components, 128);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = Encode(file, spec, pixels);
    return std::fclose(file) == 0 && ok;
}

std::string TempPath(const std::string& name) {
    const std::filesystem::path dir = TempDir();
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

} // namespace enginetest
