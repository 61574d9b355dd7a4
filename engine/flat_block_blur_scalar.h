// The helpers of the smoothing's kernel (flat_block_blur_rows.h) for the build's target: in
// SSE2's 128-bit lanes, a pixel at a time, where flat_block_blur_lanes.h's byte shuffles and
// eight-lane products would go through memory. The same integer steps and the same float
// quotients, so the same bytes.

// The lanes of count pixels (readable bytes from the first on): into the ring's line and
// added to the column sums, the same pixels of the next line fetched meanwhile.
inline void EnterPixels(const unsigned char* pixels, const unsigned char* next, int count,
                        int readable, std::uint16_t* ring, std::uint16_t* sums) {
    int u = 0;
#if defined(__SSE2__)
    // Four pixels from two overlapping words, each pixel's three bytes and a 1 in a 32-bit
    // lane (the machine is little-endian), then the bytes widened to 16 bits. With the
    // target's own instructions: GCC turns the same steps in vector types into bytes moved
    // one by one.
    const __m128i zero = _mm_setzero_si128();
    for (; u + 4 <= count && 3 * u + 14 <= readable; u += 4) {
        if (next != nullptr)
            __builtin_prefetch(next + 3 * u);
        std::uint64_t words[2];
        std::memcpy(&words[0], pixels + 3 * u, 8);
        std::memcpy(&words[1], pixels + 3 * u + 6, 8);
        for (std::uint64_t& w : words)
            w = (w & 0xFFFFFFull) | ((w << 8) & 0xFFFFFF00000000ull) | 0x0100000001000000ull;
        const __m128i bytes =
            _mm_set_epi64x(static_cast<long long>(words[1]), static_cast<long long>(words[0]));
        const __m128i lanes[2] = {_mm_unpacklo_epi8(bytes, zero), _mm_unpackhi_epi8(bytes, zero)};
        for (int half = 0; half < 2; ++half) {
            __m128i* sum = reinterpret_cast<__m128i*>(sums + 4 * u + 8 * half);
            _mm_storeu_si128(sum, _mm_add_epi16(_mm_loadu_si128(sum), lanes[half]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(ring + 4 * u + 8 * half), lanes[half]);
        }
    }
#else
    (void)readable;
    (void)next;
#endif
    for (; u < count; ++u) {
        for (int i = 0; i < 3; ++i) {
            const std::uint16_t lane = pixels[3 * u + i];
            ring[4 * u + i] = lane;
            sums[4 * u + i] = static_cast<std::uint16_t>(sums[4 * u + i] + lane);
        }
        ring[4 * u + 3] = 1;
        sums[4 * u + 3] = static_cast<std::uint16_t>(sums[4 * u + 3] + 1);
    }
}

// The bytes of four neighbouring pixels of a row, whose window sums are a .. d, from their
// own lanes: into out, a pixel at a time in 4 lanes.
inline void WriteFour(const I32x4& a, const I32x4& b, const I32x4& c, const I32x4& d,
                      const std::uint16_t* own, const flatblur::Divisor& divisor,
                      unsigned char* out) {
    const I32x4* const sums[4] = {&a, &b, &c, &d};
    for (int p = 0; p < 4; ++p) {
        const I32x4& sum = *sums[p];
        U16x8 ownLanes; // and the next pixel's
        std::memcpy(&ownLanes, own + 4 * p, sizeof ownLanes);
        const I32x4 n = __builtin_shufflevector(sum, sum, 3, 3, 3, 3);
        const I32x4 numerator = Widen(ownLanes) * (divisor.window - n) + sum + divisor.window / 2;
        const I32x4 q = __builtin_convertvector(
            __builtin_convertvector(numerator, F32x4) * divisor.inverse, I32x4);
        for (int i = 0; i < 3; ++i)
            out[3 * p + i] = static_cast<unsigned char>(q[i]);
    }
}
