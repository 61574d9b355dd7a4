#include "cli/sample_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace sample {
namespace {

struct Rgb {
    double R, G, B;
};

// A small integer hash: the texture and the flowers come from it, not from a random
// generator, so the scene is the same on every run.
std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t salt) {
    std::uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ salt * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

double Noise(int x, int y, std::uint32_t salt) { // -1 .. 1
    return static_cast<double>(
               Hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), salt) & 0xFFFF) /
               32767.5 -
           1.0;
}

Rgb Mix(const Rgb& a, const Rgb& b, double t) {
    return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}

class Canvas {
public:
    Canvas(int w, int h) : W(w), H(h), m_v(static_cast<std::size_t>(w) * h * 3) {}

    void Set(int x, int y, const Rgb& c) {
        if (x < 0 || y < 0 || x >= W || y >= H)
            return;
        unsigned char* p = &m_v[(static_cast<std::size_t>(y) * W + x) * 3];
        p[0] = Byte(c.R);
        p[1] = Byte(c.G);
        p[2] = Byte(c.B);
    }
    Rgb Get(int x, int y) const {
        const unsigned char* p = &m_v[(static_cast<std::size_t>(y) * W + x) * 3];
        return {double(p[0]), double(p[1]), double(p[2])};
    }
    void Blend(int x, int y, const Rgb& c, double alpha) {
        if (x < 0 || y < 0 || x >= W || y >= H)
            return;
        Set(x, y, Mix(Get(x, y), c, alpha));
    }
    // Half-open rectangle [x0, x1) x [y0, y1), clipped to the canvas.
    void Fill(double x0, double y0, double x1, double y1, const Rgb& c) {
        const int ix0 = std::max(0, static_cast<int>(std::lround(x0)));
        const int iy0 = std::max(0, static_cast<int>(std::lround(y0)));
        const int ix1 = std::min(W, static_cast<int>(std::lround(x1)));
        const int iy1 = std::min(H, static_cast<int>(std::lround(y1)));
        for (int y = iy0; y < iy1; ++y)
            for (int x = ix0; x < ix1; ++x)
                Set(x, y, c);
    }
    std::vector<unsigned char> Take() { return std::move(m_v); }

    const int W, H;

private:
    static unsigned char Byte(double v) {
        return static_cast<unsigned char>(std::clamp(v, 0.0, 255.0) + 0.5);
    }
    std::vector<unsigned char> m_v;
};

double FarHill(const Canvas& c, int x) {
    const double u = static_cast<double>(x) / c.W;
    return c.H * (0.50 + 0.045 * std::sin(u * 7.0 + 0.3) + 0.02 * std::sin(u * 17.0));
}

double NearHill(const Canvas& c, int x) {
    const double u = static_cast<double>(x) / c.W;
    return c.H * (0.63 + 0.05 * std::sin(u * 3.7 + 1.1) + 0.012 * std::sin(u * 23.0 + 0.7));
}

void DrawLandscape(Canvas& c) {
    const Rgb skyTop{20, 60, 185}, skyLow{170, 205, 248};
    const double unit = std::max(1.0, c.H / 256.0);
    for (int y = 0; y < c.H; ++y) {
        for (int x = 0; x < c.W; ++x) {
            const double far = FarHill(c, x), near = NearHill(c, x);
            Rgb p;
            if (y < far) {
                p = Mix(skyTop, skyLow, far > 0 ? y / far : 0.0);
            } else if (y < near) {
                const double t = (y - far) / std::max(1.0, near - far);
                p = Mix(Rgb{95, 120, 150}, Rgb{60, 105, 90}, t);
                const double n = 10.0 * Noise(x, y, 1);
                p = {p.R + n, p.G + n, p.B + n};
            } else {
                // Furrows that get wider towards the viewer, with grassy texture.
                const double depth = (y - near) / std::max(1.0, c.H - near);
                const double furrow = std::sin((y - near) / (0.8 + 3.0 * depth) / unit * 1.3);
                p = Mix(Rgb{40, 150, 30}, Rgb{110, 175, 20}, 0.5 + 0.5 * furrow);
                const double n = 28.0 * Noise(x, y, 2);
                p = {p.R + n * 0.6, p.G + n, p.B + n * 0.3};
                // Flowers in saturated colours on a coarse grid of cells.
                const int cell = static_cast<int>(3 * unit);
                const std::uint32_t h = Hash(static_cast<std::uint32_t>(x / cell),
                                             static_cast<std::uint32_t>(y / cell), 3);
                if ((h & 0xFF) < 6)
                    p = (h & 0x100) ? Rgb{235, 25, 160} : Rgb{250, 220, 15};
            }
            c.Set(x, y, p);
        }
    }
}

