// Sliding-histogram median. Each destination row keeps one 256-bin histogram per channel
// of its current window; moving one pixel to the right takes the leftmost column of every
// span out and puts the next column in, so a pixel costs two updates per window row
// instead of a rebuild of the whole window. The median is not searched for from 0 again:
// each channel keeps its last median m and the count of window values below m, and walks
// m up or down to the new rank, which for neighbouring pixels of a photo is a few steps.
// Near the border the spans are clipped to the picture, which leaves exactly the clipped
// window; the rank follows the member count there, so even counts take the upper middle.
// Every row starts afresh, so rows are independent of each other and can run on threads.

#include "tools/median_rows.h"

#include "tools/median_select.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tools {
namespace {

constexpr int kChannels = 3;
constexpr int kSelectLimit = kMaxSelectMembers;

struct Channel {
    std::uint32_t hist[256];
    int median; // the current median value m
    int below;  // window values below m
};

// Walks m to the value whose cumulative range holds the 0-based rank k.
inline void Settle(Channel& ch, int k) {
    int m = ch.median, below = ch.below;
    while (below > k) {
        --m;
        below -= static_cast<int>(ch.hist[m]);
    }
    while (below + static_cast<int>(ch.hist[m]) <= k) {
        below += static_cast<int>(ch.hist[m]);
        ++m;
    }
    ch.median = m;
    ch.below = below;
}

inline void Add(Channel* ch, const unsigned char* p) {
    for (int c = 0; c < kChannels; ++c) {
        const int v = p[c];
        ++ch[c].hist[v];
        ch[c].below += v < ch[c].median;
    }
}

inline void Remove(Channel* ch, const unsigned char* p) {
    for (int c = 0; c < kChannels; ++c) {
        const int v = p[c];
        --ch[c].hist[v];
        ch[c].below -= v < ch[c].median;
    }
}

// One row's window spans: the source row each reads and its columns.
struct RowSpan {
    const unsigned char* row;
    int a, b;
};

void MedianRow(const std::vector<RowSpan>& spans, int minA, int maxB, int width,
               unsigned char* out) {
    Channel ch[kChannels];
    for (Channel& c : ch) {
        std::memset(c.hist, 0, sizeof c.hist);
        c.median = 0;
        c.below = 0;
    }
    int n = 0;
    for (const RowSpan& s : spans)
        for (int col = std::max(s.a, 0); col <= std::min(s.b, width - 1); ++col) {
            Add(ch, s.row + std::ptrdiff_t(col) * 3);
            ++n;
        }
    const auto emit = [&](int x) {
        const int k = n / 2;
        for (int c = 0; c < kChannels; ++c) {
            Settle(ch[c], k);
            out[std::ptrdiff_t(x) * 3 + c] = static_cast<unsigned char>(ch[c].median);
        }
    };
    emit(0);

    // Step x -> x + 1 with every column checked against the picture.
    const auto checkedStep = [&](int x) {
        for (const RowSpan& s : spans) {
            const int leaving = x + s.a, entering = x + 1 + s.b;
            if (leaving >= 0 && leaving < width) {
                Remove(ch, s.row + std::ptrdiff_t(leaving) * 3);
                --n;
            }
            if (entering >= 0 && entering < width) {
                Add(ch, s.row + std::ptrdiff_t(entering) * 3);
                ++n;
            }
        }
        emit(x + 1);
    };
    // Steps where every leaving and entering column lies inside the picture.
    const int fastFrom = std::max(-minA, 0), fastTo = width - 2 - maxB;
    int x = 0;
    for (; x < std::min(fastFrom, width - 1); ++x)
        checkedStep(x);
    if (x <= fastTo) {
        for (; x <= fastTo; ++x) {
            for (const RowSpan& s : spans) {
                Remove(ch, s.row + std::ptrdiff_t(x + s.a) * 3);
                Add(ch, s.row + std::ptrdiff_t(x + 1 + s.b) * 3);
            }
            emit(x + 1);
        }
    }
    for (; x < width - 1; ++x)
        checkedStep(x);
}

// One pixel from a window rebuilt from scratch: for the few border pixels of a row whose
// inside is filtered by selection.
void ClippedPixel(const std::vector<RowSpan>& spans, int x, int width, unsigned char* out) {
    Channel ch[kChannels];
    for (Channel& c : ch) {
        std::memset(c.hist, 0, sizeof c.hist);
        c.median = 0;
        c.below = 0;
    }
    int n = 0;
    for (const RowSpan& s : spans)
        for (int col = std::max(x + s.a, 0); col <= std::min(x + s.b, width - 1); ++col) {
            Add(ch, s.row + std::ptrdiff_t(col) * 3);
            ++n;
        }
    for (int c = 0; c < kChannels; ++c) {
        Settle(ch[c], n / 2);
        out[std::ptrdiff_t(x) * 3 + c] = static_cast<unsigned char>(ch[c].median);
    }
}

} // namespace

