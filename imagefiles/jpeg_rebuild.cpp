// The rebuild walks its lines one row of MCUs at a time, as libjpeg's main buffer does:
// each component's block rows are transformed into a small ring of sample rows (the MCU
// row's own and one block row above and below for the vertical interpolation), then every
// line is upsampled component by component and converted to RGB.
#include "imagefiles/jpeg_rebuild.h"

#include <algorithm>
#include <cstddef>

#include "imagefiles/rebuild_colour.h"
#include "imagefiles/rebuild_idct.h"
#include "imagefiles/rebuild_upsample.h"

namespace rastra {

namespace {

using namespace rebuild;

// How one component becomes a full-size row, as jdsample.c chooses it.
enum class Method { FullSize, Across, BothWays, Down, Repeat };

struct Plan {
    Method method = Method::FullSize;
    int acrossTimes = 1; // picture pixels per sample across and down
    int downTimes = 1;
    bool context = false; // reads the sample rows above and below
};

int DivideUp(long long a, long long b) {
    return static_cast<int>((a + b - 1) / b);
}

bool Largest(const RebuildSource& source, int& across, int& down) {
    across = down = 0;
    for (int c = 0; c < source.components; ++c) {
        across = std::max(across, source.component[c].across);
        down = std::max(down, source.component[c].down);
    }
    return across > 0 && down > 0;
}

Plan PlanOf(const RebuildComponent& component, int largestAcross, int largestDown) {
    Plan plan;
    plan.acrossTimes = largestAcross / component.across;
    plan.downTimes = largestDown / component.down;
    const bool wide = component.sampledWidth > 2;
    if (plan.acrossTimes == 1 && plan.downTimes == 1)
        plan.method = Method::FullSize;
    else if (plan.acrossTimes == 2 && plan.downTimes == 1)
        plan.method = wide ? Method::Across : Method::Repeat;
    else if (plan.acrossTimes == 1 && plan.downTimes == 2)
        plan.method = Method::Down;
    else if (plan.acrossTimes == 2 && plan.downTimes == 2)
        plan.method = wide ? Method::BothWays : Method::Repeat;
    else
        plan.method = Method::Repeat;
    plan.context = plan.method == Method::Down || plan.method == Method::BothWays;
    return plan;
}

// One component's ring of transformed block rows and its upsampled line.
struct ComponentRows {
    const RebuildComponent* component = nullptr;
    Plan plan;
    std::int16_t quantisation[64] = {}; // as libjpeg's 16-bit multiplier table holds them
    std::ptrdiff_t stride = 0;
    int ringRows = 0; // block rows the ring holds
    std::vector<unsigned char> ring;
    std::vector<int> held; // block row in each slot, -1 for none
    std::vector<std::int16_t> sums;
    std::vector<unsigned char> line;

    const unsigned char* SampleRow(int s) const {
        s = std::clamp(s, 0, component->sampledHeight - 1);
        const int slot = (s / 8) % ringRows;
        return ring.data() + (static_cast<std::ptrdiff_t>(slot) * 8 + s % 8) * stride;
    }

    bool Transform(int blockRow) {
        const int slot = blockRow % ringRows;
        if (held[static_cast<std::size_t>(slot)] == blockRow)
            return true;
        held[static_cast<std::size_t>(slot)] = -1;
        if (!IdctRow(component->rows[blockRow], component->widthInBlocks, quantisation,
                     ring.data() + static_cast<std::ptrdiff_t>(slot) * 8 * stride, stride))
            return false;
        held[static_cast<std::size_t>(slot)] = blockRow;
        return true;
    }

    // The sample rows lines first .. last need, transformed.
    bool Prepare(int first, int last) {
        int from = first / plan.downTimes;
        int to = last / plan.downTimes;
        if (plan.context) {
            --from;
            ++to;
        }
        from = std::clamp(from, 0, component->sampledHeight - 1);
        to = std::clamp(to, 0, component->sampledHeight - 1);
        for (int b = from / 8; b <= to / 8; ++b)
            if (!Transform(b))
                return false;
        return true;
    }

