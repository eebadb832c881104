// picture_report: the kept picture on the vector path in use (GRADIENT_SIMD
// picks it; bench/run runs this once a path), each figure the median of
// alternating rounds in one run, for each scene named:
//   - a whole picture, gradient_render_pixels on one thread;
//   - a move step: one point source set 3 columns and 2 rows on (and back
//     the next round), and the box the change names resolved;
//   - a memcpy of that box's sums, 12 bytes a pixel;
//   - a recolour step and a reach step (radius + 4 and back), each with its
//     box resolved;
//   - a gesture's first step: a move of the source in a picture kept anew,
//     once gradient_picture_prepare has said which source is about to
//     change (the call itself timed too, as what a face does ahead).
// The source dragged: in "big", the scene's point source of exponent 1.5,
// put at the centre with a radius of 560; in a scene drawn at random
// (random:SEED, designer:SEED, designer4k:SEED), one of its point sources
// drawn from the same seed, where it stands, as it is.
// Prints one line a scene: path scene whole_ms move_ms memcpy_ms
// recolour_ms reach_ms box_width box_height radius first_ms prepare_ms.
// Usage: picture_report SCENE... ("big" when none is named).
#include "bench_scenes.h"
#include "core.h"
#include "timing.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Fewer rounds for pictures of more than 4 megapixels.
constexpr int rounds = 41;
constexpr int large_rounds = 15;
constexpr int first_rounds = 5;

// The index (oldest first) of the source of list to drag
// (picked as the top of the file says), or -1 when the scene has none.
int32_t dragged_source(const std::string& name, GradientSourceList* list, int32_t width, int32_t height) {
    std::vector<GradientSource*> oldest_first(static_cast<size_t>(list->count));
    GradientSource* s = list->head;
    for (int32_t i = list->count - 1; i >= 0; --i, s = s->next) {
        oldest_first[static_cast<size_t>(i)] = s;
    }
    if (name == "big") {
        GradientSource* moving = oldest_first[5];
        moving->x = width / 2;
        moving->y = height / 2;
        moving->radius = 560;
        return 5;
    }
    std::vector<int32_t> points;
    for (size_t i = 0; i < oldest_first.size(); ++i) {
        if (oldest_first[i]->kind == SOURCE_POINT) {
            points.push_back(static_cast<int32_t>(i));
        }
    }
    if (points.empty()) {
        return -1;
    }
    std::mt19937 random(static_cast<unsigned>(std::strtoul(name.c_str() + name.find(':') + 1, nullptr, 10)));
    return points[std::uniform_int_distribution<size_t>(0, points.size() - 1)(random)];
}

bool report(const std::string& name) {
    GradientSourceList list;
    if (!build_named_scene(name, &list)) {
        std::fprintf(stderr, "picture_report: no scene %s\n", name.c_str());
        return false;
    }
    const int32_t width = scene_width(name);
    const int32_t height = scene_height(name);
    const int32_t index = dragged_source(name, &list, width, height);
    if (index < 0) {
        std::fprintf(stderr, "picture_report: scene %s has no point source\n", name.c_str());
        source_list_clear(&list);
        return false;
    }
    GradientSource* moving = list.head;
    for (int32_t i = list.count - 1; i > index; --i) {
        moving = moving->next;
    }

    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    GradientPicture* picture = gradient_picture_start(&list, width, height, 0, 0);
    if (picture == nullptr) {
        std::fprintf(stderr, "picture_report: no kept picture\n");
        source_list_clear(&list);
        return false;
    }
    GradientSource source = *moving;
    GradientBox box{0, 0, 0, 0};
    bool failed = false;
    auto step = [&] {
        failed = failed || gradient_picture_set(picture, index, &source, &box) != 0 ||
                 (box.width > 0 &&
                  gradient_picture_resolve(picture, &box, pixels.data() + static_cast<size_t>(box.top) * width + box.left,
                                           4 * width) != 0);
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
    const GradientSource original = source;
    const int round_count = int64_t{width} * height > (int64_t{4} << 20) ? large_rounds : rounds;
    for (int round = 0; round < round_count; ++round) {
        const int sign = round % 2 == 0 ? 1 : -1;
        whole.push_back(timed([&] { gradient_render_pixels(&list, pixels.data(), width, height, 4 * width); }));
        move.push_back(timed([&] {
            source.x += 3 * sign;
            source.y += 2 * sign;
            step();
        }));
        copy.push_back(timed([&] { std::memcpy(to.data(), from.data(), from.size() * sizeof(int32_t)); }));
        recolour.push_back(timed([&] {
            source.red = sign > 0 ? 255 - original.red : original.red;
            source.green = sign > 0 ? 255 - original.green : original.green;
            step();
        }));
        reach.push_back(timed([&] {
            source.radius += 4 * sign;
            step();
        }));
    }
    gradient_picture_stop(picture);

    // A gesture's first step, in pictures kept anew.
    std::vector<double> first, prepare;
    source = original;
    for (int round = 0; round < first_rounds && !failed; ++round) {
        picture = gradient_picture_start(&list, width, height, 0, 0);
        if (picture == nullptr) {
            failed = true;
            break;
        }
        prepare.push_back(timed([&] { failed = failed || gradient_picture_prepare(picture, index) != 0; }));
        first.push_back(timed([&] {
            source.x += 3;
            source.y += 2;
            step();
        }));
        source = original;
        gradient_picture_stop(picture);
    }
    source_list_clear(&list);
    if (failed) {
        std::fprintf(stderr, "picture_report: a step failed\n");
        return false;
    }
    std::printf("%s %s %.3f %.3f %.3f %.3f %.3f %d %d %d %.3f %.3f\n", gradient_simd_path(), name.c_str(),
                median_ms(whole), median_ms(move), median_ms(copy), median_ms(recolour), median_ms(reach),
                move_box.width, move_box.height, original.radius, median_ms(first), median_ms(prepare));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> names(argv + 1, argv + argc);
    if (names.empty()) {
        names.push_back("big");
    }
    for (const std::string& name : names) {
        if (!report(name)) {
            return 1;
        }
    }
    return 0;
}
