// The advice and the prefaulting of large blocks change no byte of them: fresh memory still
// reads as zero, and memory already written keeps what it holds, at every size and alignment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/huge_pages.h"

namespace {

unsigned char Pattern(std::size_t i) {
    return static_cast<unsigned char>(i * 131 + (i >> 12) * 7 + 1);
}

struct Block {
    std::size_t bytes;
    std::size_t offset; // from the allocation's start, to try unaligned blocks
};

const Block kBlocks[] = {{0, 0},
                         {4096, 0},
                         {(std::size_t{16} << 20) - 1, 0},
                         {std::size_t{16} << 20, 0},
                         {(std::size_t{24} << 20) + 12345, 0},
                         {(std::size_t{24} << 20) + 12345, 777},
                         {(std::size_t{36} << 20) + 1, 4096 + 3}};

TEST(HugePages, FreshMemoryStillReadsAsZero) {
    for (const Block& block : kBlocks) {
        SCOPED_TRACE(testing::Message() << block.bytes << " bytes at " << block.offset);
        auto* memory = static_cast<unsigned char*>(std::calloc(block.bytes + block.offset, 1));
        ASSERT_NE(memory, nullptr);
        unsigned char* start = memory + block.offset;
        rastra::AdviseHugePages(start, block.bytes);
        rastra::PrefaultPages(start, block.bytes);
        std::size_t nonZero = 0;
        for (std::size_t i = 0; i < block.bytes + block.offset; ++i)
            nonZero += memory[i] != 0;
        EXPECT_EQ(nonZero, 0u);
        std::free(memory);
    }
}

TEST(HugePages, WrittenMemoryKeepsItsBytes) {
    for (const Block& block : kBlocks) {
        SCOPED_TRACE(testing::Message() << block.bytes << " bytes at " << block.offset);
        std::vector<unsigned char> memory(block.bytes + block.offset);
        for (std::size_t i = 0; i < memory.size(); ++i)
            memory[i] = Pattern(i);
        rastra::AdviseHugePages(memory.data() + block.offset, block.bytes);
        rastra::PrefaultPages(memory.data() + block.offset, block.bytes);
        std::size_t changed = 0;
        for (std::size_t i = 0; i < memory.size(); ++i)
            changed += memory[i] != Pattern(i);
        EXPECT_EQ(changed, 0u);
    }
    rastra::PrefaultPages(nullptr, std::size_t{32} << 20); // nothing to do, no fault
}

} // namespace
