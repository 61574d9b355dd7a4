// A one-line progress bar over a batch of files, drawn on standard error, and the one writer
// of the batch's messages while it runs, so that no message lands inside the bar. The bar
// stays silent unless it was enabled (the caller enables it only for a terminal); messages
// are printed either way.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace cli {

class ProgressBar {
public:
    ProgressBar(bool enabled, std::size_t files, std::FILE* out = stderr);

    void Update(std::size_t file, int permille); // 0..1000 of that file
    void FileDone(std::size_t file);
    // Prints one line of message: the bar's line is cleared first and the bar drawn again
    // below the message.
    void Print(const std::string& line);
    // Removes the bar so that a message line can be printed; the next update redraws it.
    void Clear();
    void Finish();

private:
    void Draw();

    bool m_bEnabled;
    std::FILE* m_pOut;
    std::vector<int> m_vPermille;
    std::size_t m_nDone = 0;
    int m_nShownPercent = -1;
    std::size_t m_nShownDone = 0;
    bool m_bVisible = false;
};

} // namespace cli
