#include "testkit/jpeg_encoding.h"

#include <csetjmp>
#include <cstdlib>
#include <fstream>

#include "testkit/test_pictures.h"

namespace testkit {

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void ErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Only plain data lives in this frame: a libjpeg error jumps back into it.
bool Encode(const JpegRecipe& recipe, const unsigned char* pixels, unsigned char** out,
            unsigned long* outSize) {
    jpeg_compress_struct cinfo{};
    ErrorManager errors{};
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = ErrorExit;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, outSize);
    cinfo.image_width = static_cast<JDIMENSION>(recipe.width);
    cinfo.image_height = static_cast<JDIMENSION>(recipe.height);
    cinfo.input_components = recipe.components;
    cinfo.in_color_space = recipe.input;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, recipe.coded);
    jpeg_set_quality(&cinfo, recipe.quality, TRUE);
    // jpeg_set_colorspace chose libjpeg's sampling for the coding: 4:2:0 for YCbCr (and
    // YCCK, whose K is sampled as Y), full resolution for the others.
    if (!recipe.subsampleChroma) {
        for (int c = 0; c < cinfo.num_components; ++c)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    }
    if (recipe.lumaXSampling > 0 && recipe.lumaYSampling > 0) {
        for (int c = 0; c < cinfo.num_components; ++c)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
        cinfo.comp_info[0].h_samp_factor = recipe.lumaXSampling;
        cinfo.comp_info[0].v_samp_factor = recipe.lumaYSampling;
    }
    for (std::size_t c = 0; c < recipe.sampling.size() && c < std::size_t{MAX_COMPONENTS}; ++c) {
        cinfo.comp_info[c].h_samp_factor = recipe.sampling[c][0];
        cinfo.comp_info[c].v_samp_factor = recipe.sampling[c][1];
    }
    if (recipe.lumaTable.size() == DCTSIZE2)
        jpeg_add_quant_table(&cinfo, 0, recipe.lumaTable.data(), 100, TRUE);
    if (recipe.luminanceTableInSlot1) {
        // Every component on table 1 (same values as slot 0 had), slot 0 not written.
        *cinfo.quant_tbl_ptrs[1] = *cinfo.quant_tbl_ptrs[0];
        for (int c = 0; c < cinfo.num_components; ++c)
            cinfo.comp_info[c].quant_tbl_no = 1;
        cinfo.quant_tbl_ptrs[0] = nullptr;
    }
    if (recipe.progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.arith_code = recipe.arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    for (const JpegMarker& marker : recipe.markers)
        jpeg_write_marker(&cinfo, marker.code, marker.payload.data(),
                          static_cast<unsigned>(marker.payload.size()));
    const std::size_t stride = static_cast<std::size_t>(recipe.width) * recipe.components;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

Bytes EncodeJpeg(const JpegRecipe& recipe) {
    Bytes pixels = recipe.pixels;
    if (pixels.empty())
        pixels.assign(static_cast<std::size_t>(recipe.width) * recipe.height * recipe.components,
                      128);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const bool ok = Encode(recipe, pixels.data(), &out, &outSize);
    Bytes file;
    if (ok && out != nullptr)
        file.assign(out, out + outSize);
    std::free(out);
    return file;
}

bool WriteJpeg(const std::string& path, const JpegRecipe& recipe) {
    const Bytes file = EncodeJpeg(recipe);
    if (file.empty())
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    out.close();
    return static_cast<bool>(out);
}

JpegRecipe PatternJpeg(int width, int height, int components, int quality) {
    JpegRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.components = components;
    recipe.input = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    recipe.coded = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_YCbCr : JCS_CMYK;
    recipe.quality = quality;
    recipe.pixels = PatternPixels(width, height, components);
    return recipe;
}

} // namespace testkit
