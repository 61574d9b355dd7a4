// Each band is claimed under the mutex and converted outside it; bands are independent
// (their own plane rows and their own byte bounds), so the order and the threads that
// convert them change no byte of the planes.
#include "engine/plane_builder.h"

#include <algorithm>
#include <cstring>

#include "engine/colour_conversion.h"
#include "engine/plane_memory.h"
#include "engine/thread_team.h"
#include "imaging/image.h"

namespace JPEG {

namespace {

constexpr int kBandLines = 64;

// The engine reads pictures of 3 bytes per pixel, in either byte order.
bool HasEngineLayout(const rastra::Image& picture) {
    return picture.IsValid() && picture.m_ppRows != nullptr && picture.m_nWidth >= 1 &&
           picture.m_nHeight >= 1 && picture.m_nSampleType == rastra::st8 &&
           (picture.m_nFormat == rastra::ifBGR || picture.m_nFormat == rastra::ifRGB);
}

// The eight border rows above and below repeat the first and last picture rows.
void RepeatBorderRows(unsigned char* plane, long long W, long long H) {
    for (long long y = 0; y < 8; ++y) {
        std::memcpy(plane + y * W, plane + 8 * W, static_cast<std::size_t>(W));
        std::memcpy(plane + (H - 1 - y) * W, plane + (H - 9) * W, static_cast<std::size_t>(W));
    }
}

} // namespace

PlaneBuilder::PlaneBuilder(const rastra::PictureBudget& budget, bool convertAsTold,
                           const std::atomic<bool>* workAlongside)
    : m_Budget(budget), m_bConvertAsTold(convertAsTold), m_pWorkAlongside(workAlongside) {}

void PlaneBuilder::Started(rastra::Image& picture) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (m_pPicture != nullptr || m_bRefused)
        return;
    if (!HasEngineLayout(picture)) {
        m_bRefused = true;
        return;
    }
    const int w = picture.m_nWidth;
    const int h = picture.m_nHeight;
    // Source and work planes (3 x W x H each) and the scratch plane of a run.
    if (!m_Budget.Admits(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h))) {
        m_bRefused = true;
        m_Problem.Kind = rastra::ReadFailure::TooLarge;
        m_Problem.Width = static_cast<std::uint64_t>(w);
        m_Problem.Height = static_cast<std::uint64_t>(h);
        m_Problem.LimitText = m_Budget.LimitText();
        return;
    }
    const long long W = static_cast<long long>(w) + 16;
    const long long H = static_cast<long long>(h) + 16;
    const std::size_t planeSize = static_cast<std::size_t>(W * H);
    std::unique_ptr<unsigned char[]> source = NewPlaneMemory(3 * planeSize);
    std::unique_ptr<unsigned char[]> work = NewPlaneMemory(3 * planeSize);
    m_vBounds.assign(static_cast<std::size_t>((h + kBandLines - 1) / kBandLines), ByteBounds());
    m_vWorkDone.assign(m_vBounds.size(), 0);
    m_pSource = std::move(source);
    m_pWork = std::move(work);
    m_nW = W;
    m_nH = H;
    m_nPlaneSize = planeSize;
    m_bBgr = picture.m_nFormat == rastra::ifBGR;
    m_nBands = static_cast<int>(m_vBounds.size());
    m_pPicture = &picture; // no band is ready yet: nobody to wake
}

void PlaneBuilder::LinesDone(int lines) {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_pPicture == nullptr)
            return;
        const int before = m_nLines;
        m_nLines = std::clamp(lines, m_nLines, m_pPicture->m_nHeight);
        // Only a band just completed is news to a waiting thread.
        if (m_nLines / kBandLines == before / kBandLines && m_nLines != m_pPicture->m_nHeight)
            return;
    }
    if (m_bConvertAsTold) {
        while (ConvertNextBand()) {
        }
        return;
    }
    // One thread takes the band: the decode outruns it only on a picture whose lines
    // convert slower than they decode, and the others stay asleep.
    m_Changed.notify_one();
}

void PlaneBuilder::Ended(bool decoded) {
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bEnded = true;
        m_bDecoded = decoded;
    }
    m_Changed.notify_all();
}

int PlaneBuilder::ClaimableBand() const {
    if (m_pPicture == nullptr || m_nNext >= m_nBands)
        return -1;
    const int last = std::min(m_pPicture->m_nHeight, (m_nNext + 1) * kBandLines);
    return last <= m_nLines ? m_nNext : -1;
}

bool PlaneBuilder::ConvertNextBand() {
    int band = -1;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        band = ClaimableBand();
        if (band < 0)
            return false;
        ++m_nNext;
    }
    ConvertBand(band);
    std::lock_guard<std::mutex> lock(m_Mutex);
    ++m_nConverted;
    return true;
}

