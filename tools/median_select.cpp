// The (k + 1)-th smallest value v of a multiset is the largest v for which fewer than k + 1
// members lie below v, so it can be found a bit at a time from the top: keep the bits found
// so far, try the next one set, count the members below that trial value and keep the bit
// when the count is at most k. Eight rounds of compare-and-count over the members give
// exactly the value the histogram scan gives, ties included, with no branch that depends
// on the data; a vector register holds 32 independent channels. The members are loaded
// once with their top bit flipped, so that the signed byte comparison of the vector unit
// orders them as unsigned bytes.

#include "tools/median_select.h"

#include <cstring>

namespace tools {
namespace {

typedef signed char Bytes __attribute__((vector_size(kSelectBytes)));
typedef unsigned char UnsignedBytes __attribute__((vector_size(kSelectBytes)));

// Kept out of line and cloned for the vector extensions the processor may have: the
// default clone uses the baseline 16-byte instructions twice. A ThreadSanitizer build keeps
// the baseline alone: the clones' resolver runs while the program is still being loaded,
// before the sanitizer's runtime is up, and its instrumented entry crashes there.
#if defined(__SANITIZE_THREAD__)
#define QUELLMARK_SELECT_CLONES
#else
#define QUELLMARK_SELECT_CLONES __attribute__((target_clones("avx2", "default")))
#endif

QUELLMARK_SELECT_CLONES void SelectChunk(const unsigned char* centre, const std::ptrdiff_t* offsets,
                                         int count, int k, unsigned char* out) {
    Bytes values[kMaxSelectMembers];
    const Bytes flip = Bytes{} + static_cast<signed char>(-128);
    for (int i = 0; i < count; ++i) {
        Bytes v;
        std::memcpy(&v, centre + offsets[i], sizeof v);
        values[i] = v ^ flip;
    }
    const Bytes rank = Bytes{} + static_cast<signed char>(k);
    Bytes found = Bytes{}; // the bits found so far, unsigned, as raw bytes
    UnsignedBytes bit = UnsignedBytes{} + static_cast<unsigned char>(0x80);
    for (int round = 0; round < 8; ++round, bit >>= 1) {
        const Bytes trial = found | (Bytes)bit; // a vector cast keeps the bits
        const Bytes trialFlipped = trial ^ flip;
        // Four partial counts keep the additions from waiting on each other.
        Bytes below0 = Bytes{}, below1 = Bytes{}, below2 = Bytes{}, below3 = Bytes{};
        int i = 0;
        for (; i + 4 <= count; i += 4) {
            below0 -= values[i] < trialFlipped; // a true comparison is -1
            below1 -= values[i + 1] < trialFlipped;
            below2 -= values[i + 2] < trialFlipped;
            below3 -= values[i + 3] < trialFlipped;
        }
        for (; i < count; ++i)
            below0 -= values[i] < trialFlipped;
        const Bytes below = (below0 + below1) + (below2 + below3);
        found = below <= rank ? trial : found;
    }
    std::memcpy(out, &found, sizeof found);
}

} // namespace

void SelectRank(const unsigned char* centre, const std::ptrdiff_t* offsets, int count, int k,
                unsigned char* out, std::ptrdiff_t bytes) {
    std::ptrdiff_t at = 0;
    for (; at + kSelectBytes <= bytes; at += kSelectBytes)
        SelectChunk(centre + at, offsets, count, k, out + at);
    // The tail again as one whole chunk ending at the last byte: the bytes it shares with
    // the chunk before get the same values once more.
    if (at < bytes)
        SelectChunk(centre + bytes - kSelectBytes, offsets, count, k, out + bytes - kSelectBytes);
}

} // namespace tools
