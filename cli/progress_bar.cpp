#include "cli/progress_bar.h"

namespace cli {

ProgressBar::ProgressBar(bool enabled, std::size_t files, std::FILE* out)
    : m_bEnabled(enabled && files > 0), m_pOut(out), m_vPermille(files, 0) {}

void ProgressBar::Update(std::size_t file, int permille) {
    if (!m_bEnabled || file >= m_vPermille.size())
        return;
    m_vPermille[file] = permille < 0 ? 0 : permille > 1000 ? 1000 : permille;
    Draw();
}

void ProgressBar::FileDone(std::size_t file) {
    if (!m_bEnabled || file >= m_vPermille.size())
        return;
    m_vPermille[file] = 1000;
    ++m_nDone;
    Draw();
}

void ProgressBar::Print(const std::string& line) {
    const bool shown = m_bVisible;
    Clear();
    std::fputs((line + "\n").c_str(), m_pOut);
    std::fflush(m_pOut);
    if (shown)
        Draw();
}

void ProgressBar::Clear() {
    if (!m_bVisible)
        return;
    std::fputs("\r\033[K", m_pOut);
    std::fflush(m_pOut);
    m_bVisible = false;
    m_nShownPercent = -1;
}

void ProgressBar::Finish() {
    Clear();
}

void ProgressBar::Draw() {
    long long sum = 0;
    for (int p : m_vPermille)
        sum += p;
    const long long total = 1000LL * static_cast<long long>(m_vPermille.size());
    const int percent = static_cast<int>(sum * 100 / total);
    if (percent == m_nShownPercent && m_nDone == m_nShownDone && m_bVisible)
        return;
    m_nShownPercent = percent;
    m_nShownDone = m_nDone;

    constexpr int kWidth = 40;
    const int filled = static_cast<int>(sum * kWidth / total);
    std::string line = "\r[";
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(kWidth - filled), '.');
    line += "] " + std::to_string(percent) + "%  " + std::to_string(m_nDone) + "/" +
            std::to_string(m_vPermille.size()) + " files\033[K";
    std::fputs(line.c_str(), m_pOut);
    std::fflush(m_pOut);
    m_bVisible = true;
}

} // namespace cli
