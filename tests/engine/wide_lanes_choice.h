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

} // namespace enginetest
