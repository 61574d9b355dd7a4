// JPEG files made in memory for the rebuild tests, and the two ways of reading them back:
// libjpeg's own pixels and the coefficients the rebuild starts from.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "imagefiles/jpeg_rebuild.h"

namespace rebuildfix {

using Bytes = std::vector<unsigned char>;

struct Layout {
    int width = 16;
    int height = 16;
    int components = 3;                            // 1 grey, 3 YCbCr
    int sampling[3][2] = {{2, 2}, {1, 1}, {1, 1}}; // across, down
    bool arithmetic = false;                       // arithmetic coding, not Huffman
};

// A synthetic picture (gradients, edges and noise, fixed by seed) encoded with
// jpeg_write_scanlines; empty when libjpeg refuses the settings.
Bytes EncodePicture(const Layout& layout, int quality, bool progressive, unsigned seed = 1);

// Coefficients chosen block by block: fill(component, column, row, block[64]) in natural
// order, each component quantised with tables[component] (natural order, 1 .. 32767),
// written with jpeg_write_coefficients.
using BlockFill = std::function<void(int component, int column, int row, std::int16_t block[64])>;
Bytes EncodeCoefficients(const Layout& layout,
                         const std::vector<std::vector<std::uint16_t>>& tables,
                         const BlockFill& fill, bool progressive = false);

// jpeg_read_scanlines with JCS_RGB: height lines of 3 x width bytes; empty on a fatal error.
Bytes DecodePixels(const Bytes& file, int* width = nullptr, int* height = nullptr);

// The coefficients of a file read with jpeg_read_coefficients, kept while this lives.
class Coefficients {
public:
    explicit Coefficients(const Bytes& file);
    ~Coefficients();
    Coefficients(const Coefficients&) = delete;
    Coefficients& operator=(const Coefficients&) = delete;
    bool Read() const { return m_bRead; }                   // no fatal error
    bool Followed() const { return m_bFollowed; }           // RebuildLayoutOf said yes
    bool WithoutSmoothing() const { return m_bUnsmoothed; } // RebuildWithoutSmoothing
    const rastra::RebuildSource& Source() const { return m_Source; }

private:
    struct State;
    std::unique_ptr<State> m_pState;
    rastra::RebuildSource m_Source;
    std::vector<const std::int16_t (*)[64]> m_Rows[3];
    bool m_bRead = false, m_bFollowed = false, m_bUnsmoothed = false;
};

// Lines top .. end - 1 rebuilt into a buffer of whole lines; empty when the rebuild says no.
Bytes Rebuild(const rastra::RebuildSource& source, int top, int end);

} // namespace rebuildfix
