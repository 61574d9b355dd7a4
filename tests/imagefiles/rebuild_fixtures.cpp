#include "rebuild_fixtures.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "testkit/jpeg_encoding.h"

namespace rebuildfix {

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void ErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}
void Quiet(j_common_ptr, int) {}

void Install(ErrorManager& errors, jpeg_error_mgr*& err) {
    err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = ErrorExit;
    errors.pub.emit_message = Quiet;
}

void SetLayout(jpeg_compress_struct& cinfo, const Layout& layout) {
    for (int c = 0; c < layout.components; ++c) {
        cinfo.comp_info[c].h_samp_factor = layout.sampling[c][0];
        cinfo.comp_info[c].v_samp_factor = layout.sampling[c][1];
    }
}

std::uint8_t PatternSample(int x, int y, int channel, unsigned seed) {
    unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u ^
                 static_cast<unsigned>(channel + 1) * 83492791u ^ seed * 2654435761u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    int v = (x * 7 + y * 3 * (channel + 1)) % 256;
    if ((x / 5 + y / 3) % 4 == 0)
        v = 255 - v; // edges
    v += static_cast<int>(h % 61) - 30;
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

bool EncodeCoefficientsInto(const Layout& layout,
                            const std::vector<std::vector<std::uint16_t>>& tables,
                            const BlockFill& fill, bool progressive, unsigned char** out,
                            unsigned long* size) {
    jpeg_compress_struct cinfo{};
    ErrorManager errors{};
    Install(errors, cinfo.err);
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, size);
    cinfo.image_width = static_cast<JDIMENSION>(layout.width);
    cinfo.image_height = static_cast<JDIMENSION>(layout.height);
    cinfo.input_components = layout.components;
    cinfo.in_color_space = layout.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    SetLayout(cinfo, layout);
    int maxAcross = 1, maxDown = 1;
    for (int c = 0; c < layout.components; ++c) {
        maxAcross = std::max(maxAcross, layout.sampling[c][0]);
        maxDown = std::max(maxDown, layout.sampling[c][1]);
    }
    jvirt_barray_ptr arrays[3] = {};
    int widthInBlocks[3] = {}, heightInBlocks[3] = {};
    for (int c = 0; c < layout.components; ++c) {
        unsigned table[64];
        for (int k = 0; k < 64; ++k)
            table[k] = tables[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)];
        jpeg_add_quant_table(&cinfo, c, table, 100, FALSE);
        cinfo.comp_info[c].quant_tbl_no = c;
        const int across = layout.sampling[c][0], down = layout.sampling[c][1];
        widthInBlocks[c] = (layout.width * across + maxAcross * 8 - 1) / (maxAcross * 8);
        heightInBlocks[c] = (layout.height * down + maxDown * 8 - 1) / (maxDown * 8);
        const int paddedWidth = (widthInBlocks[c] + across - 1) / across * across;
        const int paddedHeight = (heightInBlocks[c] + down - 1) / down * down;
        arrays[c] = cinfo.mem->request_virt_barray(
            reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, TRUE,
            static_cast<JDIMENSION>(paddedWidth), static_cast<JDIMENSION>(paddedHeight),
            static_cast<JDIMENSION>(down));
    }
    // Arithmetic-free Huffman coding wants optimised tables for coefficients this odd.
    cinfo.optimize_coding = TRUE;
    if (progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.mem->realize_virt_arrays(reinterpret_cast<j_common_ptr>(&cinfo));
    for (int c = 0; c < layout.components; ++c)
        for (int row = 0; row < heightInBlocks[c]; ++row) {
            JBLOCKARRAY blocks =
                cinfo.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&cinfo), arrays[c],
                                              static_cast<JDIMENSION>(row), 1, TRUE);
            for (int column = 0; column < widthInBlocks[c]; ++column)
                fill(c, column, row, blocks[0][column]);
        }
    jpeg_write_coefficients(&cinfo, arrays);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

Bytes Take(bool ok, unsigned char* out, unsigned long size) {
    Bytes bytes;
    if (ok && out != nullptr)
        bytes.assign(out, out + size);
    std::free(out);
    return bytes;
}

