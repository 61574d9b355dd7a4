// The rebuild's source taken from a libjpeg decompressor that reads coefficients.
#include <algorithm>
#include <cstdio>

#include <jpeglib.h>

#include "imagefiles/jpeg_rebuild.h"

namespace rastra {

bool RebuildLayoutOf(const jpeg_decompress_struct& cinfo, RebuildSource& source) {
    source = RebuildSource();
    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE && cinfo.num_components == 1;
    const bool ycc = cinfo.jpeg_color_space == JCS_YCbCr && cinfo.num_components == 3;
    if (cinfo.data_precision != 8 || (!grey && !ycc) || cinfo.CCIR601_sampling ||
        cinfo.comp_info == nullptr)
        return false;
    source.width = static_cast<int>(cinfo.image_width);
    source.height = static_cast<int>(cinfo.image_height);
    source.components = cinfo.num_components;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& info = cinfo.comp_info[c];
        RebuildComponent& component = source.component[c];
        component.across = info.h_samp_factor;
        component.down = info.v_samp_factor;
        component.widthInBlocks = static_cast<int>(info.width_in_blocks);
        component.heightInBlocks = static_cast<int>(info.height_in_blocks);
        component.sampledWidth = static_cast<int>(info.downsampled_width);
        component.sampledHeight = static_cast<int>(info.downsampled_height);
    }
    return RebuildFollows(source);
}

bool RebuildTakeBlocks(jpeg_decompress_struct& cinfo, jvirt_barray_control** arrays, int mcuRows,
                       RebuildSource& source, std::vector<const std::int16_t (*)[64]> (&rows)[3]) {
    for (int c = 0; c < source.components; ++c) {
        const jpeg_component_info& info = cinfo.comp_info[c];
        RebuildComponent& component = source.component[c];
        if (info.quant_table == nullptr || arrays == nullptr || arrays[c] == nullptr)
            return false;
        std::copy(info.quant_table->quantval, info.quant_table->quantval + 64,
                  component.quantisation);
        const long long wanted = static_cast<long long>(mcuRows) * component.down;
        const int count = static_cast<int>(std::min<long long>(component.heightInBlocks, wanted));
        std::vector<const std::int16_t(*)[64]>& list = rows[c];
        // Never moved once made, so that bands being rebuilt may read it while it grows.
        list.reserve(static_cast<std::size_t>(component.heightInBlocks));
        for (int r = static_cast<int>(list.size()); r < count; ++r)
            list.push_back(cinfo.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&cinfo),
                                                         arrays[c], static_cast<JDIMENSION>(r), 1,
                                                         FALSE)[0]);
        component.rows = list.data();
    }
    return true;
}

bool RebuildWithoutSmoothing(const jpeg_decompress_struct& cinfo) {
    if (!cinfo.progressive_mode)
        return true;
    if (cinfo.coef_bits == nullptr)
        return false;
    for (int c = 0; c < cinfo.num_components; ++c)
        for (int k = 0; k < 10; ++k)
            if (cinfo.coef_bits[c][k] != 0)
                return false;
    return true;
}

} // namespace rastra
