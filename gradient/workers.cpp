// Workers that last: threads started once and handed one picture after
// another. A picture is planned once by the caller's thread; its bands of
// rows go out through one atomic counter to the workers and the caller's
// thread, which renders too, so a worker that could not be started leaves
// its share to the others. gradient_render_parallel is a start, a render
// and a stop.
#include "arguments.h"
#include "core.h"
#include "picture_plan.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#endif

namespace {

// More bands than threads, so that the last ones to finish wait little for
// a slow one.
constexpr int32_t bands_per_thread = 4;
constexpr int32_t most_threads = 256;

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

#ifdef __linux__
// The cores that a cgroup's processor quota allows, from its folder and
// those above it up to the hierarchy's root: the smallest limit among them,
// or 0 when none sets one. cgroup v2 keeps "QUOTA PERIOD" (or "max PERIOD")
// in cpu.max; v1 keeps them apart, in cpu.cfs_quota_us (-1 for none) and
// cpu.cfs_period_us.
long quota_cores(const char* root, const char* path, bool v2) {
    char folder[1024];
    if (std::snprintf(folder, sizeof folder, "%s%s", root, path) >= static_cast<int>(sizeof folder)) {
        return 0;
    }
    long cores = 0;
    const size_t root_length = std::strlen(root);
    for (;;) {
        char file[1100];
        long quota = 0;
        long period = 0;
        bool read = false;
        if (v2) {
            std::snprintf(file, sizeof file, "%s/cpu.max", folder);
            if (FILE* f = std::fopen(file, "r")) {
                read = std::fscanf(f, "%ld %ld", &quota, &period) == 2;
                std::fclose(f);
            }
        } else {
            std::snprintf(file, sizeof file, "%s/cpu.cfs_quota_us", folder);
            if (FILE* f = std::fopen(file, "r")) {
                read = std::fscanf(f, "%ld", &quota) == 1;
                std::fclose(f);
            }
            std::snprintf(file, sizeof file, "%s/cpu.cfs_period_us", folder);
            if (FILE* f = std::fopen(file, "r")) {
                read = read && std::fscanf(f, "%ld", &period) == 1;
                std::fclose(f);
            }
        }
        if (read && quota > 0 && period > 0) {
            const long share = (quota + period - 1) / period;
            cores = cores == 0 || share < cores ? share : cores;
        }
        char* last = std::strrchr(folder, '/');
        if (last == nullptr || static_cast<size_t>(last - folder) < root_length) {
            return cores;
        }
        *last = '\0';
    }
}

// The quota of the process's own cgroup, v2 or v1's cpu controller, read
// from /proc/self/cgroup: "0::PATH" for v2, "ID:CONTROLLERS:PATH" for v1.
long cgroup_cores() {
    FILE* own = std::fopen("/proc/self/cgroup", "r");
    if (own == nullptr) {
        return 0;
    }
    long cores = 0;
    char line[1024];
    while (cores == 0 && std::fgets(line, sizeof line, own) != nullptr) {
        line[std::strcspn(line, "\n")] = '\0';
        char* controllers = std::strchr(line, ':');
        char* path = controllers != nullptr ? std::strchr(controllers + 1, ':') : nullptr;
        if (path == nullptr) {
            continue;
        }
        *path++ = '\0';
        ++controllers;
        if (std::strcmp(line, "0") == 0 && *controllers == '\0') {
            cores = quota_cores("/sys/fs/cgroup", path, true);
            continue;
        }
        // v1: the hierarchy that holds the cpu controller, mounted under its
        // controllers' names.
        char names[256];
        std::snprintf(names, sizeof names, ",%s,", controllers);
        if (std::strstr(names, ",cpu,") != nullptr) {
            char root[300];
            std::snprintf(root, sizeof root, "/sys/fs/cgroup/%s", controllers);
            cores = quota_cores(root, path, false);
        }
    }
    std::fclose(own);
    return cores;
}
#endif

// The usable cores: those the process may run on, and no more than its
// share of processor time allows where the system sets one (a cgroup's
// quota), at least 1.
int32_t usable_cores() {
#ifdef _WIN32
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    long cores = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
        for (; process != 0; process &= process - 1) {
            ++cores;
        }
    }
#elif defined(__linux__)
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        cores = CPU_COUNT(&set);
    }
    const long quota = cgroup_cores();
    if (quota > 0 && quota < cores) {
        cores = quota;
    }
#else
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
#endif
    return cores < 1 ? 1 : (cores > most_threads ? most_threads : static_cast<int32_t>(cores));
}

}  // namespace

struct GradientWorkers {
    int32_t started;  // threads beside the caller's
    Thread threads[most_threads];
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
    if (threads < 0) {
        return nullptr;
    }
    auto* w = static_cast<GradientWorkers*>(std::malloc(sizeof(GradientWorkers)));
    if (w == nullptr) {
        return nullptr;
    }
    w->started = 0;
    w->generation = 0;
    w->job = nullptr;
    w->busy = 0;
    w->stopping = false;
    make_sync(&w->guard, &w->changed);
    const int32_t wanted = threads == 0 ? usable_cores() : (threads > most_threads ? most_threads : threads);
    while (w->started < wanted - 1 && start_thread(&w->threads[w->started], w)) {
        ++w->started;
    }
    return w;
}

int32_t gradient_workers_render(GradientWorkers* workers, const GradientSourceList* list, uint32_t* pixels,
                                int32_t width, int32_t height, int32_t stride, int32_t left, int32_t top) {
    if (workers == nullptr || list == nullptr ||
        !gradient::valid_region(pixels, width, height, stride, 4, left, top)) {
        return -1;
    }
    gradient::PicturePlan plan;
    if (!gradient::plan_picture(list, left, width, &plan)) {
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
    if (threads < 0 || list == nullptr || !gradient::valid_region(pixels, width, height, stride, 4, 0, 0)) {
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
