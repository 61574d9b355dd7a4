#include "imagefiles/coefficient_feed.h"

#include <algorithm>

namespace rastra {

namespace {

int SavedSegments(const jpeg_decompress_struct& cinfo) {
    int count = 0;
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next)
        ++count;
    return count;
}

} // namespace

void CoefficientFeed::KeepSegments(jpeg_decompress_struct& cinfo) {
    for (int marker : {kMarkerApp1, kMarkerApp2, kMarkerApp13, kMarkerCom})
        jpeg_save_markers(&cinfo, marker, 0xFFFF);
}

void CoefficientFeed::Begin(const jpeg_decompress_struct& cinfo) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (m_State != State::Waiting)
        return;
    if (!RebuildLayoutOf(cinfo, m_Source)) {
        Fail(lock);
        return;
    }
    // One scan of every component: its rows are final as the decoder leaves them, and
    // libjpeg's pixel decode reads nothing past it before the last line.
    const bool single = !cinfo.progressive_mode && cinfo.comps_in_scan == cinfo.num_components;
    m_State = single ? State::Streaming : State::Whole;
    m_bAsDecoded = single;
    m_Changed.notify_all();
}

bool CoefficientFeed::TakeTables(const jpeg_decompress_struct& cinfo, JBLOCKARRAY const rows[]) {
    for (int c = 0; c < m_Source.components; ++c) {
        const JQUANT_TBL* table = cinfo.comp_info[c].quant_table;
        if (table == nullptr || rows[c] == nullptr)
            return false;
        std::copy(table->quantval, table->quantval + 64, m_Source.component[c].quantisation);
        m_Source.component[c].rows = reinterpret_cast<const std::int16_t(*const*)[64]>(rows[c]);
    }
    m_bTables = true;
    return true;
}

void CoefficientFeed::TakeSegments(const jpeg_decompress_struct& cinfo, int count) {
    m_Metadata = PictureMetadata();
    m_Metadata.grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    m_App1.clear();
    bool app1 = false;
    int k = 0;
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr && k < count; m = m->next, ++k) {
        m_Metadata.segments.push_back({m->marker, ByteBuffer(m->data, m->data + m->data_length)});
        if (!app1 && m->marker == kMarkerApp1) {
            m_App1.assign(m->data, m->data + m->data_length);
            app1 = true;
        }
    }
}

void CoefficientFeed::Progress(const jpeg_decompress_struct& cinfo, JBLOCKARRAY const rows[]) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (m_State != State::Streaming)
        return;
    // A second scan would overwrite rows the rebuild may be reading.
    if (cinfo.input_scan_number != 1 || (!m_bTables && !TakeTables(cinfo, rows))) {
        Fail(lock);
        return;
    }
    const int done = static_cast<int>(cinfo.input_iMCU_row);
    if (done == static_cast<int>(cinfo.total_iMCU_rows) && m_nSegments < 0)
        m_nSegments = SavedSegments(cinfo);
    if (done > m_nRows) {
        m_nRows = done;
        m_Changed.notify_all();
    }
}

void CoefficientFeed::Complete(const jpeg_decompress_struct& cinfo, JBLOCKARRAY const rows[]) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (m_State == State::Streaming) {
        if (cinfo.input_scan_number != 1 || m_nSegments < 0) {
            Fail(lock);
            return;
        }
        TakeSegments(cinfo, m_nSegments);
    } else if (m_State == State::Whole) {
        // A progressive file whose first coefficients are not all known is smoothed by
        // libjpeg's decode.
        if (!RebuildWithoutSmoothing(cinfo) || !TakeTables(cinfo, rows)) {
            Fail(lock);
            return;
        }
        TakeSegments(cinfo, SavedSegments(cinfo));
    } else {
        return;
    }
    m_nRows = static_cast<int>(cinfo.total_iMCU_rows);
    m_State = State::Completed;
    m_Changed.notify_all();
    if (m_Rebuild) {
        const std::function<void()> rebuild = std::move(m_Rebuild);
        m_Rebuild = nullptr;
        m_bReading = true;
        lock.unlock();
        rebuild();
    }
}

void CoefficientFeed::RebuildWhenComplete(std::function<void()> rebuild) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Rebuild = std::move(rebuild);
    m_bReading = false;
}

void CoefficientFeed::Fail(std::unique_lock<std::mutex>& lock) {
    if (m_State != State::Completed)
        m_State = State::Failed;
    m_Changed.notify_all();
    m_Changed.wait(lock, [this] { return !m_bReading; });
}

void CoefficientFeed::Close() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    Fail(lock);
}

bool CoefficientFeed::WaitForLayout() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_State != State::Waiting; });
    return m_bReading && m_State != State::Failed;
}

int CoefficientFeed::WaitForRows(int seen) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock, [&] {
        return m_State == State::Failed || m_State == State::Completed ||
               (m_State == State::Streaming && m_nRows > seen);
    });
    return m_State == State::Failed ? -1 : m_nRows;
}

bool CoefficientFeed::WaitForCompletion() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Changed.wait(lock,
                   [this] { return m_State == State::Failed || m_State == State::Completed; });
    return m_State == State::Completed;
}

void CoefficientFeed::Leave() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bReading = false;
    m_Changed.notify_all();
}

} // namespace rastra
