// The helpers of the smoothing's kernel (flat_block_blur_rows.h) in wide lanes: compiled
// for AVX2, where sixteen-byte shuffles and eight-lane products are single instructions.

// The lanes of count pixels (readable bytes from the first on): into the ring's line and
// added to the column sums. The same pixels of the line to enter next (next, when there is
// one) are fetched meanwhile: the picture is far larger than the caches, and the lines' runs
// too short for the processor to see them coming.
inline void EnterPixels(const unsigned char* pixels, const unsigned char* next, int count,
                        int readable, std::uint16_t* ring, std::uint16_t* sums) {
    int u = 0;
    const U8x16 ones = U8x16{} + 1;
    // Four pixels from sixteen bytes, where the line holds them.
    for (; u + 4 <= count && 3 * u + 16 <= readable; u += 4) {
        if (next != nullptr)
            __builtin_prefetch(next + 3 * u);
        U8x16 bytes;
        std::memcpy(&bytes, pixels + 3 * u, sizeof bytes);
        const U16x16 lanes =
            __builtin_convertvector(__builtin_shufflevector(bytes, ones, 0, 1, 2, 16, 3, 4, 5, 16,
                                                            6, 7, 8, 16, 9, 10, 11, 16),
                                    U16x16);
        U16x16 sum;
        std::memcpy(&sum, sums + 4 * u, sizeof sum);
        sum += lanes;
        std::memcpy(sums + 4 * u, &sum, sizeof sum);
        std::memcpy(ring + 4 * u, &lanes, sizeof lanes);
    }
    for (; u < count; ++u)
        for (int i = 0; i < 4; ++i) {
            const std::uint16_t lane = i < 3 ? pixels[3 * u + i] : 1;
            ring[4 * u + i] = lane;
            sums[4 * u + i] = static_cast<std::uint16_t>(sums[4 * u + i] + lane);
        }
}

// Eight 16-bit lanes widened to 32 bits, as Widen does four.
inline void WidenEight(const U16x8& lanes, I32x8& wide) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    wide = reinterpret_cast<I32x8>(
        __builtin_shufflevector(lanes, U16x8{}, 0, 8, 1, 8, 2, 8, 3, 8, 4, 8, 5, 8, 6, 8, 7, 8));
#else
    wide = __builtin_convertvector(lanes, I32x8);
#endif
}

// The bytes of four neighbouring pixels of a row, whose window sums are a .. d, from their
// own lanes: into out, and four bytes beyond.
inline void WriteFour(const I32x4& a, const I32x4& b, const I32x4& c, const I32x4& d,
                      const std::uint16_t* own, const flatblur::Divisor& divisor,
                      unsigned char* out) {
    // Pixels 0 and 2 in the low halves, 1 and 3 in the high ones.
    const I32x8 window[2] = {__builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7),
                             __builtin_shufflevector(c, d, 0, 1, 2, 3, 4, 5, 6, 7)};
    I32x8 q[2];
    for (int half = 0; half < 2; ++half) {
        U16x8 ownLanes;
        std::memcpy(&ownLanes, own + 8 * half, sizeof ownLanes);
        I32x8 ownWide;
        WidenEight(ownLanes, ownWide);
        const I32x8 n = __builtin_shufflevector(window[half], window[half], 3, 3, 3, 3, 7, 7, 7, 7);
        flatblur::Quotient(ownWide * (divisor.window - n) + window[half] + divisor.window / 2,
                           divisor, q[half]);
    }
    // The quotients (bytes) of pixels 0 and 1 in the lowest byte of their lanes, of 2 and 3 in
    // the next; each half's put in place within it, the two halves laid over each other.
    const U8x32 bytes = reinterpret_cast<U8x32>(q[0] | (q[1] << 8));
    const U8x32 placed = __builtin_shufflevector(bytes, U8x32{}, 0, 4, 8, 32, 32, 32, 1, 5, 9, 32,
                                                 32, 32, 32, 32, 32, 32, 32, 32, 32, 16, 20, 24, 32,
                                                 32, 32, 17, 21, 25, 32, 32, 32, 32);
    const U8x16 four = __builtin_shufflevector(placed, placed, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                               12, 13, 14, 15) |
                       __builtin_shufflevector(placed, placed, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                                               25, 26, 27, 28, 29, 30, 31);
    std::memcpy(out, &four, sizeof four);
}
