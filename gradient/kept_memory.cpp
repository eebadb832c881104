// The blocks kept between plans, with the bound that a program sets.
#include "kept_memory.h"

#include "arguments.h"
#include "core.h"

#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// Table memory kept between plans, newest last: a fresh block's pages are
// mapped in by their first writes, which cost as much as a good part of the
// rendering; a kept block's are there already. Each block starts with its
// size.
constexpr int most_kept = 4;
struct KeptBlocks {
    unsigned char* blocks[most_kept];
    int count;
    uint64_t bytes;
};
KeptBlocks kept_blocks{};
// The most bytes that the blocks kept take together.
uint64_t kept_bound = GRADIENT_KEPT_MEMORY_DEFAULT;
#ifdef _WIN32
SRWLOCK kept_guard = SRWLOCK_INIT;
void lock_kept() { AcquireSRWLockExclusive(&kept_guard); }
void unlock_kept() { ReleaseSRWLockExclusive(&kept_guard); }
#else
pthread_mutex_t kept_guard = PTHREAD_MUTEX_INITIALIZER;
void lock_kept() { pthread_mutex_lock(&kept_guard); }
void unlock_kept() { pthread_mutex_unlock(&kept_guard); }
#endif

uint64_t block_size(const unsigned char* block) {
    uint64_t bytes = 0;
    std::memcpy(&bytes, block, sizeof bytes);
    return bytes;
}

// A new block of bytes bytes after its header. Where the system maps memory
// in huge pages on request (Linux), a large block is mapped on its own,
// aligned to one, and asks for them: its first writes then fault in a page
// of 2 MiB at a time instead of 512 of 4 KiB, each of which costs
// microseconds, a lot beside the work of the values written there.
#ifdef __linux__
constexpr uint64_t huge_page = uint64_t{2} << 20;
constexpr uint64_t mapped_from = uint64_t{256} << 10;
#endif

unsigned char* new_block(uint64_t bytes) {
    if (bytes + gradient::kept_block_header + (uint64_t{4} << 20) > static_cast<uint64_t>(SIZE_MAX)) {
        return nullptr;
    }
    unsigned char* block = nullptr;
#ifdef __linux__
    if (bytes + gradient::kept_block_header >= mapped_from) {
        const uint64_t header = gradient::kept_block_header;
        bytes = (bytes + header + huge_page - 1) / huge_page * huge_page - header;
        const size_t whole = static_cast<size_t>(bytes + gradient::kept_block_header);
        void* mapped = mmap(nullptr, whole + huge_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) {
            return nullptr;
        }
        auto* start = static_cast<unsigned char*>(mapped);
        const size_t before = (huge_page - reinterpret_cast<uintptr_t>(start) % huge_page) % huge_page;
        if (before > 0) {
            munmap(start, before);
        }
        munmap(start + before + whole, huge_page - before);
        block = start + before;
        madvise(block, whole, MADV_HUGEPAGE);
        std::memcpy(block, &bytes, sizeof bytes);
        return block;
    }
#endif
    block = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes + gradient::kept_block_header)));
    if (block != nullptr) {
        std::memcpy(block, &bytes, sizeof bytes);
    }
    return block;
}

void free_block(unsigned char* block) {
#ifdef __linux__
    const uint64_t bytes = block_size(block);
    if (bytes + gradient::kept_block_header >= mapped_from) {
        munmap(block, static_cast<size_t>(bytes + gradient::kept_block_header));
        return;
    }
#endif
    std::free(block);
}

// Frees the oldest block kept; the guard is held.
void free_oldest() {
    unsigned char* oldest = kept_blocks.blocks[0];
    kept_blocks.bytes -= block_size(oldest);
    free_block(oldest);
    for (int k = 1; k < kept_blocks.count; ++k) {
        kept_blocks.blocks[k - 1] = kept_blocks.blocks[k];
    }
    --kept_blocks.count;
}

}  // namespace

unsigned char* gradient::take_block(uint64_t bytes) {
    lock_kept();
    int best = -1;
    for (int k = 0; k < kept_blocks.count; ++k) {
        const uint64_t size = block_size(kept_blocks.blocks[k]);
        if (size >= bytes && (best < 0 || size < block_size(kept_blocks.blocks[best]))) {
            best = k;
        }
    }
    unsigned char* block = nullptr;
    if (best >= 0) {
        block = kept_blocks.blocks[best];
        kept_blocks.bytes -= block_size(block);
        for (int k = best + 1; k < kept_blocks.count; ++k) {
            kept_blocks.blocks[k - 1] = kept_blocks.blocks[k];
        }
        --kept_blocks.count;
    }
    unlock_kept();
    if (block != nullptr) {
        return block;
    }
    // Sizes rounded up to a sixteenth of their power of two, so that plans
    // of about one size fit each other's blocks.
    uint64_t unit = 64;
    while (unit * 16 < bytes) {
        unit *= 2;
    }
    return new_block((bytes + unit - 1) / unit * unit);
}

void gradient::give_block(unsigned char* block) {
    const uint64_t bytes = block_size(block);
    lock_kept();
    const bool keep = bytes <= kept_bound;
    if (keep) {
        while (kept_blocks.count > 0 &&
               (kept_blocks.count == most_kept || kept_blocks.bytes + bytes > kept_bound)) {
            free_oldest();
        }
        kept_blocks.blocks[kept_blocks.count++] = block;
        kept_blocks.bytes += bytes;
    }
    unlock_kept();
    if (!keep) {
        free_block(block);
    }
}

int32_t gradient_set_kept_memory(int64_t bytes) {
    if (bytes < 0) {
        gradient::refuse("bytes must be at least 0, not %lld", static_cast<long long>(bytes));
        return -1;
    }
    lock_kept();
    kept_bound = static_cast<uint64_t>(bytes);
    while (kept_blocks.bytes > kept_bound) {
        free_oldest();
    }
    unlock_kept();
    return 0;
}

int64_t gradient_kept_memory(void) {
    lock_kept();
    const uint64_t bytes = kept_blocks.bytes;
    unlock_kept();
    return static_cast<int64_t>(bytes);
}

void gradient_release_kept_memory(void) {
    lock_kept();
    while (kept_blocks.count > 0) {
        free_oldest();
    }
    unlock_kept();
}
