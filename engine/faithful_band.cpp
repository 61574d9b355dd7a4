// The band's kernels: where the compiler can target AVX2 and the processor has it, those of
// faithful_band_kernels.h (with faithful_guided_kernels.h) in eight-float lanes; elsewhere
// those of faithful_band_scalar.h, a float at a time, since eight-float lanes without AVX go
// through memory. Both give the same bits: each lane computes what the plain loops compute,
// in their order and without fused multiply-adds.
#include "engine/faithful_band.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/block_dct.h"
#include "engine/lanes.h"
#include "imaging/image.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define QUELLMARK_FAITHFUL_AVX2 1
#endif

namespace JPEG::faithful {
namespace {

// Float planes over a band and its margin: MCU (mcuCol, mcuRow) of the file starts at
// sample ((mcuCol - firstMcuCol) x MCU width, (mcuRow - firstMcuRow) x MCU height). The
// luma plane covers the band; the chroma planes the band too, or (chromaRows less than
// height) only the rows chromaTop .. chromaTop + chromaRows - 1, the MCU row at work.
struct BandPlanes {
    int width = 0, height = 0;
    int firstMcuCol = 0, firstMcuRow = 0;
    int chromaTop = 0, chromaRows = 0;
    float* values = nullptr; // Y, then Cb, then Cr
    // Row j of plane p (counted from the planes' top).
    float* Row(int p, int j) {
        const std::size_t w = static_cast<std::size_t>(width);
        if (p == 0)
            return values + static_cast<std::size_t>(j) * w;
        return values + w * height + static_cast<std::size_t>(p - 1) * w * chromaRows +
               static_cast<std::size_t>(j - chromaTop) * w;
    }
};

// A component's grouping, XGroup x YGroup pixels a sample, as types, so that the kernels
// are made for each one the step meets. WithGroupsOf calls f(Groups<X, Y>{}) for c's
// grouping: among the five the guided filter is made for (Guided) or the nine a file may
// hold (All); false, calling nothing, for any other.
template <int X, int Y> struct Groups { static constexpr int first = X, second = Y; };
enum class Groupings { Guided, All };
template <Groupings Which, typename F> bool WithGroupsOf(const ComponentCoefficients& c, F&& f) {
    switch (c.XGroup * 8 + c.YGroup) {
    case 9:
        return f(Groups<1, 1>{}), true;
    case 17:
        return f(Groups<2, 1>{}), true;
    case 18:
        return f(Groups<2, 2>{}), true;
    case 10:
        return f(Groups<1, 2>{}), true;
    case 33:
        return f(Groups<4, 1>{}), true;
    }
    if constexpr (Which == Groupings::All) {
        switch (c.XGroup * 8 + c.YGroup) {
        case 34:
            return f(Groups<4, 2>{}), true;
        case 12:
            return f(Groups<1, 4>{}), true;
        case 20:
            return f(Groups<2, 4>{}), true;
        case 36:
            return f(Groups<4, 4>{}), true;
        }
    }
    return false;
}

// Whether the chroma planes the guided filter's groups would replace whole are kept for one
// MCU row only: with guided chroma, when it replaces both (its fits take their samples
// while the rows are read); without, always (each MCU row is done before the next is read).
bool ChromaByMcuRow(const FileCoefficients& file, bool guided) {
    if (!guided)
        return true;
    for (int i = 1; i < 3; ++i)
        if (!WithGroupsOf<Groupings::Guided>(file.Component(i), [](auto) {}))
            return false;
    return true;
}

using F8 = float __attribute__((vector_size(32)));
using I8 = std::int32_t __attribute__((vector_size(32)));
using I32x4 = std::int32_t __attribute__((vector_size(16)));
using I16x8 = std::int16_t __attribute__((vector_size(16)));
using U8x16 = std::uint8_t __attribute__((vector_size(16)));

// Lanes of a and b (b's numbered from the lanes' count on), and lanes of a alone; GCC and
// Clang spell them apart.
#if defined(__clang__)
#define FS_SHUFFLE8(a, b, ...) __builtin_shufflevector(a, b, __VA_ARGS__)
#define FS_PERMUTE16(a, ...) __builtin_shufflevector(a, a, __VA_ARGS__)
#else
#define FS_SHUFFLE8(a, b, ...) __builtin_shuffle(a, b, I8{__VA_ARGS__})
#define FS_PERMUTE16(a, ...) __builtin_shuffle(a, U8x16{__VA_ARGS__})
#endif

namespace portable {
#include "engine/faithful_band_scalar.h"
} // namespace portable

#ifdef QUELLMARK_FAITHFUL_AVX2
QUELLMARK_AVX2_FUNCTIONS_BEGIN
namespace avx2 {
#include "engine/faithful_band_kernels.h"
} // namespace avx2
QUELLMARK_AVX2_FUNCTIONS_END
#endif

#undef FS_SHUFFLE8
#undef FS_PERMUTE16

#ifdef QUELLMARK_FAITHFUL_AVX2
bool HasAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

} // namespace

std::size_t BandScratchBytes(const FileCoefficients& file, const Job& job, int mcuRows) {
    const bool guided = file.Components() == 3 && job.guidedRadius > 0;
    const int width =
        (job.mcuCol1 - job.mcuCol0 + 2 * (guided ? job.marginColumns : 0)) * file.McuWidth();
    const int height = (mcuRows + 2 * (guided ? job.marginRows : 0)) * file.McuHeight();
#ifdef QUELLMARK_FAITHFUL_AVX2
    if (!job.portable && HasAvx2())
        return avx2::BandBytes(file, job, width, height);
#endif
    return portable::BandBytes(file, job, width, height);
}

void ProjectBand(const Job& job, int row0, int row1, BandScratch& scratch, bool handOn) {
#ifdef QUELLMARK_FAITHFUL_AVX2
    if (!job.portable && HasAvx2())
        return avx2::ProjectBand(job, row0, row1, scratch, handOn);
#endif
    portable::ProjectBand(job, row0, row1, scratch, handOn);
}

} // namespace JPEG::faithful
