// Channel sums as pixels, written once over a lane type L (lanes_*.h) and
// compiled once a row of the table of paths (vector_paths.h) with that
// row's instruction set: included by the path's file alone, so that every
// packing with vector instructions is a path's. The sums come as a chunk's,
// red, green and blue apart, or as a row of interleaved sums, three int32 a
// pixel. Either way the lanes' saturating packs, to signed 16 bits and then
// to unsigned 8 bits, together clamp each sum to 0-255 as pixel_of does,
// and the bytes are then put in their places in the ARGB8888 words: the
// same integer steps as pixel_of's, the same pixels.
#ifndef GRADIENT_PATH_PACKING_H
#define GRADIENT_PATH_PACKING_H

#include "chunk_output.h"
#include "law.h"
#include "pixel_packing.h"

#include <cstddef>
#include <cstdint>

namespace gradient {
namespace {

// count pixels from interleaved sums, with term (three int32 a pixel too;
// null for none) added to them on the way, wrapping: four at a time by the
// lanes' quads (L::add_quads wraps as wrapping_sum does).
template <class L>
void resolve_sums_here(const int32_t* sums, const int32_t* term, int32_t count, uint32_t* pixels) {
    int32_t k = 0;
    if (term == nullptr) {
        for (; k + 4 <= count; k += 4, sums += 12) {
            L::store_interleaved_four(L::load_quad(sums), L::load_quad(sums + 4), L::load_quad(sums + 8), pixels + k);
        }
    } else {
        for (; k + 4 <= count; k += 4, sums += 12, term += 12) {
            L::store_interleaved_four(L::add_quads(L::load_quad(sums), L::load_quad(term)),
                                      L::add_quads(L::load_quad(sums + 4), L::load_quad(term + 4)),
                                      L::add_quads(L::load_quad(sums + 8), L::load_quad(term + 8)), pixels + k);
        }
    }
    for (; k < count; ++k, sums += 3) {
        if (term == nullptr) {
            pixels[k] = pixel_of(sums[0], sums[1], sums[2]);
        } else {
            pixels[k] = pixel_of(wrapping_sum(sums[0], term[0]), wrapping_sum(sums[1], term[1]),
                                 wrapping_sum(sums[2], term[2]));
            term += 3;
        }
    }
}

// count ARGB8888 pixels as the bytes R, G, B, A in place: red and blue
// swapped in each little-endian word (whose bytes are B, G, R, A). One
// loop of whole words, which the path's instruction set vectorises.
inline void rgba_bytes_here(uint32_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        pixels[i] = (p & 0xFF00FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
    }
}

// The first count columns of a chunk's sums as pixels, four at a time.
template <class L>
void pack_chunk(const ChunkSums& sums, int count, uint32_t* out) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        L::store_planar_four(L::load_quad(sums.red + i), L::load_quad(sums.green + i), L::load_quad(sums.blue + i),
                             out + i);
    }
    for (; i < count; ++i) {
        out[i] = pixel_of(sums.red[i], sums.green[i], sums.blue[i]);
    }
}

// Writes count columns of sums to row j of out, from its column from on.
template <class L>
void write_chunk(const ChunkSums& sums, int count, const Output& out, int32_t j, int32_t from) {
    unsigned char* row = out.rows + static_cast<ptrdiff_t>(j) * out.stride;
    if (out.kind == OUTPUT_PIXELS) {
        pack_chunk<L>(sums, count, reinterpret_cast<uint32_t*>(row) + from);
        return;
    }
    int32_t* at = reinterpret_cast<int32_t*>(row) + 3 * static_cast<ptrdiff_t>(from);
    if (out.kind == OUTPUT_ADD_SUMS) {
        for (int i = 0; i < count; ++i, at += 3) {
            at[0] = wrapping_sum(at[0], sums.red[i]);
            at[1] = wrapping_sum(at[1], sums.green[i]);
            at[2] = wrapping_sum(at[2], sums.blue[i]);
        }
    } else {
        for (int i = 0; i < count; ++i, at += 3) {
            at[0] = wrapping_difference(at[0], sums.red[i]);
            at[1] = wrapping_difference(at[1], sums.green[i]);
            at[2] = wrapping_difference(at[2], sums.blue[i]);
        }
    }
}

}  // namespace
}  // namespace gradient

#endif
