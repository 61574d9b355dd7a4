// libjpeg reaches its memory manager only through the methods of cinfo->mem, so the block
// array methods can be replaced there while the manager itself (its pools, its small and
// large allocations, its sample arrays) stays as it is. The arrays are ours; the checks
// are libjpeg's own (a bad pool, an access beyond the array or its declared reach, a read
// of rows not yet written when they are not pre-zeroed).
#include "engine/whole_block_arrays.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

#include "imaging/huge_pages.h"

namespace JPEG {
namespace {

struct WholeArray {
    JBLOCKARRAY rows = nullptr; // rows_in_array pointers into blocks
    JBLOCK* blocks = nullptr;
    JDIMENSION rowsInArray = 0;
    JDIMENSION blocksPerRow = 0;
    JDIMENSION maxAccess = 0;
    JDIMENSION firstUndefinedRow = 0;
    bool preZero = false;
    WholeArray* next = nullptr;
};

struct Arrays {
    jpeg_memory_mgr original; // the manager's methods before they were replaced
    WholeArray* list = nullptr;
};

Arrays& ArraysOf(j_common_ptr cinfo) {
    return *static_cast<Arrays*>(cinfo->client_data);
}

void FreeArrays(Arrays& arrays) {
    while (arrays.list != nullptr) {
        WholeArray* array = arrays.list;
        arrays.list = array->next;
        std::free(array->blocks);
        std::free(array->rows);
        delete array;
    }
}

jvirt_barray_ptr RequestArray(j_common_ptr cinfo, int pool, boolean preZero,
                              JDIMENSION blocksPerRow, JDIMENSION rows, JDIMENSION maxAccess) {
    if (pool != JPOOL_IMAGE)
        ERREXIT1(cinfo, JERR_BAD_POOL_ID, pool);
    Arrays& arrays = ArraysOf(cinfo);
    auto* array = new (std::nothrow) WholeArray;
    if (array == nullptr)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 100);
    array->rowsInArray = rows;
    array->blocksPerRow = blocksPerRow;
    array->maxAccess = maxAccess;
    array->preZero = preZero != 0;
    array->next = arrays.list;
    arrays.list = array;
    // The handle libjpeg passes back is opaque to it: ours alone reads it.
    return reinterpret_cast<jvirt_barray_ptr>(array);
}

void RealizeArrays(j_common_ptr cinfo) {
    Arrays& arrays = ArraysOf(cinfo);
    arrays.original.realize_virt_arrays(cinfo); // the manager's sample arrays, if any
    for (WholeArray* array = arrays.list; array != nullptr; array = array->next) {
        if (array->blocks != nullptr)
            continue;
        const std::size_t rows = array->rowsInArray, across = array->blocksPerRow;
        if (rows == 0 || across == 0)
            ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
        if (across > static_cast<std::size_t>(-1) / sizeof(JBLOCK) / rows)
            ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 101);
        const std::size_t bytes = rows * across * sizeof(JBLOCK);
        // calloc: zero without a pass over it (a large block comes from the system as fresh
        // pages), which is what pre-zeroed arrays need.
        array->blocks = static_cast<JBLOCK*>(std::calloc(bytes, 1));
        array->rows = static_cast<JBLOCKARRAY>(std::malloc(rows * sizeof(JBLOCKROW)));
        if (array->blocks == nullptr || array->rows == nullptr)
            ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 102);
        rastra::AdviseHugePages(array->blocks, bytes);
        for (std::size_t r = 0; r < rows; ++r)
            array->rows[r] = array->blocks + r * across;
    }
}

JBLOCKARRAY AccessArray(j_common_ptr cinfo, jvirt_barray_ptr handle, JDIMENSION startRow,
                        JDIMENSION rowCount, boolean writable) {
    auto* array = reinterpret_cast<WholeArray*>(handle);
    const JDIMENSION endRow = startRow + rowCount;
    if (array->blocks == nullptr || endRow < startRow || endRow > array->rowsInArray ||
        rowCount > array->maxAccess)
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    if (array->firstUndefinedRow < endRow) {
        // Rows never written: pre-zeroed arrays read them as the zeros they still are;
        // others may only be written, and only from the first undefined row on.
        if (array->firstUndefinedRow < startRow && writable)
            ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
        if (!array->preZero && !writable)
            ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
        if (writable)
            array->firstUndefinedRow = endRow;
    }
    return array->rows + startRow;
}

void FreePool(j_common_ptr cinfo, int pool) {
    Arrays& arrays = ArraysOf(cinfo);
    if (pool == JPOOL_IMAGE)
        FreeArrays(arrays);
    arrays.original.free_pool(cinfo, pool);
}

void SelfDestruct(j_common_ptr cinfo) {
    Arrays* arrays = &ArraysOf(cinfo);
    FreeArrays(*arrays);
    const jpeg_memory_mgr original = arrays->original;
    cinfo->client_data = nullptr;
    delete arrays;
    original.self_destruct(cinfo);
}

} // namespace

void KeepBlockArraysWhole(jpeg_decompress_struct& cinfo) {
    auto common = reinterpret_cast<j_common_ptr>(&cinfo);
    auto* arrays = new (std::nothrow) Arrays;
    if (arrays == nullptr)
        ERREXIT1(common, JERR_OUT_OF_MEMORY, 103);
    arrays->original = *cinfo.mem;
    cinfo.client_data = arrays;
    cinfo.mem->request_virt_barray = RequestArray;
    cinfo.mem->realize_virt_arrays = RealizeArrays;
    cinfo.mem->access_virt_barray = AccessArray;
    cinfo.mem->free_pool = FreePool;
    cinfo.mem->self_destruct = SelfDestruct;
}

JBLOCKARRAY WholeBlockRows(jpeg_decompress_struct& cinfo, int index) {
    if (cinfo.client_data == nullptr || index < 0)
        return nullptr;
    // The list holds the newest array first.
    int count = 0;
    for (WholeArray* array = ArraysOf(reinterpret_cast<j_common_ptr>(&cinfo)).list;
         array != nullptr; array = array->next)
        ++count;
    WholeArray* array = ArraysOf(reinterpret_cast<j_common_ptr>(&cinfo)).list;
    for (int k = count - 1; array != nullptr && k > index; --k)
        array = array->next;
    return array != nullptr && index < count && array->blocks != nullptr ? array->rows : nullptr;
}

} // namespace JPEG
