#include "engine/band_lines.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/thread_team.h"
#include "imaging/image.h"

namespace JPEG {

namespace {

constexpr int kLinesATask = 32;

} // namespace

BandLines::BandLines(const rastra::Image& picture, const std::vector<int>& boundaries, int reach,
                     int first, int last, const std::function<bool(int line)>& needsCopy)
    : m_Picture(picture), m_vLines(static_cast<std::size_t>(std::max(picture.m_nHeight, 0))) {
    for (int y = 0; y < picture.m_nHeight; ++y)
        m_vLines[static_cast<std::size_t>(y)] = picture.LineFromTop(y);
    for (const int boundary : boundaries) {
        if (reach <= 0)
            break;
        for (int y = std::max(first, boundary - reach); y < std::min(last + 1, boundary + reach);
             ++y)
            if ((m_vCopied.empty() || m_vCopied.back() < y) && (!needsCopy || needsCopy(y)))
                m_vCopied.push_back(y);
    }
    const std::size_t stride = static_cast<std::size_t>(picture.m_nWidth) * 3;
    m_pCopies.reset(new unsigned char[stride * m_vCopied.size() + 1]);
    for (std::size_t i = 0; i < m_vCopied.size(); ++i)
        m_vLines[static_cast<std::size_t>(m_vCopied[i])] = m_pCopies.get() + stride * i;
}

void BandLines::MakeCopies(ThreadTeam* team) {
    const std::size_t stride = static_cast<std::size_t>(m_Picture.m_nWidth) * 3;
    ForEachBand(team, static_cast<int>(m_vCopied.size()), kLinesATask, [&](int begin, int end) {
        for (int i = begin; i < end; ++i)
            std::memcpy(m_pCopies.get() + stride * static_cast<std::size_t>(i),
                        m_Picture.LineFromTop(m_vCopied[static_cast<std::size_t>(i)]), stride);
    });
}

} // namespace JPEG