bool DecodeInto(const Bytes& file, Bytes& pixels, int& width, int& height) {
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
    Install(errors, cinfo.err);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    width = static_cast<int>(cinfo.output_width);
    height = static_cast<int>(cinfo.output_height);
    pixels.resize(static_cast<std::size_t>(width) * 3 * static_cast<std::size_t>(height));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() + cinfo.output_scanline * static_cast<std::size_t>(width) * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace

Bytes EncodePicture(const Layout& layout, int quality, bool progressive, unsigned seed) {
    testkit::JpegRecipe recipe;
    recipe.width = layout.width;
    recipe.height = layout.height;
    recipe.components = layout.components;
    const bool grey = layout.components == 1;
    recipe.input = grey ? JCS_GRAYSCALE : JCS_RGB;
    recipe.coded = grey ? JCS_GRAYSCALE : JCS_YCbCr;
    recipe.quality = quality;
    for (int c = 0; c < layout.components; ++c)
        recipe.sampling.push_back({layout.sampling[c][0], layout.sampling[c][1]});
    recipe.progressive = progressive;
    recipe.arithmetic = layout.arithmetic;
    recipe.pixels.resize(static_cast<std::size_t>(layout.width) * layout.height *
                         layout.components);
    for (int y = 0; y < layout.height; ++y)
        for (int x = 0; x < layout.width; ++x)
            for (int c = 0; c < layout.components; ++c)
                recipe.pixels[(static_cast<std::size_t>(y) * layout.width + x) * layout.components +
                              c] = PatternSample(x, y, c, seed);
    return testkit::EncodeJpeg(recipe);
}

Bytes EncodeCoefficients(const Layout& layout,
                         const std::vector<std::vector<std::uint16_t>>& tables,
                         const BlockFill& fill, bool progressive) {
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const bool ok = EncodeCoefficientsInto(layout, tables, fill, progressive, &out, &size);
    return Take(ok, out, size);
}

Bytes DecodePixels(const Bytes& file, int* width, int* height) {
    Bytes pixels;
    int w = 0, h = 0;
    if (!DecodeInto(file, pixels, w, h))
        return {};
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    return pixels;
}

struct Coefficients::State {
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
    bool created = false;
};

namespace {

bool ReadCoefficients(jpeg_decompress_struct& cinfo, ErrorManager& errors, const Bytes& file,
                      rastra::RebuildSource& source,
                      std::vector<const std::int16_t (*)[64]> (&rows)[3], bool& followed,
                      bool& unsmoothed) {
    if (setjmp(errors.jump))
        return false;
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    followed = rastra::RebuildLayoutOf(cinfo, source);
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&cinfo);
    if (followed)
        followed = rastra::RebuildTakeBlocks(cinfo, arrays, 1 << 30, source, rows);
    unsmoothed = rastra::RebuildWithoutSmoothing(cinfo);
    return true;
}

} // namespace

Coefficients::Coefficients(const Bytes& file) : m_pState(std::make_unique<State>()) {
    Install(m_pState->errors, m_pState->cinfo.err);
    jpeg_create_decompress(&m_pState->cinfo);
    m_pState->created = true;
    m_bRead = ReadCoefficients(m_pState->cinfo, m_pState->errors, file, m_Source, m_Rows,
                               m_bFollowed, m_bUnsmoothed);
}

Coefficients::~Coefficients() {
    if (m_pState->created)
        jpeg_destroy_decompress(&m_pState->cinfo);
}

Bytes Rebuild(const rastra::RebuildSource& source, int top, int end) {
    const std::size_t stride = static_cast<std::size_t>(source.width) * 3;
    Bytes pixels(stride * static_cast<std::size_t>(end - top));
    std::vector<unsigned char*> lines;
    for (int y = top; y < end; ++y)
        lines.push_back(pixels.data() + static_cast<std::size_t>(y - top) * stride);
    if (!rastra::RebuildLines(source, top, end, lines.data()))
        return {};
    return pixels;
}

} // namespace rebuildfix
