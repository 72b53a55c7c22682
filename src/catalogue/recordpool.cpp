#include "catalogue/recordpool.h"

#include "catalogue/filedat.h"

#include <cstdint>
#include <mutex>
#include <new>

#include <sys/mman.h>

namespace {

constexpr std::size_t SlabBytes = 2 * 1024 * 1024; // one huge page
constexpr std::size_t BlockBytes = (sizeof(FileDat) + alignof(std::max_align_t) - 1)
    / alignof(std::max_align_t) * alignof(std::max_align_t);

struct FreeBlock
{
    FreeBlock *next;
};

// A slab begins with this header, aligned to its own size so a block finds its slab by masking
// its address.
struct Slab
{
    Slab *previous = nullptr; // in the list of slabs with free blocks
    Slab *next = nullptr;
    FreeBlock *freeBlocks = nullptr;
    char *untouched = nullptr; // blocks past here were never handed out
    std::size_t live = 0;
    bool listed = false;

    char *end() { return reinterpret_cast<char *>(this) + SlabBytes; }
    bool full() { return !freeBlocks && untouched + BlockBytes > end(); }
};
// The header takes whole blocks, so the blocks keep their alignment.
constexpr std::size_t SlabHeaderBytes = (sizeof(Slab) + BlockBytes - 1) / BlockBytes * BlockBytes;

class Pool
{
public:
    void *allocate()
    {
        const std::lock_guard lock(m_mutex);
        Slab *slab = m_open ? m_open : newSlab();
        void *block;
        if (slab->freeBlocks) {
            block = slab->freeBlocks;
            slab->freeBlocks = slab->freeBlocks->next;
        } else {
            block = slab->untouched;
            slab->untouched += BlockBytes;
        }
        ++slab->live;
        if (slab->full())
            unlist(slab);
        return block;
    }

    void release(void *block)
    {
        const std::lock_guard lock(m_mutex);
        Slab *slab = reinterpret_cast<Slab *>(reinterpret_cast<std::uintptr_t>(block) & ~(SlabBytes - 1));
        auto *freed = static_cast<FreeBlock *>(block);
        freed->next = slab->freeBlocks;
        slab->freeBlocks = freed;
        if (--slab->live == 0) {
            if (slab->listed)
                unlist(slab);
            ::munmap(slab, SlabBytes);
            --m_slabs;
        } else if (!slab->listed) {
            list(slab);
        }
    }

    std::size_t slabCount()
    {
        const std::lock_guard lock(m_mutex);
        return m_slabs;
    }

private:
    // Maps twice the size and trims it to an aligned slab.
    Slab *newSlab()
    {
        void *mapped = ::mmap(nullptr, 2 * SlabBytes, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = (start + SlabBytes - 1) & ~(SlabBytes - 1);
        if (aligned > start)
            ::munmap(mapped, aligned - start);
        if (aligned + SlabBytes < start + 2 * SlabBytes)
            ::munmap(reinterpret_cast<void *>(aligned + SlabBytes), start + SlabBytes - aligned);
        ::madvise(reinterpret_cast<void *>(aligned), SlabBytes, MADV_HUGEPAGE);
        auto *slab = new (reinterpret_cast<void *>(aligned)) Slab;
        slab->untouched = reinterpret_cast<char *>(slab) + SlabHeaderBytes;
        ++m_slabs;
        list(slab);
        return slab;
    }

    void list(Slab *slab)
    {
        slab->previous = nullptr;
        slab->next = m_open;
        if (m_open)
            m_open->previous = slab;
        m_open = slab;
        slab->listed = true;
    }

    void unlist(Slab *slab)
    {
        (slab->previous ? slab->previous->next : m_open) = slab->next;
        if (slab->next)
            slab->next->previous = slab->previous;
        slab->listed = false;
    }

    std::mutex m_mutex;
    Slab *m_open = nullptr; // slabs with free blocks, the latest first
    std::size_t m_slabs = 0;
};

Pool &pool()
{
    static Pool *const instance = new Pool; // outlives every record, even static ones
    return *instance;
}

} // namespace

namespace RecordPool {

// AddressSanitizer must see every record's block by itself to find a record used after it was
// disposed of: its builds take records from the heap.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SUMVANE_RECORDS_ON_HEAP
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SUMVANE_RECORDS_ON_HEAP
#endif
#ifdef SUMVANE_RECORDS_ON_HEAP
constexpr bool Pooled = false;
#else
constexpr bool Pooled = true;
#endif

void *allocate(std::size_t size)
{
    return Pooled && size == sizeof(FileDat) ? pool().allocate() : ::operator new(size);
}

void release(void *block, std::size_t size)
{
    if (Pooled && size == sizeof(FileDat))
        pool().release(block);
    else
        ::operator delete(block);
}

bool enabled()
{
    return Pooled;
}

std::size_t slabCount()
{
    return pool().slabCount();
}

} // namespace RecordPool