void PlaneBuilder::ConvertBands() {
    for (;;) {
        int band = -1;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Changed.wait(lock, [&] {
                return ClaimableBand() >= 0 || m_bEnded ||
                       (m_pPicture != nullptr && m_nNext >= m_nBands);
            });
            band = ClaimableBand();
            if (band < 0)
                return; // all taken, or the decode ended short of the next band
            ++m_nNext;
        }
        ConvertBand(band);
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_nConverted;
    }
}

// Picture line k becomes padded row k + 8 of the source planes (and of the work planes
// when they are written alongside); the border columns repeat the edge pixels, whose
// conversion is the edge pixel's own.
void PlaneBuilder::ConvertBand(int band) {
    const rastra::Image& picture = *m_pPicture;
    const int w = picture.m_nWidth;
    const int first = band * kBandLines;
    const int last = std::min(picture.m_nHeight, first + kBandLines);
    ByteBounds& bounds = m_vBounds[static_cast<std::size_t>(band)];
    const std::size_t W = static_cast<std::size_t>(m_nW);
    const bool work = m_pWorkAlongside == nullptr || m_pWorkAlongside->load();
    m_vWorkDone[static_cast<std::size_t>(band)] = work ? 1 : 0;
    for (int k = first; k < last; ++k) {
        const unsigned char* line = picture.LineFromTop(k);
        RowByteBounds(line, w, bounds.minimum, bounds.maximum);
        const std::size_t row = static_cast<std::size_t>(k + 8) * W;
        unsigned char* planes[3];
        for (int p = 0; p < 3; ++p)
            planes[p] = m_pSource.get() + p * m_nPlaneSize + row;
        RgbRowToYCbCr(line, m_bBgr, w, planes[0] + 8, planes[1] + 8, planes[2] + 8);
        for (int p = 0; p < 3; ++p) {
            std::memset(planes[p], planes[p][8], 8);
            std::memset(planes[p] + 8 + w, planes[p][8 + w - 1], 8);
            if (work)
                std::memcpy(m_pWork.get() + p * m_nPlaneSize + row, planes[p], W);
        }
    }
}

bool PlaneBuilder::Complete() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_pPicture != nullptr && m_bDecoded && m_nConverted == m_nBands;
}

void PlaneBuilder::FinishPlanes(ThreadTeam* team) {
    const std::size_t W = static_cast<std::size_t>(m_nW);
    // Task 0 takes the border rows, task b + 1 the rows of band b when they are still to
    // be copied.
    const std::function<void(int)> task = [&](int i) {
        for (int p = 0; p < 3; ++p) {
            unsigned char* source = m_pSource.get() + p * m_nPlaneSize;
            unsigned char* work = m_pWork.get() + p * m_nPlaneSize;
            if (i == 0) {
                RepeatBorderRows(source, m_nW, m_nH);
                std::memcpy(work, source, 8 * W);
                std::memcpy(work + (m_nH - 8) * W, source + (m_nH - 8) * W, 8 * W);
                continue;
            }
            const int band = i - 1;
            if (m_vWorkDone[static_cast<std::size_t>(band)])
                continue;
            const long long first = 8 + static_cast<long long>(band) * kBandLines;
            const long long last = std::min(m_nH - 8, first + kBandLines);
            std::memcpy(work + first * W, source + first * W,
                        static_cast<std::size_t>(last - first) * W);
        }
    };
    if (team != nullptr) {
        team->ForEach(m_nBands + 1, task);
    } else {
        for (int i = 0; i <= m_nBands; ++i)
            task(i);
    }
}

// The middle of each channel's range over all bands, channels in R, G, B order.
void PlaneBuilder::ChannelMids(std::int32_t mid[3]) const {
    int minimum[3] = {255, 255, 255}, maximum[3] = {0, 0, 0};
    for (const ByteBounds& b : m_vBounds) {
        for (int position = 0; position < 3; ++position) {
            const int c = m_bBgr ? 2 - position : position;
            minimum[c] = std::min<int>(minimum[c], b.minimum[position]);
            maximum[c] = std::max<int>(maximum[c], b.maximum[position]);
        }
    }
    for (int c = 0; c < 3; ++c)
        mid[c] = static_cast<std::int32_t>((maximum[c] + minimum[c]) * 0.5);
}

std::unique_ptr<unsigned char[]> PlaneBuilder::TakeSource() {
    return std::move(m_pSource);
}

std::unique_ptr<unsigned char[]> PlaneBuilder::TakeWork() {
    return std::move(m_pWork);
}

} // namespace JPEG