void DrawSun(Canvas& c) {
    const double cx = 0.80 * c.W, cy = 0.17 * c.H, r = 0.06 * std::min(c.W, c.H) + 1.0;
    const int x0 = static_cast<int>(cx - 2.5 * r), x1 = static_cast<int>(cx + 2.5 * r);
    const int y0 = static_cast<int>(cy - 2.5 * r), y1 = static_cast<int>(cy + 2.5 * r);
    for (int y = std::max(0, y0); y <= std::min(c.H - 1, y1); ++y) {
        for (int x = std::max(0, x0); x <= std::min(c.W - 1, x1); ++x) {
            if (y >= FarHill(c, x))
                continue;
            const double d = std::hypot(x - cx, y - cy);
            if (d <= r)
                c.Set(x, y, Rgb{255, 226, 60});
            else if (d < 2.5 * r)
                c.Blend(x, y, Rgb{255, 240, 170}, 0.55 * (1.0 - (d - r) / (1.5 * r)));
        }
    }
}

void DrawClouds(Canvas& c) {
    struct Ellipse {
        double X, Y, Rx, Ry;
    };
    const Ellipse parts[] = {{0.20, 0.14, 0.09, 0.035},
                             {0.27, 0.12, 0.07, 0.045},
                             {0.33, 0.15, 0.08, 0.03},
                             {0.55, 0.08, 0.06, 0.025},
                             {0.60, 0.10, 0.07, 0.03}};
    for (const Ellipse& e : parts) {
        const double cx = e.X * c.W, cy = e.Y * c.H, rx = e.Rx * c.W + 1, ry = e.Ry * c.H + 1;
        for (int y = std::max(0, int(cy - ry)); y <= std::min(c.H - 1, int(cy + ry)); ++y)
            for (int x = std::max(0, int(cx - rx)); x <= std::min(c.W - 1, int(cx + rx)); ++x) {
                const double d =
                    ((x - cx) / rx) * ((x - cx) / rx) + ((y - cy) / ry) * ((y - cy) / ry);
                if (d < 1.0)
                    c.Blend(x, y, Rgb{250, 250, 252}, 0.85 * std::sqrt(1.0 - d));
            }
    }
}

void DrawHouse(Canvas& c) {
    const double left = 0.14 * c.W, right = 0.36 * c.W, top = 0.46 * c.H, bottom = 0.74 * c.H;
    const double unit = std::max(1.0, c.H / 256.0);
    c.Fill(left, top, right, bottom, Rgb{205, 50, 35});
    // Mortar lines: thin, straight, light on red.
    for (double y = top + 2 * unit; y < bottom; y += 2.5 * unit)
        c.Fill(left, y, right, y + 1, Rgb{225, 195, 170});
    // Roof: a triangle over the walls, slightly wider.
    const double apexX = 0.25 * c.W, apexY = 0.33 * c.H, eaveL = 0.12 * c.W, eaveR = 0.38 * c.W;
    for (int y = std::max(0, int(apexY)); y < std::min(c.H, int(top)); ++y) {
        const double t = (y - apexY) / (top - apexY);
        c.Fill(apexX + (eaveL - apexX) * t, y, apexX + (eaveR - apexX) * t, y + 1, Rgb{75, 35, 25});
    }
    // Two windows with white frames and crossbars, and a door.
    const double ww = 0.05 * c.W, wh = 0.07 * c.H, frame = std::max(1.0, unit * 0.8);
    for (double wx : {0.17 * c.W, 0.28 * c.W}) {
        const double wy = 0.52 * c.H;
        c.Fill(wx - frame, wy - frame, wx + ww + frame, wy + wh + frame, Rgb{250, 250, 250});
        c.Fill(wx, wy, wx + ww, wy + wh, Rgb{120, 190, 245});
        c.Fill(wx + ww / 2 - frame / 2, wy, wx + ww / 2 + frame / 2, wy + wh, Rgb{250, 250, 250});
        c.Fill(wx, wy + wh / 2 - frame / 2, wx + ww, wy + wh / 2 + frame / 2, Rgb{250, 250, 250});
    }
    c.Fill(0.235 * c.W, 0.63 * c.H, 0.265 * c.W, bottom, Rgb{90, 50, 20});
}

void DrawWiresAndFence(Canvas& c) {
    // A pole with three sagging wires: one-pixel lines across the sky.
    const int pole = static_cast<int>(0.52 * c.W);
    c.Fill(pole - 1, 0.28 * c.H, pole + 2, NearHill(c, pole) + 0.02 * c.H, Rgb{60, 45, 35});
    for (int k = 0; k < 3; ++k) {
        for (int x = pole; x < c.W; ++x) {
            const double t = static_cast<double>(x - pole) / std::max(1, c.W - pole);
            const double y = c.H * (0.29 + 0.02 * k + 0.06 * t * (1.0 - t) * 4.0 * 0.5);
            c.Set(x, static_cast<int>(y), Rgb{35, 35, 40});
        }
    }
    // A white fence: thin posts and two rails.
    const double unit = std::max(1.0, c.H / 256.0);
    const double top = 0.76 * c.H, bottom = 0.86 * c.H;
    for (double x = 0.45 * c.W; x < 0.96 * c.W; x += 3.0 * unit)
        c.Fill(x, top, x + 1, bottom, Rgb{240, 240, 230});
    for (double y : {top + 0.2 * (bottom - top), top + 0.65 * (bottom - top)})
        c.Fill(0.45 * c.W, y, 0.96 * c.W, y + 1, Rgb{240, 240, 230});
}

