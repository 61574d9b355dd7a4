#pragma once

#include <cstddef>

namespace rastra {

// Advice for a large block of memory before it is first written: the whole huge pages
// inside it are backed so where the system offers them, so a picture of many megabytes costs
// a few dozen page faults instead of thousands. A hint only: the bytes are the same either
// way, and memory that cannot get huge pages keeps ordinary ones.
void AdviseHugePages(void* memory, std::size_t bytes);

} // namespace rastra
