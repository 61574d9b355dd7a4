#include "engine/plane_memory.h"

#include "imaging/huge_pages.h"

namespace JPEG {

std::unique_ptr<unsigned char[]> NewPlaneMemory(std::size_t bytes) {
    std::unique_ptr<unsigned char[]> memory(new unsigned char[bytes]);
    rastra::AdviseHugePages(memory.get(), bytes);
    return memory;
}

} // namespace JPEG
