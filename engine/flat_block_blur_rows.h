// The smoothing's kernel for radii up to kLaneRadius, included by flat_block_blur.cpp once
// for AVX2, after the helpers of flat_block_blur_lanes.h, and once for the build's target,
// after those of flat_block_blur_scalar.h; the same integer steps either way, so the same
// bytes. It expects the Blur and Span types and the vector types of that file.
//
// A pixel's four 16-bit lanes hold its three channels and a 1; the column sums, over the
// window's rows, of the flat pixels' lanes hold the channels' sums and the count, at most
// (2 x 80 + 1) x 255. A row's pixels enter the sums once, through the ring, where they are
// kept as lanes until they leave; along a row the sums of the column sums over the window's
// columns are moved a column at a time in 32-bit lanes, four columns a group.

inline void LeavePixels(const std::uint16_t* ring, int count, std::uint16_t* sums) {
    for (int i = 0; i < 4 * count; ++i)
        sums[i] = static_cast<std::uint16_t>(sums[i] - ring[i]);
}

// A column sum's four lanes (eight read).
inline I32x4 ColumnLanes(const std::uint16_t* sums) {
    U16x8 lanes;
    std::memcpy(&lanes, sums, sizeof lanes);
    return Widen(lanes);
}

// The flat pixels begin .. end - 1 of a line, whose window sums sum holds for begin, from
// their own lanes (own, from begin on, four pixels to spare); those near the end through
// out. Leaves sum at end - 1's.
inline void WriteRun(const std::uint16_t* columns, const std::uint16_t* own, int begin, int end,
                     int r, const flatblur::Divisor& divisor, I32x4& sum, unsigned char* out,
                     unsigned char* line) {
    // The column sums entering and leaving the window of the group's second pixel.
    const std::uint16_t* ahead = columns + 4 * (begin + 1 + r);
    const std::uint16_t* behind = columns + 4 * (begin - r);
    for (int x = begin;; x += 4, ahead += 16, behind += 16, own += 16) {
        // The steps summed apart from the carried sum, so that only one addition a group
        // waits for the one before.
        const I32x4 one = ColumnLanes(ahead) - ColumnLanes(behind),
                    two = one + ColumnLanes(ahead + 4) - ColumnLanes(behind + 4),
                    three = two + ColumnLanes(ahead + 8) - ColumnLanes(behind + 8);
        const I32x4 first = sum, second = sum + one, third = sum + two, fourth = sum + three;
        // Sixteen bytes straight into the line where they stay within the run; the four
        // beyond the group are the next group's.
        if (x + 6 <= end) {
            WriteFour(first, second, third, fourth, own, divisor, line + 3 * x);
        } else {
            WriteFour(first, second, third, fourth, own, divisor, out);
            std::memcpy(line + 3 * x, out, 3 * static_cast<std::size_t>(std::min(4, end - x)));
            if (x + 4 >= end) {
                sum = end - x == 1 ? first : end - x == 2 ? second : end - x == 3 ? third : fourth;
                return;
            }
        }
        sum = fourth + ColumnLanes(ahead + 12) - ColumnLanes(behind + 12);
    }
}

// Blurs rows y0 .. y1 of columns blur.x0 .. blur.x1 with blur.r <= kLaneRadius.
void BlurRows(const Blur& blur, int y0, int y1) {
    const int r = blur.r, cx0 = blur.cx0, cw = blur.cx1 - blur.cx0 + 1;
    // The rows written: those of block rows with flat pixels among the columns written.
    while (y0 <= y1 && blur.Written(y0).empty())
        ++y0;
    while (y1 >= y0 && blur.Written(y1).empty())
        --y1;
    if (y0 > y1)
        return;
    const int ry0 = std::max(0, y0 - r), ry1 = std::min(blur.h - 1, y1 + r);
    const int ringRows = std::min(2 * r + 2, ry1 - ry0 + 1);
    // Pixel u's lanes at 4 (u - cx0) in a ring line (four pixels to spare) and at 4 (u - cx0 +
    // r + 1) in the column sums: those beyond the columns read stay 0.
    const std::size_t ringStride = 4 * static_cast<std::size_t>(cw + 4);
    std::vector<std::uint16_t> ring(ringStride * static_cast<std::size_t>(ringRows));
    std::vector<std::uint16_t> sums(4 * static_cast<std::size_t>(cw + 2 * r + 6));
    unsigned char out[16];
    // Pixel cx0 + u's column sums at columns + 4 u.
    const std::uint16_t* const columns = sums.data() + 4 * (r + 1);
    auto column = [&](int u) {
        return sums.data() + 4 * static_cast<std::size_t>(u - cx0 + r + 1);
    };
    auto lanes = [&](int y, int u) {
        return ring.data() + ringStride * static_cast<std::size_t>((y - ry0) % ringRows) +
               4 * static_cast<std::size_t>(u - cx0);
    };
    auto enter = [&](int y) {
        for (const Span& s : blur.Read(y))
            EnterPixels(blur.lines[y] + 3 * s.begin,
                        y < blur.h - 1 ? blur.lines[y + 1] + 3 * s.begin : nullptr, s.end - s.begin,
                        3 * (blur.w - s.begin), lanes(y, s.begin), column(s.begin));
    };
    auto leave = [&](int y) {
        for (const Span& s : blur.Read(y))
            LeavePixels(lanes(y, s.begin), s.end - s.begin, column(s.begin));
    };
    const flatblur::Divisor divisor((2 * r + 1) * (2 * r + 1));
    for (int y = ry0; y < y0 + r && y <= ry1; ++y)
        enter(y);
    for (int y = y0; y <= y1; ++y) {
        if (y + r <= ry1)
            enter(y + r);
        if (y - r - 1 >= ry0)
            leave(y - r - 1);
        unsigned char* line = blur.picture->LineFromTop(y);
        // The window's sum is carried from one run to the next across a gap narrower than
        // the window, started afresh after a wider one.
        int at = -1;
        I32x4 sum = {};
        for (const Span& s : blur.Written(y)) {
            if (at >= 0 && s.begin - at <= 2 * r + 1) {
                for (++at; at <= s.begin; ++at)
                    sum += ColumnLanes(columns + 4 * (at - cx0 + r)) -
                           ColumnLanes(columns + 4 * (at - cx0 - r - 1));
            } else {
                sum = I32x4{};
                for (int u = s.begin - r; u <= s.begin + r; ++u)
                    sum += ColumnLanes(columns + 4 * (u - cx0));
            }
            WriteRun(columns, lanes(y, s.begin), s.begin - cx0, s.end - cx0, r, divisor, sum, out,
                     line + 3 * cx0);
            at = s.end - 1;
        }
    }
}
