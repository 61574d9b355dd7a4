#pragma once

#include <cstddef>

namespace rastra {

// Advice for a large block of memory before it is first written: the whole huge pages
// inside it are backed so where the system offers them, so a picture of many megabytes costs
// a few dozen page faults instead of thousands. A hint only: the bytes are the same either
// way, and memory that cannot get huge pages keeps ordinary ones.
void AdviseHugePages(void* memory, std::size_t bytes);

// Has the system back a large fresh block with zeroed pages now, on several threads when
// this process may run on several processors, instead of page by page on whichever single
// thread writes it first (the JPEG decoder, for a picture). The bytes stay as they are;
// where the system cannot do it, nothing happens and the pages come at first write.
void PrefaultPages(void* memory, std::size_t bytes);

} // namespace rastra
