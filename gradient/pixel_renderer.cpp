// The pixel renderer and the channel sums: the checks of their arguments,
// then one plan of the picture, rendered with the vector path in use.
#include "arguments.h"
#include "core.h"
#include "pixel_packing.h"
#include "vector_paths.h"

#include <cstddef>
#include <cstdint>

namespace {

int32_t render_into(const GradientSourceList* list, void* buffer, int32_t width, int32_t height, int32_t stride,
                    int32_t left, int32_t top, gradient::OutputKind kind) {
    gradient::PicturePlan plan;
    // The plan covers columns left .. left + width - 1 and rows top .. top + height - 1. Where no
    // plan can be made, -1 is returned and nothing is written.
    if (!gradient::plan_picture(list, left, width, top, height, &plan)) {
        return -1;
    }
    // The whole region is rendered as one span: height rows from top and the plan's columns 0 ..
    // width - 1, written stride bytes a row as kind tells.
    gradient::render_span(plan, top, height, 0, width,
                          gradient::Output{kind, static_cast<unsigned char*>(buffer), stride});
    // Released only after the span has been written from it.
    gradient::release_plan(&plan);
    return 0;
}

}  // namespace

int32_t gradient_render_region(const GradientSourceList* list, uint32_t* pixels, int32_t width, int32_t height,
                               int32_t stride, int32_t left, int32_t top) {
    // Four bytes a pixel, for ARGB8888.
    if (!gradient::present(list, "list") || !gradient::valid_region(pixels, width, height, stride, 4, left, top)) {
        return -1;
    }
    return render_into(list, pixels, width, height, stride, left, top, gradient::OUTPUT_PIXELS);
}

int32_t gradient_render_pixels(const GradientSourceList* list, uint32_t* pixels, int32_t width, int32_t height,
                               int32_t stride) {
    // The whole picture is the region whose corner is at 0, 0.
    return gradient_render_region(list, pixels, width, height, stride, 0, 0);
}

int32_t gradient_accumulate_region(const GradientSourceList* list, int32_t* sums, int32_t width, int32_t height,
                                   int32_t sums_stride, int32_t left, int32_t top, int32_t sign) {
    // Twelve bytes a pixel: three int32 sums.
    if (!gradient::present(list, "list") || !gradient::valid_region(sums, width, height, sums_stride, 12, left, top)) {
        return -1;
    }
    // Checked after the region. Only a valid sign reaches the choice below, where 1 adds and any
    // other valid sign takes away.
    if (!gradient::valid_sign(sign)) {
        return -1;
    }
    return render_into(list, sums, width, height, sums_stride, left, top,
                       sign == 1 ? gradient::OUTPUT_ADD_SUMS : gradient::OUTPUT_TAKE_SUMS);
}

int32_t gradient_resolve(const int32_t* sums, int32_t width, int32_t height, int32_t sums_stride,
                         uint32_t* pixels, int32_t stride) {
    // Both buffers are checked as regions at 0, 0: the sums at 12 bytes a pixel and the pixels at
    // 4.
    if (!gradient::valid_region(sums, width, height, sums_stride, 12, 0, 0) ||
        !gradient::valid_region(pixels, width, height, stride, 4, 0, 0)) {
        return -1;
    }
    // Resolving needs no plan: each row of sums is clamped and packed by the path in use.
    gradient::resolve_rows(reinterpret_cast<const unsigned char*>(sums), sums_stride, width, height,
                           reinterpret_cast<unsigned char*>(pixels), stride);
    return 0;
}
