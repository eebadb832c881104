// gradient_render_parallel: bands of rows rendered on several threads. The
// bands are handed out through one atomic counter, so a thread that cannot be
// started leaves its share to those that run; the calling thread is always
// one of them.
#include "core.h"
#include "pixel_rows.h"

#include <atomic>
#include <cstddef>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <unistd.h>
#endif

namespace {

// More bands than threads, so that the last ones to finish wait little for
// a slow one.
constexpr int32_t bands_per_thread = 4;
// Caps the thread count, whether asked for or counted from the cores, and sizes the array of
// started threads in render_region_parallel.
constexpr int32_t most_threads = 256;

// Shared by every thread through one pointer; after the threads start only next_band changes, and
// each fetch_add on it claims one band.
struct Work {
    const GradientSourceList* list;
    unsigned char* pixels;
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    int32_t stride;
    int32_t band_rows;
    std::atomic<int32_t> next_band;
};

// Claims bands until one starts at or past height, so each thread returns after one failed claim.
// With height 10 and band_rows 3, bands 0 to 3 start at rows 0, 3, 6 and 9, band 3 gets one row,
// and band 4 (row 12) ends the loop.
void render_bands(Work* work) {
    for (;;) {
        const int32_t band = work->next_band.fetch_add(1, std::memory_order_relaxed);
        // The product is taken in 64 bits because the counter keeps rising past the last band,
        // once for each thread's final claim.
        const int64_t top = static_cast<int64_t>(band) * work->band_rows;
        if (top >= work->height) {
            return;
        }
        const auto rows = static_cast<int32_t>(top + work->band_rows > work->height ? work->height - top
                                                                                    : work->band_rows);
        gradient::render_rows(work->list, work->left, work->top + static_cast<int32_t>(top), work->width, rows,
                              work->pixels + static_cast<ptrdiff_t>(top) * work->stride, work->stride);
    }
}

int32_t core_count() {
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const long cores = static_cast<long>(info.dwNumberOfProcessors);
#else
    // sysconf gives -1 when the count is unknown, which the clamp below turns into 1.
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
#endif
    return cores < 1 ? 1 : (cores > most_threads ? most_threads : static_cast<int32_t>(cores));
}

#ifdef _WIN32
using Thread = HANDLE;
DWORD WINAPI thread_main(LPVOID work) {
    render_bands(static_cast<Work*>(work));
    return 0;
}
bool start_thread(Thread* thread, Work* work) {
    *thread = CreateThread(nullptr, 0, thread_main, work, 0, nullptr);
    return *thread != nullptr;
}
void join_thread(Thread thread) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}
#else
using Thread = pthread_t;
extern "C" void* thread_main(void* work) {
    render_bands(static_cast<Work*>(work));
    return nullptr;
}
bool start_thread(Thread* thread, Work* work) { return pthread_create(thread, nullptr, thread_main, work) == 0; }
void join_thread(Thread thread) { pthread_join(thread, nullptr); }
#endif

}  // namespace

int32_t gradient::render_region_parallel(const GradientSourceList* list, uint32_t* pixels, int32_t width,
                                         int32_t height, int32_t stride, int32_t left, int32_t top,
                                         int32_t threads) {
    if (threads < 0 || !valid_picture(list, pixels, width, height, stride, left, top)) {
        return -1;
    }
    // A threads of 0 means one thread per online core.
    const int32_t wanted = threads == 0 ? core_count() : (threads > most_threads ? most_threads : threads);
    const int32_t bands = wanted * bands_per_thread;
    // band_rows is height over bands rounded up. With height 1000 and 8 threads there are 32
    // bands, so band_rows is 32 and band_count is 32.
    Work work{list, reinterpret_cast<unsigned char*>(pixels), left, top, width, height, stride,
              height / bands + (height % bands != 0 ? 1 : 0), {0}};
    const int32_t band_count = (height + work.band_rows - 1) / work.band_rows;
    // The calling thread renders too, so one fewer helper is started, and no thread is started
    // beyond the bands. With height 2 and 8 threads there are 2 one-row bands and 1 helper.
    const int32_t helpers = (wanted < band_count ? wanted : band_count) - 1;

    Thread started[most_threads];
    int32_t running = 0;
    // Stops at the first thread that cannot be started; the running threads take its bands.
    while (running < helpers && start_thread(&started[running], &work)) {
        ++running;
    }
    // work lives on this stack, so every started thread is joined before the return.
    render_bands(&work);
    for (int32_t i = 0; i < running; ++i) {
        join_thread(started[i]);
    }
    return 0;
}

int32_t gradient_render_parallel(const GradientSourceList* list, uint32_t* pixels, int32_t width, int32_t height,
                                 int32_t stride, int32_t threads) {
    return gradient::render_region_parallel(list, pixels, width, height, stride, 0, 0, threads);
}
