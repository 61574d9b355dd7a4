#include "cli/image_tools_options.h"

#include "tools/median_filter.h"
#include "tools/resample.h"

namespace cli {
namespace {

// Digits only: no sign, no blanks, no leading "+", at most four digits past any
// leading zeros so that the value cannot overflow before the range check.
std::optional<int> ParseSide(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > kMaxResizeSide)
            return std::nullopt;
    }
    if (value < 1)
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

bool ParseResizeSize(const std::string& text, int& width, int& height) {
    const auto cross = text.find_first_of("xX");
    if (cross == std::string::npos)
        return false;
    const auto w = ParseSide(text.substr(0, cross));
    const auto h = ParseSide(text.substr(cross + 1));
    if (!w || !h)
        return false;
    width = *w;
    height = *h;
    return true;
}

std::optional<int> ParseResampleMethod(const std::string& text) {
    if (text == "nearest")
        return rmNearest;
    if (text == "bilinear")
        return rmBilinear;
    if (text == "bicubic")
        return rmBicubic;
    return std::nullopt;
}

std::optional<unsigned char> ParseMedianShape(const std::string& text) {
    if (text == "square")
        return msSquare;
    if (text == "round")
        return msRound;
    if (text == "x")
        return msX;
    if (text == "plus")
        return msPlus;
    return std::nullopt;
}

} // namespace cli
