// Every conversion to a byte truncates toward zero; "+ 0.5" before truncating rounds.
#include "engine/colour_conversion.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace JPEG {

namespace {
unsigned char ClampByte(int v) {
    if (v < 0)
        return 0;
    if (v > 255)
        return 255;
    return static_cast<unsigned char>(v);
}

// Inline so that the row conversion below runs the very same expressions.
inline YCbCr Forward(unsigned char r, unsigned char g, unsigned char b) {
    const double R = r, G = g, B = b;
    const int y = static_cast<int>(0.299 * R + 0.587 * G + 0.114 * B + 0.5);
    if (y == 0)
        return {128, 128, 0};
    // The rounded matrix can reach 256 (pure blue, pure red) but never goes below 0.
    const int cb = static_cast<int>(-0.169 * R - 0.332 * G + 0.5 * B + 128.0 + 0.5);
    const int cr = static_cast<int>(0.5 * R - 0.419 * G - 0.0813 * B + 128.0 + 0.5);
    return {ClampByte(cb), ClampByte(cr), ClampByte(y)};
}

} // namespace

YCbCr RgbToYCbCr(unsigned char r, unsigned char g, unsigned char b) {
    return Forward(r, g, b);
}

void RgbRowToYCbCr(const unsigned char* pixels, bool bgr, int count, unsigned char* cb,
                   unsigned char* cr, unsigned char* y) {
    // The decimal coefficients make each double sum, in exact arithmetic, n / 1000 (n / 10000
    // for Cr) with an integer n: Y = 299 R + 587 G + 114 B + 500, Cb = -169 R - 332 G + 500 B
    // + 128500, Cr = 5000 R - 4190 G - 813 B + 1285000, all positive. The doubles differ
    // from that exact value by less than 1e-12 (a few roundings of values below 512), so
    // unless n is a multiple of the denominator they truncate to floor(n / denominator),
    // which n times the float reciprocal truncates to as well: n < 2^24 is exact, the
    // product is off by less than 256 x 2^-22 = 6e-5, and a quotient that is no integer
    // lies at least 1/10000 from one. A multiple may come out one too low; either way its
    // remainder n - q d is 0 or d, and such lanes take the double path.
    using I32x4 = std::int32_t __attribute__((vector_size(16)));
    using F32x4 = float __attribute__((vector_size(16)));
    using U8x4 = std::uint8_t __attribute__((vector_size(4)));
    auto select = [](I32x4 mask, I32x4 a, I32x4 b) { return (mask & a) | (~mask & b); };
    // Integers below 2^24 are exact in float, so the sums n and remainders are formed in
    // float lanes (SSE2 has no 32-bit integer lane product).
    auto quotient = [](F32x4 n, float denominator, I32x4& tie) {
        const F32x4 q = __builtin_convertvector(
            __builtin_convertvector(n * (1.0f / denominator), I32x4), F32x4);
        const F32x4 r = n - q * denominator;
        tie |= (r == F32x4{}) | (r == F32x4{} + denominator);
        return __builtin_convertvector(q, I32x4);
    };
    const int red = bgr ? 2 : 0, blue = bgr ? 0 : 2;
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const unsigned char* p = pixels + 3 * static_cast<std::size_t>(x);
        const F32x4 R = {static_cast<float>(p[red]), static_cast<float>(p[3 + red]),
                         static_cast<float>(p[6 + red]), static_cast<float>(p[9 + red])};
        const F32x4 G = {static_cast<float>(p[1]), static_cast<float>(p[4]),
                         static_cast<float>(p[7]), static_cast<float>(p[10])};
        const F32x4 B = {static_cast<float>(p[blue]), static_cast<float>(p[3 + blue]),
                         static_cast<float>(p[6 + blue]), static_cast<float>(p[9 + blue])};
        I32x4 ties = {};
        const I32x4 qY = quotient(299 * R + 587 * G + 114 * B + 500, 1000, ties);
        const I32x4 qCb = quotient(-169 * R - 332 * G + 500 * B + 128500, 1000, ties);
        const I32x4 qCr = quotient(5000 * R - 4190 * G - 813 * B + 1285000, 10000, ties);
        // Y is at most 255 and the chroma at most 256, stored as 255; Y 0 has neutral chroma.
        const I32x4 black = qY == I32x4{}, top = I32x4{} + 255, neutral = I32x4{} + 128;
        const I32x4 outCb = (black & neutral) | (~black & select(qCb > top, top, qCb));
        const I32x4 outCr = (black & neutral) | (~black & select(qCr > top, top, qCr));
        const U8x4 bytes[3] = {__builtin_convertvector(outCb, U8x4),
                               __builtin_convertvector(outCr, U8x4),
                               __builtin_convertvector(qY, U8x4)};
        std::memcpy(cb + x, &bytes[0], 4);
        std::memcpy(cr + x, &bytes[1], 4);
        std::memcpy(y + x, &bytes[2], 4);
        if ((ties[0] | ties[1] | ties[2] | ties[3]) != 0) {
            for (int l = 0; l < 4; ++l) {
                if (ties[l] == 0)
                    continue;
                const YCbCr v = Forward(p[3 * l + red], p[3 * l + 1], p[3 * l + blue]);
                cb[x + l] = v.Cb;
                cr[x + l] = v.Cr;
                y[x + l] = v.Y;
            }
        }
    }
    for (; x < count; ++x) {
        const unsigned char* p = pixels + 3 * static_cast<std::size_t>(x);
        const YCbCr v = Forward(p[red], p[1], p[blue]);
        cb[x] = v.Cb;
        cr[x] = v.Cr;
        y[x] = v.Y;
    }
}

