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
// Prints one line a scene: path scene width height sources pixels_ms
// parallel_ms render_gradient_ms makecol_putpixel_ms straightforward_ms
// floor_ms. Usage: path_report SCENE...
#include "bench_scenes.h"
#include "divider_probe.h"
#include "law.h"
#include "straightforward.h"

#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double median_ms(std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2] * 1e3;
}

template <class Work>
double timed(Work work) {
    const double start = seconds_now();
    work();
    return seconds_now() - start;
}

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

// The scene's roots and divisions, by the law's own distance and range test.
void count_divider_work(const GradientSourceList* list, int width, int height, double* roots, double* divisions) {
    *roots = 0;
    *divisions = 0;
    for (const GradientSource* s = list->head; s != nullptr; s = s->next) {
        if (s->kind == SOURCE_POINT) {
            *roots += static_cast<double>(width) * height;
        }
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const float d = gradient::source_distance(x, y, s);
                if (s->radius != 0 && static_cast<double>(s->radius) >= static_cast<double>(d)) {
                    *divisions += 1;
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

    std::vector<double> one_thread, parallel, gradient, alone, straightforward;
    for (int round = 0; round < rounds; ++round) {
        one_thread.push_back(timed([&] { gradient_render_pixels(&list, pixels.data(), width, height, 4 * width); }));
        parallel.push_back(
            timed([&] { gradient_render_parallel(&list, pixels.data(), width, height, 4 * width, 0); }));
        gradient.push_back(timed([&] { render_gradient(bitmap, &list); }));
        alone.push_back(timed([&] { makecol_putpixel_alone(bitmap, pixels); }));
        straightforward.push_back(timed([&] { straightforward_render(bitmap, &list); }));
    }
    double roots = 0;
    double divisions = 0;
    count_divider_work(&list, width, height, &roots, &divisions);
    const double floor_ms = (roots * divider.sqrt_ns + divisions * divider.division_ns) * 1e-6;

    std::printf("%s %s %d %d %d %.3f %.3f %.3f %.3f %.3f %.3f\n", gradient_simd_path(), scene.c_str(), width,
                height, list.count, median_ms(one_thread), median_ms(parallel), median_ms(gradient),
                median_ms(alone), median_ms(straightforward), floor_ms);
    destroy_bitmap(bitmap);
    source_list_clear(&list);
}

}  // namespace

int main(int argc, char** argv) {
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
