// A picture for the kernel tests: each row is its own allocation of exactly
// width x bytes-per-pixel bytes plus `pad` guard bytes, reached through a row
// table. With no padding the sanitizers catch any read past a row; with padding
// the guard bytes show any write past it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace testkit {

struct TestPicture {
    static constexpr unsigned char kGuard = 0xA5;

    int width = 0, height = 0, bpp = 3, pad = 0;
    std::vector<std::vector<unsigned char>> rows;
    std::vector<unsigned char*> table;

    TestPicture(int w, int h, int bytesPerPixel = 3, int padding = 0, unsigned char fill = 0)
        : width(w), height(h), bpp(bytesPerPixel), pad(padding) {
        rows.resize(h);
        for (auto& row : rows) {
            row.assign(std::size_t(w) * bpp + pad, kGuard);
            std::fill(row.begin(), row.begin() + std::ptrdiff_t(w) * bpp, fill);
        }
        for (auto& row : rows)
            table.push_back(row.data());
    }
    unsigned char* const* Rows() { return table.data(); }
    const unsigned char* const* Rows() const { return table.data(); }
    unsigned char* Pixel(int x, int y) { return &rows[y][std::size_t(x) * bpp]; }
    const unsigned char* Pixel(int x, int y) const { return &rows[y][std::size_t(x) * bpp]; }
    void Set(int x, int y, std::initializer_list<unsigned char> v) {
        int c = 0;
        for (unsigned char b : v)
            Pixel(x, y)[c++] = b;
    }
    bool GuardsIntact() const {
        for (const auto& row : rows)
            for (std::size_t i = std::size_t(width) * bpp; i < row.size(); ++i)
                if (row[i] != kGuard)
                    return false;
        return true;
    }
    bool SamePixels(const TestPicture& o) const {
        if (o.width != width || o.height != height || o.bpp != bpp)
            return false;
        for (int y = 0; y < height; ++y)
            if (!std::equal(rows[y].begin(), rows[y].begin() + std::ptrdiff_t(width) * bpp,
                            o.rows[y].begin()))
                return false;
        return true;
    }
};

// Deterministic pseudo-random bytes for fixtures (xorshift32).
inline void FillRandom(TestPicture& p, std::uint32_t seed) {
    for (auto& row : p.rows)
        for (std::size_t i = 0; i < std::size_t(p.width) * p.bpp; ++i) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            row[i] = static_cast<unsigned char>(seed >> 24);
        }
}

} // namespace testkit
