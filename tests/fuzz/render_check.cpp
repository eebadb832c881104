#include "render_check.h"

#include "reference_law.h"

#include <allegro.h>

#include <cstring>
#include <vector>

namespace {

constexpr size_t size_bytes = 2;
constexpr size_t source_bytes = 40;
constexpr size_t max_sources = 8;

SourceArgs decode_source(const uint8_t* bytes) {
    SourceArgs s;
    std::memcpy(&s.kind, bytes + 0, 4);
    std::memcpy(&s.mode, bytes + 4, 4);
    std::memcpy(&s.scale, bytes + 8, 4);
    std::memcpy(&s.exponent, bytes + 12, 4);
    std::memcpy(&s.x, bytes + 16, 4);
    std::memcpy(&s.y, bytes + 20, 4);
    std::memcpy(&s.red, bytes + 24, 4);
    std::memcpy(&s.green, bytes + 28, 4);
    std::memcpy(&s.blue, bytes + 32, 4);
    std::memcpy(&s.radius, bytes + 36, 4);
    return s;
}

}  // namespace

const char* check_render_input(const uint8_t* data, size_t size) {
    if (size < size_bytes) {
        return nullptr;
    }
    const int width = data[0] % 65;
    const int height = data[1] % 65;
    std::vector<SourceArgs> sources;
    for (size_t at = size_bytes; at + source_bytes <= size && sources.size() < max_sources; at += source_bytes) {
        sources.push_back(decode_source(data + at));
    }

    GradientSourceList list;
    source_list_init(&list);
    add_sources(&list, sources);
    if (list.count != static_cast<int32_t>(sources.size())) {
        source_list_clear(&list);
        return "the list lost a source";
    }

    // A sub-bitmap gives sizes of 0 too.
    BITMAP* parent = create_bitmap_ex(32, 64, 64);
    BITMAP* bitmap = create_sub_bitmap(parent, 0, 0, width, height);
    render_gradient(bitmap, &list);
    RgbImage picture = make_image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int pixel = getpixel(parent, x, y);
            picture.set(x, y, {getr32(pixel), getg32(pixel), getb32(pixel)});
        }
    }
    destroy_bitmap(bitmap);
    destroy_bitmap(parent);
    const bool same = picture.bytes == reference_picture(sources, width, height).bytes;

    source_list_clear(&list);
    if (list.count != 0 || list.head != nullptr) {
        return "the list is not empty after clearing";
    }
    return same ? nullptr : "the picture differs from the oracle";
}
