// Keeps the coefficients of a read in progress. libjpeg's virtual block arrays live only as
// long as the decompression, so the blocks are copied out row by row while it is open.
#include "engine/file_coefficients.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include <jpeglib.h>

#include "engine/thread_team.h"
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

void ComponentCoefficients::BlocksWithoutAc(int row, unsigned char* out) const {
    const std::size_t first = static_cast<std::size_t>(row) * WidthInBlocks;
    for (int b = 0; b < WidthInBlocks; ++b) {
        const std::size_t index = first + static_cast<std::size_t>(b);
        const std::int32_t wide = m_vWideIndex[index];
        bool none = true;
        if (wide >= 0) {
            const std::int16_t* values = m_vWide.data() + wide;
            none = std::all_of(values + 1, values + 64, [](std::int16_t v) { return v == 0; });
        } else {
            // Bytes 1 .. 56 and 56 .. 63 as words, whatever their order in a word.
            std::uint64_t words[8];
            const std::int8_t* values = m_vNarrow.data() + index * 64;
            std::memcpy(words, values + 1, 56);
            std::memcpy(words + 7, values + 56, 8);
            std::uint64_t any = 0;
            for (std::uint64_t word : words)
                any |= word;
            none = any == 0;
        }
        out[b] = none ? 1 : 0;
    }
}

void ComponentCoefficients::Append(const std::int16_t coefficients[64]) {
    AppendRow(reinterpret_cast<const std::int16_t(*)[64]>(coefficients), 1);
}

namespace {

// Writes each block's narrow entries (zero for a block kept wide) and its entry of the wide
// index, the wide blocks' entries counted from `wideBase` in the order met; their
// coefficients go to `wide`.
void CopyBlocks(const std::int16_t (*blocks)[64], int count, std::int8_t* narrow,
                std::int32_t* index, std::vector<std::int16_t>& wide, std::size_t wideBase) {
    for (int b = 0; b < count; ++b, narrow += 64) {
        const std::int16_t* block = blocks[b];
        int lowest = block[0], highest = block[0];
        for (int k = 1; k < 64; ++k) {
            lowest = std::min<int>(lowest, block[k]);
            highest = std::max<int>(highest, block[k]);
        }
        if (lowest >= -128 && highest <= 127) {
            index[b] = -1;
            for (int k = 0; k < 64; ++k)
                narrow[k] = static_cast<std::int8_t>(block[k]);
            continue;
        }
        index[b] = static_cast<std::int32_t>(wideBase + wide.size());
        std::fill(narrow, narrow + 64, std::int8_t{0});
        wide.insert(wide.end(), block, block + 64);
    }
}

} // namespace

void ComponentCoefficients::AppendRow(const std::int16_t (*blocks)[64], int count) {
    if (count <= 0)
        return;
    // The narrow entries are written for every block so that they stay in step with the
    // block index; the row's share is made room for at once.
    const std::size_t first = m_vWideIndex.size();
    m_vNarrow.resize((first + static_cast<std::size_t>(count)) * 64);
    m_vWideIndex.resize(first + static_cast<std::size_t>(count));
    CopyBlocks(blocks, count, m_vNarrow.data() + first * 64, m_vWideIndex.data() + first, m_vWide,
               0);
}

void ComponentCoefficients::AppendRows(const std::int16_t (*const* rows)[64], int rowCount,
                                       ThreadTeam* team) {
    const int width = WidthInBlocks;
    if (rowCount <= 0 || width <= 0)
        return;
    const int teamSize = team != nullptr ? std::min(team->Size(), rowCount) : 1;
    if (teamSize <= 1) {
        for (int r = 0; r < rowCount; ++r)
            AppendRow(rows[r], width);
        return;
    }
    // Each share of the rows keeps its wide blocks apart, numbered from its own start;
    // once all are done the shares' wide blocks are laid end to end in row order and
    // the numbers moved by what comes before, which is the order AppendRow gives.
    const std::size_t first = m_vWideIndex.size();
    const std::size_t blocks = static_cast<std::size_t>(rowCount) * width;
    m_vNarrow.resize((first + blocks) * 64);
    m_vWideIndex.resize(first + blocks);
    std::vector<std::vector<std::int16_t>> wide(static_cast<std::size_t>(teamSize));
    auto rowsOf = [&](int share) {
        return std::make_pair(rowCount * share / teamSize, rowCount * (share + 1) / teamSize);
    };
    team->ForEach(teamSize, [&](int share) {
        const auto [begin, end] = rowsOf(share);
        for (int r = begin; r < end; ++r) {
            const std::size_t at = first + static_cast<std::size_t>(r) * width;
            CopyBlocks(rows[r], width, m_vNarrow.data() + at * 64, m_vWideIndex.data() + at,
                       wide[static_cast<std::size_t>(share)], 0);
        }
    });
    std::vector<std::size_t> base(static_cast<std::size_t>(teamSize));
    std::size_t total = m_vWide.size();
    for (int share = 0; share < teamSize; ++share) {
        base[static_cast<std::size_t>(share)] = total;
        total += wide[static_cast<std::size_t>(share)].size();
    }
    if (total == m_vWide.size())
        return; // every block narrow: nothing to number
    m_vWide.resize(total);
    team->ForEach(teamSize, [&](int share) {
        const std::vector<std::int16_t>& own = wide[static_cast<std::size_t>(share)];
        const std::size_t at = base[static_cast<std::size_t>(share)];
        std::copy(own.begin(), own.end(), m_vWide.begin() + static_cast<std::ptrdiff_t>(at));
        const auto [begin, end] = rowsOf(share);
        std::int32_t* index = m_vWideIndex.data() + first + static_cast<std::size_t>(begin) * width;
        const std::size_t n = static_cast<std::size_t>(end - begin) * width;
        for (std::size_t b = 0; b < n; ++b)
            if (index[b] >= 0)
                index[b] += static_cast<std::int32_t>(at);
    });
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

bool FileCoefficients::Capture(jpeg_decompress_struct& cinfo, jvirt_barray_control** arrays,
                               ThreadTeam* team) {
    Clear();
    m_sReason.clear();
    const int count = cinfo.num_components;
    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE && count == 1;
    const bool ycc = cinfo.jpeg_color_space == JCS_YCbCr && count == 3;
    if (arrays == nullptr || (!grey && !ycc))
        return Fail("the file is neither grey nor YCbCr");
    std::vector<ComponentCoefficients> components(count);
    std::vector<const std::int16_t(*)[64]> rows;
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
        // The arrays are whole in memory (the statistics read keeps them so, and
        // libjpeg-turbo's own manager has no backing store to swap them out to), so a row's
        // address stays valid after the next row is asked for, and the rows can be copied
        // on several threads at once.
        rows.resize(static_cast<std::size_t>(c.HeightInBlocks));
        for (int r = 0; r < c.HeightInBlocks; ++r)
            rows[static_cast<std::size_t>(r)] = cinfo.mem->access_virt_barray(
                reinterpret_cast<j_common_ptr>(&cinfo), arrays[i], r, 1, FALSE)[0];
        c.AppendRows(rows.data(), c.HeightInBlocks, team);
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
