// The tables are filled from the plain conversion, so a lookup can only give what the
// function gives; the green products are those of its expression, term for term.
#include "engine/colour_tables.h"

#include <memory>

namespace JPEG {

namespace {

std::unique_ptr<ColourTables> BuildColourTables() {
    auto tables = std::make_unique<ColourTables>();
    for (int y = 0; y < 256; ++y) {
        for (int c = 0; c < 256; ++c) {
            const auto Y = static_cast<unsigned char>(y), C = static_cast<unsigned char>(c);
            tables->red[y][c] = YCbCrToRgb(128, C, Y).R;
            tables->blue[y][c] = YCbCrToRgb(C, 128, Y).B;
        }
    }
    for (int c = 0; c < 256; ++c) {
        tables->greenCb[c] = 0.34395672428137 * (static_cast<double>(c) - 128.0);
        tables->greenCr[c] = 0.71392360879057 * (static_cast<double>(c) - 128.0);
    }
    return tables;
}

} // namespace

const ColourTables& SharedColourTables() {
    static const std::unique_ptr<ColourTables> tables = BuildColourTables();
    return *tables;
}

} // namespace JPEG
