#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The quantised DCT coefficients and quantisation tables of every component of a JPEG
// file, kept from the block-statistics read for the faithful step. Blocks whose
// coefficients all fit in a byte (nearly all, below quality 90) take one byte each.

struct jpeg_decompress_struct;
struct jvirt_barray_control;

namespace JPEG {

class ThreadTeam;

struct ComponentCoefficients {
    int XGroup = 1; // picture pixels per sample across (the largest factor / this one's)
    int YGroup = 1; // and down
    int WidthInBlocks = 0;
    int HeightInBlocks = 0;
    std::uint16_t Quantisation[64] = {}; // natural (row-major) order

    // Block (column, row)'s 64 coefficients in natural order.
    void Block(int column, int row, std::int16_t out[64]) const;
    // For each block of a row, 1 when it holds no AC coefficient (all but the first are 0),
    // else 0: WidthInBlocks values.
    void BlocksWithoutAc(int row, unsigned char* out) const;
    // Appends one block, left to right then top to bottom.
    void Append(const std::int16_t coefficients[64]);
    // Appends count blocks of one row, as count calls of Append would.
    void AppendRow(const std::int16_t (*blocks)[64], int count);
    // Appends rowCount rows of WidthInBlocks blocks each, as AppendRow row after row
    // would, the rows shared among the team's threads when one is given.
    void AppendRows(const std::int16_t (*const* rows)[64], int rowCount, ThreadTeam* team);
    void Reserve(std::size_t blocks);
    std::size_t BlockCount() const { return m_vWideIndex.size(); }

private:
    // Leaves the bytes a resize adds as they come: every one is written right after.
    template <typename T> struct Uninitialised : std::allocator<T> {
        template <typename U> struct rebind { using other = Uninitialised<U>; };
        using std::allocator<T>::allocator;
        template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
        template <typename U, typename... Args> void construct(U* p, Args&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };

    std::vector<std::int8_t, Uninitialised<std::int8_t>> m_vNarrow; // 64 per block
    std::vector<std::int32_t> m_vWideIndex; // per block: -1, or its first entry in m_vWide
    std::vector<std::int16_t> m_vWide;      // 64 per block that does not fit in bytes
};

class FileCoefficients {
public:
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int McuWidth() const { return m_nMcuWidth; }   // pixels
    int McuHeight() const { return m_nMcuHeight; } // pixels
    // 1 (grey) or 3 (Y, Cb, Cr); 0 when nothing is held.
    int Components() const { return static_cast<int>(m_vComponents.size()); }
    const ComponentCoefficients& Component(int i) const { return m_vComponents[i]; }
    // Why nothing is held after a failed Capture or Set.
    const std::string& Reason() const { return m_sReason; }

    // From a read that has reached jpeg_read_coefficients; false, with nothing held and a
    // reason, for a layout the faithful step does not follow (not grey or YCbCr, sampling
    // factors that do not divide the largest ones).
    // The team's threads, when one is given, share the copy.
    bool Capture(jpeg_decompress_struct& cinfo, jvirt_barray_control** arrays,
                 ThreadTeam* team = nullptr);
    // Takes components made by hand (tests): their groups give the MCU; false when the
    // block counts do not cover the picture.
    bool Set(int width, int height, std::vector<ComponentCoefficients> components);
    void Clear();

private:
    bool Fail(const std::string& reason);

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nMcuWidth = 8;
    int m_nMcuHeight = 8;
    std::vector<ComponentCoefficients> m_vComponents;
    std::string m_sReason;
};

} // namespace JPEG
