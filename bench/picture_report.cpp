// picture_report: the kept picture on the vector path in use (GRADIENT_SIMD
// picks it; bench/run runs this once a path), over the 1920 x 1080 scene of
// 16 sources whose point source of exponent 1.5 is put at the centre with a
// radius of 560, each figure the median of alternating rounds in one run:
//   - a whole picture, gradient_render_pixels on one thread;
//   - a move step: that source set 3 columns and 2 rows on (and back the
//     next round), and the box the change names resolved;
//   - a memcpy of that box's sums, 12 bytes a pixel;
//   - a recolour step and a reach step (radius 560 + 4 and back), each with
//     its box resolved.
// Prints: path whole_ms move_ms memcpy_ms recolour_ms reach_ms box_width
// box_height. Usage: picture_report
#include "bench_scenes.h"
#include "core.h"
#include "timing.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t width = 1920;
constexpr int32_t height = 1080;
constexpr int rounds = 41;

}  // namespace

int main() {
    GradientSourceList list;
    build_big_scene(&list);
    // The scene's sixth source (oldest first) is its point source of
    // exponent 1.5; the list holds the newest first.
    GradientSource* moving = list.head;
    for (int32_t i = list.count - 1; i > 5; --i) {
        moving = moving->next;
    }
    moving->x = width / 2;
    moving->y = height / 2;
    moving->radius = 560;
    const int32_t index = 5;

    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    GradientPicture* picture = gradient_picture_start(&list, width, height, 0, 0);
    if (picture == nullptr) {
        std::fprintf(stderr, "picture_report: no kept picture\n");
        return 1;
    }
    GradientSource source = *moving;
    GradientBox box{0, 0, 0, 0};
    auto step = [&] {
        if (gradient_picture_set(picture, index, &source, &box) != 0 ||
            gradient_picture_resolve(picture, &box, pixels.data() + static_cast<size_t>(box.top) * width + box.left,
                                     4 * width) != 0) {
            std::fprintf(stderr, "picture_report: a step failed\n");
            std::exit(1);
        }
    };
    // The first change sets the source afloat.
    source.x += 3;
    step();
    source.x -= 3;
    step();
    const GradientBox move_box = box;
    std::vector<int32_t> from(3 * static_cast<size_t>(box.width) * box.height, 1);
    std::vector<int32_t> to(from.size());

    std::vector<double> whole, move, copy, recolour, reach;
    for (int round = 0; round < rounds; ++round) {
        const int sign = round % 2 == 0 ? 1 : -1;
        whole.push_back(timed([&] { gradient_render_pixels(&list, pixels.data(), width, height, 4 * width); }));
        move.push_back(timed([&] {
            source.x += 3 * sign;
            source.y += 2 * sign;
            step();
        }));
        copy.push_back(timed([&] { std::memcpy(to.data(), from.data(), from.size() * sizeof(int32_t)); }));
        recolour.push_back(timed([&] {
            source.red = sign > 0 ? 90 : 150;
            source.green = sign > 0 ? 200 : 150;
            step();
        }));
        reach.push_back(timed([&] {
            source.radius += 4 * sign;
            step();
        }));
    }
    std::printf("%s %.3f %.3f %.3f %.3f %.3f %d %d\n", gradient_simd_path(), median_ms(whole), median_ms(move),
                median_ms(copy), median_ms(recolour), median_ms(reach), move_box.width, move_box.height);
    gradient_picture_stop(picture);
    source_list_clear(&list);
    return 0;
}
