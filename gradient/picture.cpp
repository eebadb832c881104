// The kept picture: the region's channel sums and copies of its sources,
// changed source by source over the boxes that the changes reach.
#include "core.h"
#include "picture_rows.h"
#include "source_reach.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

struct GradientPicture {
    int32_t width;
    int32_t height;
    int32_t left;
    int32_t top;
    int32_t* sums;  // three int32 a pixel, rows 3 * width apart
    GradientSource* sources;  // oldest first; next is not used
    int32_t count;
    int32_t capacity;
};

namespace {

bool same_source(const GradientSource& a, const GradientSource& b) {
    GradientSource x = a;
    GradientSource y = b;
    x.next = nullptr;
    y.next = nullptr;
    return std::memcmp(&x, &y, sizeof x) == 0;
}

// The record that takes source away when added: a subtracting record for an
// adding one and the other way round. Truncation toward zero commutes with
// negation, and the law's rule for products beyond 32 and 64 bits gives the
// negation modulo 2^32 too (a product of -2^63 gives 0 both ways), so its
// contribution is the negation of source's, wrapped.
GradientSource undoing(const GradientSource& source) {
    GradientSource u = source;
    if (u.mode == BLEND_ADD) {
        u.mode = BLEND_SUBTRACT;
    } else if (u.mode == BLEND_SUBTRACT) {
        u.mode = BLEND_ADD;
    }
    u.next = nullptr;
    return u;
}

// Adds the records of list to the sums over box (the region's coordinates).
bool accumulate(GradientPicture* p, const GradientSourceList* list, const GradientBox& box) {
    if (gradient::box_is_empty(box) || list->count == 0) {
        return true;
    }
    int32_t* corner = p->sums + 3 * (static_cast<ptrdiff_t>(box.top) * p->width + box.left);
    return gradient_accumulate_region(list, corner, box.width, box.height, 12 * p->width, p->left + box.left,
                                      p->top + box.top, 1) == 0;
}

}  // namespace

GradientPicture* gradient_picture_start(const GradientSourceList* list, int32_t width, int32_t height,
                                        int32_t left, int32_t top) {
    if (list == nullptr || width < 1 || height < 1 || static_cast<int64_t>(left) + width > INT32_MAX ||
        static_cast<int64_t>(top) + height > INT32_MAX) {
        return nullptr;
    }
    // The sums' rows are passed to the accumulation with a 32-bit stride.
    if (width > INT32_MAX / 12) {
        return nullptr;
    }
    const uint64_t sum_bytes = 12u * static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    if (sum_bytes > static_cast<uint64_t>(PTRDIFF_MAX)) {
        return nullptr;
    }
    int32_t count = 0;
    for (const GradientSource* s = list->head; count < list->count && s != nullptr; s = s->next) {
        ++count;
    }
    auto* p = static_cast<GradientPicture*>(std::malloc(sizeof(GradientPicture)));
    if (p == nullptr) {
        return nullptr;
    }
    *p = GradientPicture{width, height, left, top, nullptr, nullptr, count, count};
    p->sums = static_cast<int32_t*>(std::malloc(static_cast<size_t>(sum_bytes)));
    p->sources = count > 0 ? static_cast<GradientSource*>(std::malloc(sizeof(GradientSource) * count)) : nullptr;
    if (p->sums == nullptr || (count > 0 && p->sources == nullptr)) {
        gradient_picture_stop(p);
        return nullptr;
    }
    int32_t at = count;
    for (const GradientSource* s = list->head; at > 0; s = s->next) {
        p->sources[--at] = *s;
        p->sources[at].next = nullptr;
    }
    std::memset(p->sums, 0, static_cast<size_t>(sum_bytes));
    if (!accumulate(p, list, GradientBox{0, 0, width, height})) {
        gradient_picture_stop(p);
        return nullptr;
    }
    return p;
}

int32_t gradient_picture_count(const GradientPicture* picture) { return picture == nullptr ? 0 : picture->count; }

int32_t gradient_picture_set(GradientPicture* picture, int32_t index, const GradientSource* source,
                             GradientBox* changed) {
    GradientPicture* p = picture;
    if (p == nullptr || index < 0 || index > p->count || (index == p->count && source == nullptr)) {
        return -1;
    }
    const bool adding = index == p->count;
    if (adding && p->count == INT32_MAX) {
        return -1;
    }
    if (!adding && source != nullptr && same_source(p->sources[index], *source)) {
        if (changed != nullptr) {
            *changed = GradientBox{0, 0, 0, 0};
        }
        return 0;
    }
    if (adding && p->count == p->capacity) {
        const int32_t capacity = p->capacity < INT32_MAX / 2 ? 2 * p->capacity + 4 : INT32_MAX;
        void* grown = std::realloc(p->sources, sizeof(GradientSource) * static_cast<size_t>(capacity));
        if (grown == nullptr) {
            return -1;
        }
        p->sources = static_cast<GradientSource*>(grown);
        p->capacity = capacity;
    }

    // The old record taken away and the new one added in one accumulation
    // over both reaches, which either succeeds or changes nothing.
    GradientSource records[2];
    GradientSourceList list{0, nullptr};
    GradientBox box{0, 0, 0, 0};
    if (source != nullptr) {
        records[0] = *source;
        records[0].next = nullptr;
        list = GradientSourceList{1, &records[0]};
        box = gradient::reach_box(&records[0], p->width, p->height, p->left, p->top);
    }
    if (!adding) {
        records[1] = undoing(p->sources[index]);
        records[1].next = list.head;
        list = GradientSourceList{list.count + 1, &records[1]};
        box = gradient::box_union(box, gradient::reach_box(&records[1], p->width, p->height, p->left, p->top));
    }
    if (!accumulate(p, &list, box)) {
        return -1;
    }

    if (source == nullptr) {
        std::memmove(p->sources + index, p->sources + index + 1,
                     sizeof(GradientSource) * static_cast<size_t>(p->count - index - 1));
        --p->count;
    } else {
        p->sources[index] = records[0];
        p->count += adding ? 1 : 0;
    }
    if (changed != nullptr) {
        *changed = gradient::box_is_empty(box) ? GradientBox{0, 0, 0, 0} : box;
    }
    return 0;
}

int32_t gradient_picture_resolve(const GradientPicture* picture, const GradientBox* box, uint32_t* pixels,
                                 int32_t stride) {
    if (picture == nullptr || pixels == nullptr) {
        return -1;
    }
    const GradientBox b = box != nullptr ? *box : GradientBox{0, 0, picture->width, picture->height};
    if (b.width < 1 || b.height < 1 || b.left < 0 || b.top < 0 || b.left > picture->width - b.width ||
        b.top > picture->height - b.height) {
        return -1;
    }
    if (stride < 0 || stride / 4 < b.width || stride % 4 != 0) {
        return -1;
    }
    auto* out = reinterpret_cast<unsigned char*>(pixels);
    for (int32_t j = 0; j < b.height; ++j) {
        const int32_t* row = picture->sums + 3 * (static_cast<ptrdiff_t>(b.top + j) * picture->width + b.left);
        gradient::resolve_sums(row, b.width, reinterpret_cast<uint32_t*>(out + static_cast<ptrdiff_t>(j) * stride));
    }
    return 0;
}

void gradient_picture_stop(GradientPicture* picture) {
    if (picture == nullptr) {
        return;
    }
    std::free(picture->sums);
    std::free(picture->sources);
    std::free(picture);
}