void RowByteBounds(const unsigned char* pixels, int count, unsigned char minimum[3],
                   unsigned char maximum[3]) {
    // 48 bytes are 16 whole pixels: byte i of the k-th 16-byte vector is pixel byte
    // (16 k + i) mod 3 in every chunk, so lane-wise bounds fold back to the three.
    using U8x16 = std::uint8_t __attribute__((vector_size(16)));
    const std::size_t bytes = 3 * static_cast<std::size_t>(count);
    U8x16 lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = U8x16{} + 255;
        hi[k] = U8x16{};
    }
    std::size_t i = 0;
    for (; i + 48 <= bytes; i += 48) {
        for (int k = 0; k < 3; ++k) {
            U8x16 v;
            std::memcpy(&v, pixels + i + 16 * k, sizeof v);
            const U8x16 below = reinterpret_cast<U8x16>(v < lo[k]);
            const U8x16 above = reinterpret_cast<U8x16>(v > hi[k]);
            lo[k] = (below & v) | (~below & lo[k]);
            hi[k] = (above & v) | (~above & hi[k]);
        }
    }
    for (int k = 0; k < 3; ++k) {
        for (int l = 0; l < 16; ++l) {
            const int c = (16 * k + l) % 3;
            minimum[c] = std::min(minimum[c], lo[k][l]);
            maximum[c] = std::max(maximum[c], hi[k][l]);
        }
    }
    for (; i < bytes; ++i) {
        const int c = static_cast<int>(i % 3);
        minimum[c] = std::min(minimum[c], pixels[i]);
        maximum[c] = std::max(maximum[c], pixels[i]);
    }
}

Rgb YCbCrToRgb(unsigned char cb, unsigned char cr, unsigned char y) {
    const double Y = y;
    const double b = static_cast<double>(cb) - 128.0;
    const double r = static_cast<double>(cr) - 128.0;
    const int R = static_cast<int>(Y + 1.4016873062438 * r + 0.5);
    const int G = static_cast<int>(Y - 0.34395672428137 * b - 0.71392360879057 * r + 0.5);
    const int B = static_cast<int>(Y + 1.7715513954998 * b + 0.5);
    return {ClampByte(R), ClampByte(G), ClampByte(B)};
}

} // namespace JPEG
