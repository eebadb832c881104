// path_report: the renderers on the vector path in use (GRADIENT_SIMD picks
// it; bench/run runs this once a path), with the figures to judge them by,
// all measured in one run, each the median of alternating rounds:
//   - gradient_render_pixels on one thread, gradient_render_parallel on every
//     core, render_gradient into a 32-bit memory bitmap, and the
//     straightforward reading of the law;
//   - makecol, putpixel and the Escape test alone over the same bitmap: the
//     part of render_gradient that is not the law;
//   - the divider floor: this machine's cost of a square root and of a
//     division per lane at the path's width, times the scene's roots (pixels
//     x point sources) and divisions (pixels x sources that count there).
//   - the floor with pow: the divider floor plus a call of the platform's pow
//     per pixel and source that counts there with an exponent other than 0,
//     1 and 2;
//   - gradient_workers_render on workers started once, one a usable core;
//   - a drag step: one point source taken away from kept channel sums at its
//     old place, added at a new one, and the sums resolved in the box its
//     reach spans at either place.
// Prints one line a scene: path scene width height sources pixels_ms
// parallel_ms render_gradient_ms makecol_putpixel_ms straightforward_ms
// floor_ms workers_ms drag_ms pow_floor_ms (a scene drawn at random,
// random:SEED, has its render_gradient, makecol_putpixel, straightforward
// and drag figures 0: not measured). Usage: path_report SCENE...;
// path_report --paths prints the names of every vector path of the table.
#include "bench_scenes.h"
#include "divider_probe.h"
#include "law.h"
#include "straightforward.h"
#include "timing.h"

#include <allegro.h>

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// What render_gradient does beyond the law: pack each pixel's channels with
// makecol, write it with putpixel, look at Escape.
void makecol_putpixel_alone(BITMAP* bitmap, const std::vector<uint32_t>& pixels) {
    for (int y = 0; y < bitmap->h; ++y) {
        for (int x = 0; x < bitmap->w; ++x) {
            const uint32_t pixel = pixels[static_cast<size_t>(y) * bitmap->w + x];
            putpixel(bitmap, x, y,
                     makecol(static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                             static_cast<int>(pixel & 0xFF)));
            if (key[KEY_ESC] != 0) {
                break;
            }
        }
    }
}

// The straightforward reading's unavoidable work in the scene: a root per
// pixel and point source, and where the source counts (by the law's own
// distance and range test) a division, and a call of pow when its exponent
// is not 0, 1 or 2.
void count_floor_work(const GradientSourceList* list, int width, int height, double* roots, double* divisions,
                      double* powers) {
    *roots = 0;
    *divisions = 0;
    *powers = 0;
    for (const GradientSource* s = list->head; s != nullptr; s = s->next) {
        if (s->kind == SOURCE_POINT) {
            *roots += static_cast<double>(width) * height;
        }
        const bool needs_pow = gradient::power_rule(s->exponent) == gradient::POWER_LIBRARY;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const float d = gradient::source_distance(x, y, s);
                if (s->radius != 0 && static_cast<double>(s->radius) >= static_cast<double>(d)) {
                    *divisions += 1;
                    *powers += needs_pow;
                }
            }
        }
    }
}

