#pragma once

#include <cstddef>
#include <memory>

namespace JPEG {

// Uninitialised memory for the engine's planes. Where the system offers it, a large block
// is backed by huge pages: a 12-megapixel picture's planes then cost a few dozen page faults
// instead of tens of thousands, and the stages' row-to-row strides miss the TLB less. The
// bytes themselves are the same either way.
std::unique_ptr<unsigned char[]> NewPlaneMemory(std::size_t bytes);

} // namespace JPEG
