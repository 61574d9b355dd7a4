// Keeps the coefficients of a read in progress. libjpeg's virtual block arrays live only as
// long as the decompression, so the blocks are copied out row by row while it is open.
#include "engine/file_coefficients.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include <jpeglib.h>

#include "imaging/huge_pages.h"

namespace JPEG {

void ComponentCoefficients::Block(int column, int row, std::int16_t out[64]) const {
    const std::size_t index = static_cast<std::size_t>(row) * WidthInBlocks + column;
    const std::int32_t wide = m_vWideIndex[index];
    if (wide >= 0) {
        for (int k = 0; k < 64; ++k)
            out[k] = m_vWide[static_cast<std::size_t>(wide) + k];
        return;
    }
    const std::int8_t* narrow = m_vNarrow.data() + index * 64;
    for (int k = 0; k < 64; ++k)
        out[k] = narrow[k];
}

void ComponentCoefficients::Append(const std::int16_t coefficients[64]) {
    AppendRow(reinterpret_cast<const std::int16_t(*)[64]>(coefficients), 1);
}

void ComponentCoefficients::AppendRow(const std::int16_t (*blocks)[64], int count) {
    if (count <= 0)
        return;
    // The narrow entries are written for every block, zero for one kept wide, so that they
    // stay in step with the block index; the row's share is made room for at once.
    const std::size_t first = m_vNarrow.size();
    m_vNarrow.resize(first + static_cast<std::size_t>(count) * 64);
    std::int8_t* narrow = m_vNarrow.data() + first;
    for (int b = 0; b < count; ++b, narrow += 64) {
        const std::int16_t* block = blocks[b];
        int lowest = block[0], highest = block[0];
        for (int k = 1; k < 64; ++k) {
            lowest = std::min<int>(lowest, block[k]);
            highest = std::max<int>(highest, block[k]);
        }
        if (lowest >= -128 && highest <= 127) {
            m_vWideIndex.push_back(-1);
            for (int k = 0; k < 64; ++k)
                narrow[k] = static_cast<std::int8_t>(block[k]);
            continue;
        }
        m_vWideIndex.push_back(static_cast<std::int32_t>(m_vWide.size()));
        m_vWide.insert(m_vWide.end(), block, block + 64);
    }
}

void ComponentCoefficients::Reserve(std::size_t blocks) {
    m_vWideIndex.reserve(blocks);
    m_vNarrow.reserve(blocks * 64);
    // The byte store of a photo's luminance is a dozen megabytes written once, row by row.
    rastra::AdviseHugePages(m_vNarrow.data(), m_vNarrow.capacity());
}

void FileCoefficients::Clear() {
    m_nWidth = m_nHeight = 0;
    m_nMcuWidth = m_nMcuHeight = 8;
    m_vComponents.clear();
}

bool FileCoefficients::Fail(const std::string& reason) {
    Clear();
    m_sReason = reason;
    return false;
}

bool FileCoefficients::Capture(jpeg_decompress_struct& cinfo, jvirt_barray_control** arrays) {
    Clear();
    m_sReason.clear();
    const int count = cinfo.num_components;
    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE && count == 1;
    const bool ycc = cinfo.jpeg_color_space == JCS_YCbCr && count == 3;
    if (arrays == nullptr || (!grey && !ycc))
        return Fail("the file is neither grey nor YCbCr");
    std::vector<ComponentCoefficients> components(count);
    for (int i = 0; i < count; ++i) {
        const jpeg_component_info& info = cinfo.comp_info[i];
        if (info.h_samp_factor < 1 || info.v_samp_factor < 1 ||
            cinfo.max_h_samp_factor % info.h_samp_factor != 0 ||
            cinfo.max_v_samp_factor % info.v_samp_factor != 0)
            return Fail("sampling factors the step cannot follow");
        const JQUANT_TBL* table = info.quant_table;
        if (table == nullptr && info.quant_tbl_no >= 0 && info.quant_tbl_no < NUM_QUANT_TBLS)
            table = cinfo.quant_tbl_ptrs[info.quant_tbl_no];
        if (table == nullptr)
            return Fail("a component without a quantisation table");
        ComponentCoefficients& c = components[i];
        c.XGroup = cinfo.max_h_samp_factor / info.h_samp_factor;
        c.YGroup = cinfo.max_v_samp_factor / info.v_samp_factor;
        c.WidthInBlocks = static_cast<int>(info.width_in_blocks);
        c.HeightInBlocks = static_cast<int>(info.height_in_blocks);
        for (int k = 0; k < 64; ++k)
            c.Quantisation[k] = table->quantval[k] != 0 ? table->quantval[k] : 1;
        c.Reserve(static_cast<std::size_t>(c.WidthInBlocks) * c.HeightInBlocks);
        for (int r = 0; r < c.HeightInBlocks; ++r) {
            JBLOCKARRAY row = cinfo.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&cinfo),
                                                            arrays[i], r, 1, FALSE);
            c.AppendRow(row[0], c.WidthInBlocks);
        }
    }
    if (!Set(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height),
             std::move(components)))
        return Fail("block counts that do not cover the picture");
    return true;
}

bool FileCoefficients::Set(int width, int height, std::vector<ComponentCoefficients> components) {
    if (width < 1 || height < 1 || (components.size() != 1 && components.size() != 3))
        return Fail("no picture");
    int mcuWidth = 8, mcuHeight = 8;
    for (const ComponentCoefficients& c : components) {
        if (c.XGroup < 1 || c.YGroup < 1 || c.XGroup > 4 || c.YGroup > 4)
            return Fail("sampling factors the step cannot follow");
        mcuWidth = std::max(mcuWidth, 8 * c.XGroup);
        mcuHeight = std::max(mcuHeight, 8 * c.YGroup);
    }
    for (const ComponentCoefficients& c : components) {
        // Every sample of the picture lies in a block.
        const long long samplesAcross = (width + c.XGroup - 1) / c.XGroup;
        const long long samplesDown = (height + c.YGroup - 1) / c.YGroup;
        if (8LL * c.WidthInBlocks < samplesAcross || 8LL * c.HeightInBlocks < samplesDown ||
            c.BlockCount() != static_cast<std::size_t>(c.WidthInBlocks) * c.HeightInBlocks)
            return Fail("block counts that do not cover the picture");
    }
    m_nWidth = width;
    m_nHeight = height;
    m_nMcuWidth = mcuWidth;
    m_nMcuHeight = mcuHeight;
    m_vComponents = std::move(components);
    m_sReason.clear();
    return true;
}

} // namespace JPEG
