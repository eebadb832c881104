// render_benchmark: the renderer against the straightforward reading of the
// law, on the two examples and a heavy scene at 640 x 480 in a 32-bit memory
// bitmap. Reports time per frame and per pixel-source (pixels x sources).
#include "bench_scenes.h"
#include "straightforward.h"

#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

using Renderer = void (*)(BITMAP*, const GradientSourceList*);

void render_scene(benchmark::State& state, Renderer render, const std::string& scene) {
    GradientSourceList list;
    build_named_scene(scene, &list);
    BITMAP* bitmap = create_bitmap_ex(32, 640, 480);
    for (auto _ : state) {
        render(bitmap, &list);
        benchmark::ClobberMemory();
    }
    const double pixel_sources = 640.0 * 480.0 * list.count;
    state.counters["sources"] = list.count;
    state.counters["per_pixel_source"] =
        benchmark::Counter(pixel_sources, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    destroy_bitmap(bitmap);
    source_list_clear(&list);
}

void register_all() {
    for (const char* scene : {"first", "second", "heavy"}) {
        benchmark::RegisterBenchmark((std::string("renderer/") + scene).c_str(), render_scene, render_gradient,
                                     std::string(scene))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("straightforward/") + scene).c_str(), render_scene,
                                     straightforward_render, std::string(scene))
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0) {
        return 1;
    }
    set_color_depth(32);
    register_all();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