// 5 x 7 glyphs for the sign's text, one string of 5 dots per row.
using GlyphRows = const char* [7];
const GlyphRows* Glyph(char ch) {
    static const GlyphRows q = {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"};
    static const GlyphRows u = {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "};
    static const GlyphRows e = {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"};
    static const GlyphRows l = {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"};
    static const GlyphRows m = {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"};
    static const GlyphRows a = {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"};
    static const GlyphRows r = {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"};
    static const GlyphRows k = {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"};
    static const GlyphRows one = {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "};
    static const GlyphRows dot = {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "};
    switch (ch) {
    case 'Q':
        return &q;
    case 'U':
        return &u;
    case 'E':
        return &e;
    case 'L':
        return &l;
    case 'M':
        return &m;
    case 'A':
        return &a;
    case 'R':
        return &r;
    case 'K':
        return &k;
    case '1':
        return &one;
    case '.':
        return &dot;
    default:
        return nullptr;
    }
}

void DrawSign(Canvas& c) {
    const std::string text = "QUELLMARK 1.1";
    const int k = std::max(1, c.H / 300); // pixels per font dot
    const int textW = static_cast<int>(text.size()) * 6 * k, textH = 7 * k;
    const int x0 = static_cast<int>(0.04 * c.W), y0 = static_cast<int>(0.80 * c.H);
    const int pad = 2 * k;
    const int boardW = textW + 2 * pad, boardH = textH + 4 * pad + 6 * k;
    c.Fill(x0 + boardW / 2 - k, y0 + boardH, x0 + boardW / 2 + k, c.H, Rgb{80, 55, 30});
    c.Fill(x0, y0, x0 + boardW, y0 + boardH, Rgb{245, 245, 238});
    for (std::size_t i = 0; i < text.size(); ++i) {
        const GlyphRows* g = Glyph(text[i]);
        if (g == nullptr)
            continue;
        for (int gy = 0; gy < 7; ++gy)
            for (int gx = 0; gx < 5; ++gx)
                if ((*g)[gy][gx] == '#')
                    c.Fill(x0 + pad + (6 * static_cast<int>(i) + gx) * k, y0 + pad + gy * k,
                           x0 + pad + (6 * static_cast<int>(i) + gx + 1) * k,
                           y0 + pad + (gy + 1) * k, Rgb{15, 15, 20});
    }
    // A line of small "handwriting": short strokes of one pixel, like fine print.
    const int lineY = y0 + textH + 3 * pad;
    for (int x = x0 + pad; x < x0 + boardW - pad; ++x) {
        const std::uint32_t h = Hash(static_cast<std::uint32_t>(x / 3), 0, 7);
        if ((h & 3) == 0)
            continue;
        const int len = 1 + static_cast<int>((h >> 4) % (3 * k + 1));
        for (int y = lineY; y < lineY + len && y < y0 + boardH - 1; ++y)
            c.Set(x, y, Rgb{30, 30, 150});
    }
}

void DrawKite(Canvas& c) {
    const double cx = 0.64 * c.W, cy = 0.22 * c.H, r = 0.05 * std::min(c.W, c.H) + 1;
    const Rgb quarters[4] = {{230, 20, 40}, {255, 210, 0}, {20, 60, 230}, {0, 200, 210}};
    for (int y = std::max(0, int(cy - r)); y <= std::min(c.H - 1, int(cy + r)); ++y)
        for (int x = std::max(0, int(cx - r)); x <= std::min(c.W - 1, int(cx + r)); ++x)
            if (std::abs(x - cx) + std::abs(y - cy) * 0.8 <= r)
                c.Set(x, y, quarters[(x >= cx ? 1 : 0) + (y >= cy ? 2 : 0)]);
    // Its string: a one-pixel diagonal towards the field.
    for (int i = 0; i < static_cast<int>(0.3 * c.H); ++i)
        c.Set(static_cast<int>(cx - 0.3 * i), static_cast<int>(cy + r + i), Rgb{50, 50, 50});
}

} // namespace

std::vector<unsigned char> DrawSampleScene(int width, int height) {
    if (width < 1 || height < 1)
        return {};
    Canvas c(width, height);
    DrawLandscape(c);
    DrawSun(c);
    DrawClouds(c);
    DrawKite(c);
    DrawWiresAndFence(c);
    DrawHouse(c);
    DrawSign(c);
    return c.Take();
}

} // namespace sample
