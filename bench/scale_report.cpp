// scale_report: the renderers at sizes and thread counts, on the vector
// path in use, each figure the median of alternating rounds in one run:
//   first SCENE       the process's first gradient_render_pixels of the
//                     scene, then the median of warm ones: first_ms warm_ms
//   threads SCENE     one thread, gradient_render_parallel on every usable
//                     core and workers that last: one_ms parallel_ms
//                     workers_ms cores
//   4k SEED           the random scene of seed SEED scaled to 3840 x 2160
//                     (places and radii doubled): one thread whole, one
//                     thread in regions of 1024 x 512, and every core by
//                     workers that last: whole_ms regions_ms workers_ms cores
//   sizes SCENE       parallel against one thread from 1 x 1 to 7680 x 4320
//                     (the scene's places and radii scaled with the width):
//                     one line a size, width height one_ms parallel_ms
//   radial SEED       the 16 radial gradients of seed SEED at 3840 x 2160
//                     (build_radial_scene) on one thread and on every core
//                     by workers that last: one_ms workers_ms cores
//   radial-list SEED  those sources, one a line: x y radius red green blue
// Usage: scale_report first|threads|4k|sizes|radial|radial-list ARGUMENT
#include "bench_scenes.h"
#include "timing.h"
#include "usable_cores.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The list's sources with places and radii times factor.
void scale_list(GradientSourceList* list, double factor) {
    for (GradientSource* s = list->head; s != nullptr; s = s->next) {
        if (s->kind == SOURCE_CONSTANT) {
            continue;
        }
        s->x = static_cast<int32_t>(s->x * factor);
        s->y = static_cast<int32_t>(s->y * factor);
        s->radius = static_cast<int32_t>(s->radius * factor);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: scale_report first|threads|4k|sizes ARGUMENT\n");
        return 2;
    }
    const std::string what = argv[1];
    const std::string argument = argv[2];
    GradientSourceList list;
    const bool radial = what == "radial" || what == "radial-list";
    if (what == "4k") {
        build_random_scene(static_cast<unsigned>(std::strtoul(argument.c_str(), nullptr, 10)), &list);
        scale_list(&list, 2.0);
    } else if (radial) {
        build_radial_scene(static_cast<unsigned>(std::strtoul(argument.c_str(), nullptr, 10)), &list);
    } else if (!build_named_scene(argument, &list)) {
        std::fprintf(stderr, "scale_report: no scene %s\n", argument.c_str());
        return 2;
    }
    const int width = what == "4k" || radial ? 3840 : scene_width(argument);
    const int height = what == "4k" || radial ? 2160 : scene_height(argument);
    if (what == "radial-list") {
        for (const GradientSource* s = list.head; s != nullptr; s = s->next) {
            std::printf("%d %d %d %d %d %d\n", s->x, s->y, s->radius, s->red, s->green, s->blue);
        }
        source_list_clear(&list);
        return 0;
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    const int rounds = width * height > 4000000 ? 5 : width * height > 1000000 ? 7 : 15;
    const auto one_thread = [&] { gradient_render_pixels(&list, pixels.data(), width, height, 4 * width); };

    if (what == "first") {
        const double first = timed(one_thread);
        std::vector<double> warm;
        for (int round = 0; round < rounds; ++round) {
            warm.push_back(timed(one_thread));
        }
        std::printf("%.3f %.3f\n", first * 1e3, median_ms(warm));
    } else if (what == "radial") {
        GradientWorkers* workers = gradient_workers_start(0);
        std::vector<double> one, lasting;
        one_thread();
        for (int round = 0; round < rounds; ++round) {
            one.push_back(timed(one_thread));
            lasting.push_back(timed(
                [&] { gradient_workers_render(workers, &list, pixels.data(), width, height, 4 * width, 0, 0); }));
        }
        gradient_workers_stop(workers);
        std::printf("%.3f %.3f %d\n", median_ms(one), median_ms(lasting), gradient::usable_cores(256));
    } else if (what == "threads" || what == "4k") {
        GradientWorkers* workers = gradient_workers_start(0);
        const auto in_regions = [&] {
            for (int top = 0; top < height; top += 512) {
                for (int left = 0; left < width; left += 1024) {
                    gradient_render_region(&list, pixels.data() + static_cast<size_t>(top) * width + left,
                                           std::min(1024, width - left), std::min(512, height - top), 4 * width,
                                           left, top);
                }
            }
        };
        std::vector<double> one, other, lasting;
        one_thread();
        for (int round = 0; round < rounds; ++round) {
            one.push_back(timed(one_thread));
            if (what == "4k") {
                other.push_back(timed(in_regions));
            } else {
                other.push_back(
                    timed([&] { gradient_render_parallel(&list, pixels.data(), width, height, 4 * width, 0); }));
            }
            lasting.push_back(timed(
                [&] { gradient_workers_render(workers, &list, pixels.data(), width, height, 4 * width, 0, 0); }));
        }
        gradient_workers_stop(workers);
        std::printf("%.3f %.3f %.3f %d\n", median_ms(one), median_ms(other), median_ms(lasting), gradient::usable_cores(256));
    } else if (what == "sizes") {
        const int sizes[][2] = {{1, 1}, {16, 16}, {64, 48}, {160, 120}, {320, 240}, {640, 480},
                                {1280, 720}, {1920, 1080}, {3840, 2160}, {7680, 4320}};
        for (const auto& size : sizes) {
            source_list_clear(&list);
            build_named_scene(argument, &list);
            scale_list(&list, static_cast<double>(size[0]) / width);
            const int w = size[0];
            const int h = size[1];
            std::vector<uint32_t> picture(static_cast<size_t>(w) * h);
            const int n = w * h > 4000000 ? 3 : w * h > 100000 ? 7 : 41;
            std::vector<double> one, parallel;
            gradient_render_pixels(&list, picture.data(), w, h, 4 * w);
            for (int round = 0; round < n; ++round) {
                one.push_back(timed([&] { gradient_render_pixels(&list, picture.data(), w, h, 4 * w); }));
                parallel.push_back(timed([&] { gradient_render_parallel(&list, picture.data(), w, h, 4 * w, 0); }));
            }
            std::printf("%d %d %.4f %.4f\n", w, h, median_ms(one), median_ms(parallel));
        }
    } else {
        std::fprintf(stderr, "scale_report: no report %s\n", what.c_str());
        return 2;
    }
    source_list_clear(&list);
    return 0;
}
