#pragma once

#include "engine/lanes.h"

namespace enginetest {

// Allows or forbids the engine's AVX2 paths for the life of the object (the 128-bit paths
// are otherwise not run on a processor that has AVX2).
class WideLanesChoice {
public:
    explicit WideLanesChoice(bool allow) : m_bBefore(JPEG::lanes::WideLanesAllowed().load()) {
        JPEG::lanes::WideLanesAllowed() = allow;
    }
    ~WideLanesChoice() { JPEG::lanes::WideLanesAllowed() = m_bBefore; }
    WideLanesChoice(const WideLanesChoice&) = delete;
    WideLanesChoice& operator=(const WideLanesChoice&) = delete;

private:
    bool m_bBefore;
};

// The engine's paths a test runs in turn: the widest the processor has, AVX2 without the
// AVX-512 paths, and the 128-bit paths.
enum class LanePath { Widest, Avx2, Narrow };
inline constexpr LanePath kLanePaths[] = {LanePath::Widest, LanePath::Avx2, LanePath::Narrow};

inline const char* LanePathName(LanePath path) {
    return path == LanePath::Widest ? "widest lanes" : path == LanePath::Avx2 ? "AVX2" : "128-bit";
}

// Takes one of the paths for the life of the object.
class LanePathChoice {
public:
    explicit LanePathChoice(LanePath path)
        : m_Wide(path != LanePath::Narrow), m_bBefore(JPEG::lanes::Avx512LanesAllowed().load()) {
        JPEG::lanes::Avx512LanesAllowed() = path == LanePath::Widest;
    }
    ~LanePathChoice() { JPEG::lanes::Avx512LanesAllowed() = m_bBefore; }
    LanePathChoice(const LanePathChoice&) = delete;
    LanePathChoice& operator=(const LanePathChoice&) = delete;

private:
    WideLanesChoice m_Wide;
    bool m_bBefore;
};

} // namespace enginetest
