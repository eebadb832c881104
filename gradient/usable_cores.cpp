// The usable cores: the process's affinity mask, within the processor quota
// of its cgroup (v2 or v1) where the system sets one.
#include "usable_cores.h"

#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#include <unistd.h>
#endif

namespace {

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

}  // namespace

int32_t gradient::usable_cores(int32_t most) {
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
    return cores < 1 ? 1 : (cores > most ? most : static_cast<int32_t>(cores));
}