MedianWindow WindowFromMask(const unsigned char* mask, int rx, int ry) {
    MedianWindow w;
    const std::ptrdiff_t side = 2 * std::ptrdiff_t(rx) + 1;
    for (int dy = -ry; dy <= ry; ++dy) {
        const unsigned char* row = mask + (dy + ry) * side;
        for (int dx = -rx; dx <= rx; ++dx) {
            if (!row[dx + rx])
                continue;
            const int a = dx;
            while (dx < rx && row[dx + 1 + rx])
                ++dx;
            w.spans.push_back({dy, a, dx});
            w.minA = std::min(w.minA, a);
            w.maxB = std::max(w.maxB, dx);
        }
    }
    return w;
}

void MedianRows(const MedianWindow& window, int width, int height, std::ptrdiff_t stride,
                const unsigned char* src, unsigned char* dst, int y0, int y1) {
    const int minDy = window.spans.empty() ? 0 : window.spans.front().dy;
    const int maxDy = window.spans.empty() ? 0 : window.spans.back().dy;
    // Pixels whose whole window lies inside the picture, in rows and in columns.
    const int insideFrom = -window.minA, insideTo = width - 1 - window.maxB;
    const std::ptrdiff_t insideBytes = 3 * std::ptrdiff_t(insideTo - insideFrom + 1);
    std::vector<std::ptrdiff_t> offsets;
    for (const MedianSpan& s : window.spans)
        for (int dx = s.a; dx <= s.b; ++dx)
            offsets.push_back(s.dy * stride + std::ptrdiff_t(dx) * 3);
    const int count = static_cast<int>(offsets.size());
    // Selection costs eight passes over the members; the sliding histogram two updates
    // per window row. Selection wins for the small windows.
    const bool select = count <= kSelectLimit && insideBytes >= kSelectBytes;

    std::vector<RowSpan> spans;
    spans.reserve(window.spans.size());
    for (int y = y0; y < y1; ++y) {
        spans.clear();
        for (const MedianSpan& s : window.spans)
            if (y + s.dy >= 0 && y + s.dy < height)
                spans.push_back({src + std::ptrdiff_t(y + s.dy) * stride, s.a, s.b});
        unsigned char* out = dst + std::ptrdiff_t(y) * stride;
        if (select && y + minDy >= 0 && y + maxDy < height) {
            const std::ptrdiff_t first = 3 * std::ptrdiff_t(insideFrom);
            SelectRank(src + std::ptrdiff_t(y) * stride + first, offsets.data(), count, count / 2,
                       out + first, insideBytes);
            for (int x = 0; x < insideFrom; ++x)
                ClippedPixel(spans, x, width, out);
            for (int x = insideTo + 1; x < width; ++x)
                ClippedPixel(spans, x, width, out);
        } else {
            MedianRow(spans, window.minA, window.maxB, width, out);
        }
    }
}

} // namespace tools
