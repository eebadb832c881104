// Workers that last: threads started once and handed one picture after
// another. A picture is planned once by the caller's thread, its tables'
// values left to fill; as many threads as its work pays for (the caller's
// among them) fill the tables' pieces, then render its bands of rows, each
// taken through an atomic counter, so a worker that could not be started or
// is slow to wake leaves its share to the others. gradient_render_parallel
// plans first and starts only the threads the picture pays for.
#include "arguments.h"
#include "core.h"
#include "mirror_tables.h"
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
#include <sched.h>
#endif

namespace {

// Bands shrink as the picture nears its end: each takes this share of the
// rows left over the threads, so that the last ones to finish wait little
// for a thread that is slow (one that shares its core with other programs,
// or woke late), since it holds a small band then.
constexpr int32_t band_share = 3;

// A plan's work in the units of gradient::thread_worth: its pixels, and for
// each point source the pixels of the box its reach spans in the picture.
double picture_work(const gradient::PicturePlan& plan) {
    double work = static_cast<double>(plan.width) * plan.height;
    for (int32_t k = 0; k < plan.point_count; ++k) {
        const gradient::PlanPoint& p = plan.points[k];
        if (p.first_row <= p.last_row) {
            work += (static_cast<double>(p.last_column) - p.first_column + 1) *
                    (static_cast<double>(p.last_row) - p.first_row + 1);
        }
    }
    return work;
}

// The threads, the caller's among them, that a plan's work pays for: at
// least 1, at most most.
int32_t threads_for(const gradient::PicturePlan& plan, double work_per_thread, int32_t most) {
    const double work = picture_work(plan);
    if (work >= work_per_thread * most) {
        return most;
    }
    const double worth = work / work_per_thread;
    return worth < 2 ? 1 : static_cast<int32_t>(worth);
}

struct Job {
    const gradient::PicturePlan* plan;
    unsigned char* pixels;
    ptrdiff_t stride;
    int32_t top;
    int32_t height;
    int32_t threads;
    std::atomic<int32_t> next_piece;
    std::atomic<int32_t> pieces_done;
    std::atomic<int32_t> next_row;
};

void yield_core();

// The tables' pieces first, every one of them filled before any band is
// rendered, then the bands.
void render_bands(Job* job) {
    const int32_t pieces = job->plan->table_pieces;
    for (int32_t piece = job->next_piece.fetch_add(1, std::memory_order_relaxed); piece < pieces;
         piece = job->next_piece.fetch_add(1, std::memory_order_relaxed)) {
        gradient::fill_mirror_table_piece(*job->plan, piece);
        job->pieces_done.fetch_add(1, std::memory_order_release);
    }
    // Each piece left is being filled by a thread that has it.
    while (job->pieces_done.load(std::memory_order_acquire) < pieces) {
        yield_core();
    }
    const int32_t part = band_share * job->threads;
    int32_t first = job->next_row.load(std::memory_order_relaxed);
    for (;;) {
        if (first >= job->height) {
            return;
        }
        const int32_t left = job->height - first;
        const int32_t rows = left / part > 1 ? left / part : (left < 2 ? left : 2);
        if (!job->next_row.compare_exchange_weak(first, first + rows, std::memory_order_relaxed)) {
            continue;
        }
        gradient::render_span(*job->plan, job->top + first, rows, 0, job->plan->width,
                              gradient::Output{gradient::OUTPUT_PIXELS, job->pixels + first * job->stride,
                                               job->stride});
        first = job->next_row.load(std::memory_order_relaxed);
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
void yield_core() { SwitchToThread(); }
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
void yield_core() { sched_yield(); }
#endif

}  // namespace

struct GradientWorkers {
    int32_t started;  // threads beside the caller's
    Thread threads[GRADIENT_THREADS_MAX];
    Lock guard;
    Signal changed;
    // Under guard: a new job is published by a new generation with openings
    // for so many workers, each taking one at most; busy counts the workers
    // that took one and have not finished, and the openings left.
    uint64_t generation;
    Job* job;
    int32_t openings;
    int32_t busy;
    bool stopping;
};

namespace {

void work(GradientWorkers* w) {
    uint64_t seen = 0;
    lock(&w->guard);
    for (;;) {
        while ((w->generation == seen || w->openings == 0) && !w->stopping) {
            wait(&w->changed, &w->guard);
        }
        if (w->stopping) {
            break;
        }
        seen = w->generation;
        --w->openings;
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

// Renders plan into pixels on the calling thread and helpers of the
// workers at most, its tables filled first.
void render_plan(GradientWorkers* workers, const gradient::PicturePlan& plan, uint32_t* pixels, int32_t stride,
                 int32_t helpers) {
    const int32_t height = plan.height;
    Job job{&plan, reinterpret_cast<unsigned char*>(pixels), stride, plan.top, height, helpers + 1, {0}, {0}, {0}};
    // Workers only for pictures of more than one row.
    const bool shared = helpers > 0 && height > 1;
    if (shared) {
        lock(&workers->guard);
        workers->job = &job;
        workers->openings = helpers;
        workers->busy = helpers;
        ++workers->generation;
        wake_all(&workers->changed);
        unlock(&workers->guard);
    }
    render_bands(&job);
    if (shared) {
        // The openings no worker has taken yet are closed: the job is done
        // but for the workers on it.
        lock(&workers->guard);
        workers->busy -= workers->openings;
        workers->openings = 0;
        while (workers->busy > 0) {
            wait(&workers->changed, &workers->guard);
        }
        workers->job = nullptr;
        unlock(&workers->guard);
    }
}

}  // namespace

// A thread started costs some tens of microseconds before its first pixel,
// a worker woken some; a unit of work costs about a nanosecond on the
// narrowest path. Measured with bench/run on the second example (a
// picture of about a millisecond) and at 1080p, on 2 cores and on 8.
gradient::ThreadWorth gradient::thread_worth{1.5e6, 6e5};

namespace {

// Workers for threads threads (0 to GRADIENT_THREADS_MAX), or null when the
// record cannot be had; nothing is refused, so that gradient_render_parallel,
// which renders on its own thread without them, leaves the refusal as it was.
GradientWorkers* start_workers(int32_t threads) {
    auto* w = static_cast<GradientWorkers*>(std::malloc(sizeof(GradientWorkers)));
    if (w == nullptr) {
        return nullptr;
    }
    w->started = 0;
    w->generation = 0;
    w->job = nullptr;
    w->openings = 0;
    w->busy = 0;
    w->stopping = false;
    make_sync(&w->guard, &w->changed);
    const int32_t wanted = threads == 0 ? gradient::usable_cores(GRADIENT_THREADS_MAX) : threads;
    while (w->started < wanted - 1 && start_thread(&w->threads[w->started], w)) {
        ++w->started;
    }
    return w;
}

}  // namespace

GradientWorkers* gradient_workers_start(int32_t threads) {
    if (!gradient::valid_threads(threads)) {
        return nullptr;
    }
    GradientWorkers* const w = start_workers(threads);
    if (w == nullptr) {
        gradient::refuse_as(GRADIENT_REFUSED_MEMORY, "memory for the workers could not be had");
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
    if (!gradient::plan_picture(list, left, width, top, height, &plan, false)) {
        return -1;
    }
    const int32_t threads = threads_for(plan, gradient::thread_worth.woken, workers->started + 1);
    render_plan(workers, plan, pixels, stride, threads - 1);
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
    gradient::PicturePlan plan;
    if (!gradient::plan_picture(list, 0, width, 0, height, &plan, false)) {
        return -1;
    }
    // The usable cores are asked of the system (files to read) only for a
    // picture that pays for more than one thread.
    int32_t wanted = threads_for(plan, gradient::thread_worth.started,
                                 threads == 0 ? GRADIENT_THREADS_MAX : threads);
    if (wanted > 1 && threads == 0) {
        const int32_t cores = gradient::usable_cores(GRADIENT_THREADS_MAX);
        wanted = wanted < cores ? wanted : cores;
    }
    // Without workers, or where one thread is all the picture pays for, the
    // calling thread renders it alone.
    GradientWorkers* workers = wanted > 1 ? start_workers(wanted) : nullptr;
    render_plan(workers, plan, pixels, stride, workers != nullptr ? workers->started : 0);
    gradient_workers_stop(workers);
    gradient::release_plan(&plan);
    return 0;
}