    // Picture line y of this component, at least `width` samples.
    const unsigned char* Line(int y, int width) {
        const int samples = component->sampledWidth;
        switch (plan.method) {
        case Method::FullSize:
            return SampleRow(y);
        case Method::Across:
            FancyAcross(SampleRow(y), samples, sums.data(), line.data());
            return line.data();
        case Method::BothWays:
        case Method::Down: {
            const int s = y / 2;
            const bool upper = y % 2 == 0;
            const unsigned char* nearer = SampleRow(s);
            const unsigned char* further = SampleRow(upper ? s - 1 : s + 1);
            if (plan.method == Method::BothWays)
                FancyBothWays(nearer, further, samples, sums.data(), line.data());
            else
                FancyDown(nearer, further, samples, upper ? 1 : 2, line.data());
            return line.data();
        }
        case Method::Repeat:
            Repeat(SampleRow(y / plan.downTimes), plan.acrossTimes, width, line.data());
            return line.data();
        }
        return nullptr;
    }
};

} // namespace

bool RebuildFollows(const RebuildSource& source) {
    if (source.width < 1 || source.height < 1 || (source.components != 1 && source.components != 3))
        return false;
    for (int c = 0; c < source.components; ++c) {
        const RebuildComponent& component = source.component[c];
        if (component.across < 1 || component.across > 4 || component.down < 1 ||
            component.down > 4)
            return false;
    }
    int across = 0, down = 0;
    Largest(source, across, down);
    for (int c = 0; c < source.components; ++c) {
        const RebuildComponent& component = source.component[c];
        if (across % component.across != 0 || down % component.down != 0)
            return false;
        const int width = DivideUp(static_cast<long long>(source.width) * component.across, across);
        const int height = DivideUp(static_cast<long long>(source.height) * component.down, down);
        if (component.sampledWidth != width || component.sampledHeight != height ||
            component.widthInBlocks < DivideUp(width, 8) ||
            component.heightInBlocks < DivideUp(height, 8))
            return false;
    }
    return true;
}

int RebuildLinesReady(const RebuildSource& source, int mcuRows) {
    int across = 0, down = 0;
    if (!RebuildFollows(source) || !Largest(source, across, down))
        return 0;
    const long long mcuLines = 8LL * down;
    if (mcuRows >= DivideUp(source.height, mcuLines))
        return source.height;
    bool context = false;
    for (int c = 0; c < source.components; ++c)
        context = context || PlanOf(source.component[c], across, down).context;
    const long long lines = mcuRows * mcuLines - (context ? 2 : 0);
    return static_cast<int>(std::clamp<long long>(lines, 0, source.height));
}

bool RebuildLines(const RebuildSource& source, int top, int end, unsigned char* const* lines) {
    if (!RebuildFollows(source) || top < 0 || end > source.height || top > end)
        return false;
    if (top == end)
        return true;
    int across = 0, down = 0;
    Largest(source, across, down);
    ComponentRows rows[3];
    for (int c = 0; c < source.components; ++c) {
        ComponentRows& r = rows[c];
        r.component = &source.component[c];
        if (r.component->rows == nullptr)
            return false;
        r.plan = PlanOf(*r.component, across, down);
        for (int k = 0; k < 64; ++k)
            r.quantisation[k] = static_cast<std::int16_t>(r.component->quantisation[k]);
        // Rows padded so that the vector kernels may read a little past the samples.
        r.stride = (r.component->widthInBlocks * 8 + 31) / 32 * 32 + 32;
        r.ringRows = r.component->down + 2;
        r.ring.resize(static_cast<std::size_t>(r.ringRows * 8 * r.stride));
        r.held.assign(static_cast<std::size_t>(r.ringRows), -1);
        r.sums.resize(static_cast<std::size_t>(r.component->sampledWidth) + 2);
        r.line.resize(
            static_cast<std::size_t>(std::max(source.width, 2 * r.component->sampledWidth)) + 32);
    }
    const int mcuLines = 8 * down;
    for (int first = top; first < end;) {
        const int last = std::min(end, (first / mcuLines + 1) * mcuLines) - 1;
        for (int c = 0; c < source.components; ++c)
            if (!rows[c].Prepare(first, last))
                return false;
        for (int y = first; y <= last; ++y) {
            unsigned char* out = lines[y - top];
            if (source.components == 1) {
                GreyToRgb(rows[0].Line(y, source.width), source.width, out);
            } else {
                const unsigned char* luma = rows[0].Line(y, source.width);
                const unsigned char* blue = rows[1].Line(y, source.width);
                const unsigned char* red = rows[2].Line(y, source.width);
                YccToRgb(luma, blue, red, source.width, out);
            }
        }
        first = last + 1;
    }
    return true;
}

} // namespace rastra
