// Workers that last: threads started once and handed one picture after
// another. A picture is planned once by the caller's thread; its bands of
// rows go out through one atomic counter to the workers and the caller's
// thread, which renders too, so a worker that could not be started leaves
// its share to the others. gradient_render_parallel is a start, a render
// and a stop.
#include "arguments.h"
#include "core.h"
#include "picture_plan.h"
#include "usable_cores.h"
#include "vector_paths.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace {

// More bands than threads, so that the last ones to finish wait little for
// a slow one.
constexpr int32_t bands_per_thread = 4;

struct Job {
    const gradient::PicturePlan* plan;
    unsigned char* pixels;
    ptrdiff_t stride;
    int32_t top;
    int32_t height;
    int32_t band_rows;
    std::atomic<int32_t> next_band;
};

void render_bands(Job* job) {
    for (;;) {
        const int32_t band = job->next_band.fetch_add(1, std::memory_order_relaxed);
        const int64_t first = static_cast<int64_t>(band) * job->band_rows;
        if (first >= job->height) {
            return;
        }
        const auto rows = static_cast<int32_t>(first + job->band_rows > job->height ? job->height - first
                                                                                   : job->band_rows);
        gradient::render_span(*job->plan, job->top + static_cast<int32_t>(first), rows, 0, job->plan->width,
                              gradient::Output{gradient::OUTPUT_PIXELS, job->pixels + first * job->stride,
                                               job->stride});
    }
}

#ifdef _WIN32
using Thread = HANDLE;
using Lock = SRWLOCK;
using Signal = CONDITION_VARIABLE;
void make_sync(Lock* lock, Signal* signal) {
    InitializeSRWLock(lock);
    InitializeConditionVariable(signal);
}
void end_sync(Lock*, Signal*) {}
void lock(Lock* l) { AcquireSRWLockExclusive(l); }
void unlock(Lock* l) { ReleaseSRWLockExclusive(l); }
void wait(Signal* s, Lock* l) { SleepConditionVariableSRW(s, l, INFINITE, 0); }
void wake_all(Signal* s) { WakeAllConditionVariable(s); }
#else
using Thread = pthread_t;
using Lock = pthread_mutex_t;
using Signal = pthread_cond_t;
void make_sync(Lock* lock, Signal* signal) {
    pthread_mutex_init(lock, nullptr);
    pthread_cond_init(signal, nullptr);
}
void end_sync(Lock* lock, Signal* signal) {
    pthread_cond_destroy(signal);
    pthread_mutex_destroy(lock);
}
void lock(Lock* l) { pthread_mutex_lock(l); }
void unlock(Lock* l) { pthread_mutex_unlock(l); }
void wait(Signal* s, Lock* l) { pthread_cond_wait(s, l); }
void wake_all(Signal* s) { pthread_cond_broadcast(s); }
#endif

}  // namespace

struct GradientWorkers {
    int32_t started;  // threads beside the caller's
    Thread threads[GRADIENT_THREADS_MAX];
    Lock guard;
    Signal changed;
    // Under guard: a new job is published by a new generation; busy counts the
    // workers still on it.
    uint64_t generation;
    Job* job;
    int32_t busy;
    bool stopping;
};

namespace {

void work(GradientWorkers* w) {
    uint64_t seen = 0;
    lock(&w->guard);
    for (;;) {
        while (w->generation == seen && !w->stopping) {
            wait(&w->changed, &w->guard);
        }
        if (w->stopping) {
            break;
        }
        seen = w->generation;
        Job* job = w->job;
        unlock(&w->guard);
        render_bands(job);
        lock(&w->guard);
        if (--w->busy == 0) {
            wake_all(&w->changed);
        }
    }
    unlock(&w->guard);
}

#ifdef _WIN32
DWORD WINAPI thread_main(LPVOID workers) {
    work(static_cast<GradientWorkers*>(workers));
    return 0;
}
bool start_thread(Thread* thread, GradientWorkers* w) {
    *thread = CreateThread(nullptr, 0, thread_main, w, 0, nullptr);
    return *thread != nullptr;
}
void join_thread(Thread thread) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}
#else
extern "C" void* thread_main(void* workers) {
    work(static_cast<GradientWorkers*>(workers));
    return nullptr;
}
bool start_thread(Thread* thread, GradientWorkers* w) { return pthread_create(thread, nullptr, thread_main, w) == 0; }
void join_thread(Thread thread) { pthread_join(thread, nullptr); }
#endif

}  // namespace

GradientWorkers* gradient_workers_start(int32_t threads) {
    if (!gradient::valid_threads(threads)) {
        return nullptr;
    }
    auto* w = static_cast<GradientWorkers*>(std::malloc(sizeof(GradientWorkers)));
    if (w == nullptr) {
        gradient::refuse("memory for the workers could not be had");
        return nullptr;
    }
    w->started = 0;
    w->generation = 0;
    w->job = nullptr;
    w->busy = 0;
    w->stopping = false;
    make_sync(&w->guard, &w->changed);
    const int32_t wanted = threads == 0 ? gradient::usable_cores(GRADIENT_THREADS_MAX) : threads;
    while (w->started < wanted - 1 && start_thread(&w->threads[w->started], w)) {
        ++w->started;
    }
    return w;
}

int32_t gradient_workers_render(GradientWorkers* workers, const GradientSourceList* list, uint32_t* pixels,
                                int32_t width, int32_t height, int32_t stride, int32_t left, int32_t top) {
    if (!gradient::present(workers, "workers") || !gradient::present(list, "list") ||
        !gradient::valid_region(pixels, width, height, stride, 4, left, top)) {
        return -1;
    }
    gradient::PicturePlan plan;
    if (!gradient::plan_picture(list, left, width, top, height, &plan)) {
        return -1;
    }
    const int32_t bands = (workers->started + 1) * bands_per_thread;
    Job job{&plan, reinterpret_cast<unsigned char*>(pixels), stride, top, height,
            height / bands + (height % bands != 0 ? 1 : 0), {0}};
    // Workers only for pictures of more than one band.
    const bool shared = workers->started > 0 && job.band_rows < height;
    if (shared) {
        lock(&workers->guard);
        workers->job = &job;
        workers->busy = workers->started;
        ++workers->generation;
        wake_all(&workers->changed);
        unlock(&workers->guard);
    }
    render_bands(&job);
    if (shared) {
        lock(&workers->guard);
        while (workers->busy > 0) {
            wait(&workers->changed, &workers->guard);
        }
        unlock(&workers->guard);
    }
    gradient::release_plan(&plan);
    return 0;
}

void gradient_workers_stop(GradientWorkers* workers) {
    if (workers == nullptr) {
        return;
    }
    lock(&workers->guard);
    workers->stopping = true;
    wake_all(&workers->changed);
    unlock(&workers->guard);
    for (int32_t i = 0; i < workers->started; ++i) {
        join_thread(workers->threads[i]);
    }
    end_sync(&workers->guard, &workers->changed);
    std::free(workers);
}

int32_t gradient_render_parallel(const GradientSourceList* list, uint32_t* pixels, int32_t width, int32_t height,
                                 int32_t stride, int32_t threads) {
    if (!gradient::valid_threads(threads) || !gradient::present(list, "list") ||
        !gradient::valid_region(pixels, width, height, stride, 4, 0, 0)) {
        return -1;
    }
    GradientWorkers* workers = gradient_workers_start(threads);
    if (workers == nullptr) {
        return gradient_render_pixels(list, pixels, width, height, stride);
    }
    const int32_t result = gradient_workers_render(workers, list, pixels, width, height, stride, 0, 0);
    gradient_workers_stop(workers);
    return result;
}