void report(const std::string& scene, const DividerCost& divider) {
    GradientSourceList list;
    build_named_scene(scene, &list);
    const int width = scene_width(scene);
    const int height = scene_height(scene);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    BITMAP* bitmap = create_bitmap_ex(32, width, height);
    const int rounds = width * height > 1000000 ? 5 : 15;
    // Scenes drawn at random are measured for the pixel renderer and the
    // threads alone (the other figures print as 0).
    const bool every_renderer = scene.rfind("random:", 0) != 0;

    // A drag step, as an interactive program takes it: the scene's first
    // point source is taken away from the kept sums at its place and added
    // 37 columns and 23 rows on (and back again the next round), then the
    // pixels of the box that its reach spans at either place are resolved;
    // the sums elsewhere have not changed.
    GradientSource* moving = list.head;
    while (moving != nullptr && moving->kind != SOURCE_POINT) {
        moving = moving->next;
    }
    std::vector<int32_t> sums(3 * static_cast<size_t>(width) * height, 0);
    gradient_accumulate_region(&list, sums.data(), width, height, 12 * width, 0, 0, 1);
    GradientSourceList alone_list{1, nullptr};
    GradientSource lone{};
    if (moving != nullptr) {
        lone = *moving;
        lone.next = nullptr;
        alone_list.head = &lone;
    }
    auto drag_step = [&](int step) {
        const int64_t left = std::max<int64_t>(0, std::min<int64_t>(lone.x, lone.x + step * 37) - lone.radius);
        const int64_t top = std::max<int64_t>(0, std::min<int64_t>(lone.y, lone.y + step * 23) - lone.radius);
        const int64_t right = std::min<int64_t>(width, std::max<int64_t>(lone.x, lone.x + step * 37) + lone.radius + 1);
        const int64_t bottom = std::min<int64_t>(height, std::max<int64_t>(lone.y, lone.y + step * 23) + lone.radius + 1);
        gradient_accumulate_region(&alone_list, sums.data(), width, height, 12 * width, 0, 0, -1);
        lone.x += step * 37;
        lone.y += step * 23;
        gradient_accumulate_region(&alone_list, sums.data(), width, height, 12 * width, 0, 0, 1);
        if (left < right && top < bottom) {
            gradient_resolve(sums.data() + 3 * (top * width + left), static_cast<int32_t>(right - left),
                             static_cast<int32_t>(bottom - top), 12 * width, pixels.data() + top * width + left,
                             4 * width);
        }
    };

    GradientWorkers* workers = gradient_workers_start(0);
    std::vector<double> one_thread, parallel, lasting, drag, gradient, alone, straightforward;
    for (int round = 0; round < rounds; ++round) {
        one_thread.push_back(timed([&] { gradient_render_pixels(&list, pixels.data(), width, height, 4 * width); }));
        parallel.push_back(
            timed([&] { gradient_render_parallel(&list, pixels.data(), width, height, 4 * width, 0); }));
        lasting.push_back(
            timed([&] { gradient_workers_render(workers, &list, pixels.data(), width, height, 4 * width, 0, 0); }));
        if (!every_renderer) {
            drag.push_back(0);
            gradient.push_back(0);
            alone.push_back(0);
            straightforward.push_back(0);
            continue;
        }
        drag.push_back(timed([&] { drag_step(round % 2 == 0 ? 1 : -1); }));
        gradient.push_back(timed([&] { render_gradient(bitmap, &list); }));
        alone.push_back(timed([&] { makecol_putpixel_alone(bitmap, pixels); }));
        straightforward.push_back(timed([&] { straightforward_render(bitmap, &list); }));
    }
    gradient_workers_stop(workers);
    double roots = 0;
    double divisions = 0;
    double powers = 0;
    count_floor_work(&list, width, height, &roots, &divisions, &powers);
    const double floor_ms = (roots * divider.sqrt_ns + divisions * divider.division_ns) * 1e-6;
    const double pow_floor_ms = floor_ms + powers * divider.pow_ns * 1e-6;

    std::printf("%s %s %d %d %d %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", gradient_simd_path(), scene.c_str(),
                width, height, list.count, median_ms(one_thread), median_ms(parallel), median_ms(gradient),
                median_ms(alone), median_ms(straightforward), floor_ms, median_ms(lasting), median_ms(drag),
                pow_floor_ms);
    destroy_bitmap(bitmap);
    source_list_clear(&list);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--paths") {
#define GRADIENT_PRINT_PATH(name, lanes, feature, options) std::printf("%s\n", #name);
        GRADIENT_VECTOR_PATHS(GRADIENT_PRINT_PATH)
#undef GRADIENT_PRINT_PATH
        return 0;
    }
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) {
        return 1;
    }
    set_color_depth(32);
    // The path is chosen at the first rendering; the probe needs its name.
    GradientSourceList empty;
    source_list_init(&empty);
    uint32_t pixel = 0;
    gradient_render_pixels(&empty, &pixel, 1, 1, 4);
    const DividerCost divider = probe_divider(gradient_simd_path());
    for (int i = 1; i < argc; ++i) {
        report(argv[i], divider);
    }
    return 0;
}
