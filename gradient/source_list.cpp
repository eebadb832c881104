// The source list: a newest-first chain of heap records behind a header that
// the caller owns, and the record it stores, without a list.
#include "arguments.h"
#include "core.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr int32_t constant_radius = 100;

// 100 - level in wrapping 32-bit arithmetic. Only levels 0 to 100 land in
// 0 to 100; every other level acts as level 0.
int32_t constant_remainder(int32_t level) {
    const int32_t remainder = static_cast<int32_t>(uint32_t{GRADIENT_LEVEL_MAX} - static_cast<uint32_t>(level));
    return (remainder < 0 || remainder > GRADIENT_LEVEL_MAX) ? GRADIENT_LEVEL_MAX : remainder;
}

// The magnitude of radius; INT32_MIN has none in 32 bits and is kept.
int32_t radius_magnitude(int32_t radius) {
    if (radius == INT32_MIN) {
        return radius;
    }
    return radius < 0 ? -radius : radius;
}

// The record as the list stores it: the fields as given but for a constant
// source's level and every radius.
void store(GradientSource* source, int32_t kind, int32_t mode, float scale, float exponent, int32_t x, int32_t y,
           int32_t red, int32_t green, int32_t blue, int32_t radius) {
    source->kind = kind;
    source->mode = mode;
    source->scale = scale;
    source->exponent = exponent;
    source->x = x;
    source->y = y;
    source->red = red;
    source->green = green;
    source->blue = blue;
    source->radius = radius_magnitude(radius);
    if (kind == SOURCE_CONSTANT) {
        source->x = constant_remainder(x);
        source->radius = constant_radius;
    }
}

}  // namespace

int32_t source_list_init(GradientSourceList* list) {
    list->count = 0;
    list->head = nullptr;
    return 0;
}

int32_t source_list_add(GradientSourceList* list, int32_t kind, int32_t mode,
                        float scale, float exponent, int32_t x, int32_t y,
                        int32_t red, int32_t green, int32_t blue,
                        int32_t radius) {
    GradientSource* const older = list->head;
    auto* source = static_cast<GradientSource*>(std::malloc(sizeof(GradientSource)));
    if (source == nullptr) {
        gradient::refuse_as(GRADIENT_REFUSED_MEMORY, "memory for a source could not be had");
        return -1;
    }
    store(source, kind, mode, scale, exponent, x, y, red, green, blue, radius);
    source->next = older;
    list->count += 1;
    list->head = source;
    return 0;
}

int32_t gradient_source_stored(const GradientSource* given, GradientSource* stored) {
    if (!gradient::present(given, "given") || !gradient::present(stored, "stored")) {
        return -1;
    }
    const GradientSource g = *given;
    store(stored, g.kind, g.mode, g.scale, g.exponent, g.x, g.y, g.red, g.green, g.blue, g.radius);
    stored->next = nullptr;
    return 0;
}

int32_t source_list_clear(GradientSourceList* list) {
    GradientSource* source = list->head;
    while (source != nullptr) {
        GradientSource* const next = source->next;
        std::free(source);
        source = next;
    }
    list->count = 0;
    list->head = nullptr;
    return 0;
}
