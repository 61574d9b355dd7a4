// The engine's planes built from a picture band by band as its lines become ready, so that
// the conversion of one band can run while the decoder is still producing the next ones.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "imagefiles/decode_watcher.h"
#include "imagefiles/picture_budget.h"
#include "imagefiles/read_problem.h"

namespace JPEG {

class ThreadTeam;

class PlaneBuilder : public rastra::DecodeWatcher {
public:
    // convertAsTold: LinesDone converts the bands it completes itself, on the decoding
    // thread (for a load without other threads); else the bands wait for ConvertBands.
    // workAlongside, when set (a null pointer counts as true): each band converted from
    // then on is copied to the work planes too; the bands converted before are copied by
    // FinishPlanes. A load whose statistics are read beside the decode sets it once the
    // reader has given back the file's coefficients, so that the work planes' memory is
    // not taken while they are held.
    PlaneBuilder(const rastra::PictureBudget& budget, bool convertAsTold,
                 const std::atomic<bool>* workAlongside);

    // Takes a picture of the engine's layout within the budget: its planes are made here.
    // Another picture is refused (Refused() says so; its lines are then ignored).
    void Started(rastra::Image& picture) override;
    void LinesDone(int lines) override;
    // No more lines come; decoded says whether the decode succeeded.
    void Ended(bool decoded);

    // Converts the next band whose lines are all ready; false when none is.
    bool ConvertNextBand();
    // Converts bands as they become ready, waiting for them, until every band has been
    // taken or the decode has ended short of them. Any number of threads may run it at once.
    void ConvertBands();

    // The picture's bands, once it is taken.
    int Bands() const { return m_nBands; }
    bool Refused() const { return m_bRefused; }
    // The engine's own reason for a refusal (a picture beyond the budget), or None.
    const rastra::ReadProblem& Problem() const { return m_Problem; }
    // Whether a decode that succeeded has had every line converted.
    bool Complete() const;

    // After Complete: the border rows filled in and the rows not yet copied to the work
    // planes copied, on the team; then the planes handed over.
    long long PaddedWidth() const { return m_nW; }
    long long PaddedHeight() const { return m_nH; }
    void ChannelMids(std::int32_t mid[3]) const; // R, G, B
    std::unique_ptr<unsigned char[]> TakeSource();
    std::unique_ptr<unsigned char[]> TakeWork();
    void FinishPlanes(ThreadTeam* team);

private:
    struct ByteBounds {
        unsigned char minimum[3] = {255, 255, 255}, maximum[3] = {0, 0, 0};
    };
    // The band ready to be claimed, or -1; the mutex is held.
    int ClaimableBand() const;
    void ConvertBand(int band);

    rastra::PictureBudget m_Budget;
    bool m_bConvertAsTold;
    const std::atomic<bool>* m_pWorkAlongside;
    rastra::ReadProblem m_Problem;
    const rastra::Image* m_pPicture = nullptr;
    bool m_bRefused = false;
    bool m_bBgr = false;
    long long m_nW = 0, m_nH = 0;
    std::size_t m_nPlaneSize = 0;
    std::unique_ptr<unsigned char[]> m_pSource, m_pWork;
    std::vector<ByteBounds> m_vBounds; // one per band
    std::vector<char> m_vWorkDone;     // per band: copied to the work planes

    mutable std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int m_nLines = 0;     // lines ready
    int m_nBands = 0;     // bands of the picture
    int m_nNext = 0;      // next band to claim
    int m_nConverted = 0; // bands converted
    bool m_bEnded = false;
    bool m_bDecoded = false;
};

} // namespace JPEG
