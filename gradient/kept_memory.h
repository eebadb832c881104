// Memory that the renderers keep between calls: blocks for the tables of a
// plan (mirror_tables.h), given back when the plan is released and taken
// again by later plans of the process, within the bound that
// gradient_set_kept_memory sets.
#ifndef GRADIENT_KEPT_MEMORY_H
#define GRADIENT_KEPT_MEMORY_H

#include <cstdint>

namespace gradient {

// The bytes before a block's usable ones.
constexpr uint64_t kept_block_header = 64;

// A block of at least bytes usable bytes after its header: the smallest
// kept one that is large enough, or a new one (null without memory).
unsigned char* take_block(uint64_t bytes);

// Keeps block for later plans, the oldest kept ones freed to make room, or
// frees it when it alone is beyond the bound.
void give_block(unsigned char* block);

}  // namespace gradient

#endif
