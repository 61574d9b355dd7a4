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
bool Encode(const JpegSpec& spec, const unsigned char* pixels, unsigned char** out,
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
    cinfo.image_width = static_cast<JDIMENSION>(spec.width);
    cinfo.image_height = static_cast<JDIMENSION>(spec.height);
    cinfo.input_components = spec.components;
    cinfo.in_color_space = spec.input;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, spec.coded);
    jpeg_set_quality(&cinfo, spec.quality, TRUE);
    // jpeg_set_colorspace chose libjpeg's sampling for the coding: 4:2:0 for YCbCr (and
    // YCCK, whose K is sampled as Y), full resolution for the others.
    if (!spec.subsampleChroma) {
        for (int c = 0; c < cinfo.num_components; ++c)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    }
    if (spec.luminanceTableInSlot1) {
        // Every component on table 1 (same values as slot 0 had), slot 0 not written.
        *cinfo.quant_tbl_ptrs[1] = *cinfo.quant_tbl_ptrs[0];
        for (int c = 0; c < cinfo.num_components; ++c)
            cinfo.comp_info[c].quant_tbl_no = 1;
        cinfo.quant_tbl_ptrs[0] = nullptr;
    }
    if (spec.progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    for (const JpegMarker& marker : spec.markers)
        jpeg_write_marker(&cinfo, marker.code, marker.payload.data(),
                          static_cast<unsigned>(marker.payload.size()));
    const std::size_t stride = static_cast<std::size_t>(spec.width) * spec.components;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

Bytes EncodeJpeg(const JpegSpec& spec) {
    Bytes pixels = spec.pixels;
    if (pixels.empty())
        pixels.assign(static_cast<std::size_t>(spec.width) * spec.height * spec.components, 128);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const bool ok = Encode(spec, pixels.data(), &out, &outSize);
    Bytes file;
    if (ok && out != nullptr)
        file.assign(out, out + outSize);
    std::free(out);
    return file;
}

bool WriteJpeg(const std::string& path, const JpegSpec& spec) {
    const Bytes file = EncodeJpeg(spec);
    if (file.empty())
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    out.close();
    return static_cast<bool>(out);
}

JpegSpec PatternJpeg(int width, int height, int components, int quality) {
    JpegSpec spec;
    spec.width = width;
    spec.height = height;
    spec.components = components;
    spec.input = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    spec.coded = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_YCbCr : JCS_CMYK;
    spec.quality = quality;
    spec.pixels = PatternPixels(width, height, components);
    return spec;
}

} // namespace testkit
