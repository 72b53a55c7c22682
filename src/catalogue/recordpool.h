#pragma once

#include <cstddef>

// Where records live. A catalogue read from disk makes records by the million; taking them from
// large slabs backed by huge pages spares the heap a million small blocks and the kernel most
// of its page faults. A slab goes back to the system as soon as its last record is disposed
// of, so closing or replacing a catalogue returns its memory.
namespace RecordPool {

// Blocks of exactly this size; larger requests go to the heap.
void *allocate(std::size_t size);
void release(void *block, std::size_t size);

// False in builds that give every record its own heap block (AddressSanitizer's).
bool enabled();
// Slabs held now, for tests that check the memory is returned.
std::size_t slabCount();

} // namespace RecordPool
