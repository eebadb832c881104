// The native side of the browser benchmark: the medians of
// gradient_render_pixels for a scene file at a size, and of one drag step on
// channel sums (one source taken away at its place, added 10 pixels to the
// right, resolved), on the vector path that GRADIENT_SIMD chooses.
// Prints: path, render median in ms, drag step median in ms.
#include "core.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "scene_file.h"

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Work>
double median_ms(int runs, Work work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work(i);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return median(times);
}

void add(GradientSourceList* list, const SceneSource& s) {
    source_list_add(list, s.kind, s.mode, s.scale, s.exponent, s.x, s.y, s.red, s.green, s.blue, s.radius);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: native_time SCENE WIDTH HEIGHT RUNS\n");
        return 2;
    }
    std::ifstream file(argv[1]);
    std::stringstream text;
    text << file.rdbuf();
    std::vector<SceneSource> sources;
    SceneError error;
    if (!parse_scene(text.str(), &sources, &error)) {
        std::fprintf(stderr, "%s:%d:%d: %s\n", argv[1], error.line, error.column, error.message.c_str());
        return 2;
    }
    const int32_t width = std::atoi(argv[2]);
    const int32_t height = std::atoi(argv[3]);
    const int runs = std::atoi(argv[4]);

    GradientSourceList list;
    source_list_init(&list);
    for (const SceneSource& s : sources) {
        add(&list, s);
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    const double render = median_ms(runs, [&](int) { gradient_render_pixels(&list, pixels.data(), width, height, 4 * width); });

    // The moving source is the last point source; the rest stay in the sums.
    std::vector<int32_t> sums(static_cast<size_t>(width) * height * 3, 0);
    gradient_accumulate_region(&list, sums.data(), width, height, 12 * width, 0, 0, 1);
    SceneSource moving{};
    for (const SceneSource& s : sources) {
        if (s.kind == SOURCE_POINT) {
            moving = s;
        }
    }
    const double step = median_ms(runs, [&](int i) {
        GradientSourceList one;
        source_list_init(&one);
        add(&one, moving);
        gradient_accumulate_region(&one, sums.data(), width, height, 12 * width, 0, 0, -1);
        source_list_clear(&one);
        moving.x += i % 2 == 0 ? 10 : -10;
        add(&one, moving);
        gradient_accumulate_region(&one, sums.data(), width, height, 12 * width, 0, 0, 1);
        source_list_clear(&one);
        gradient_resolve(sums.data(), width, height, 12 * width, pixels.data(), 4 * width);
    });
    std::printf("%s %.3f %.3f\n", gradient_simd_path(), render, step);
    source_list_clear(&list);
    return 0;
}
