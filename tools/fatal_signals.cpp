// The handler reads the pending file's record from whichever thread the
// signal lands on: the name is written first, then its folder is published
// with a release store that the handler's acquire load pairs with, so the
// handler sees either no record or a whole one.
#include "fatal_signals.h"

#include <atomic>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// The signals whose default action is to end the process (with or without
// a core file), SIGKILL and SIGSTOP aside, which cannot be caught; the
// real-time signals are added at run time.
constexpr int terminating_signals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,
    SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,     SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the record without a lock");

std::atomic<int> pending_folder{-1};
char pending_name[64];
sigset_t caught;
bool watching = false;

extern "C" void remove_pending_and_end(int signal_number) {
    const int folder = pending_folder.load(std::memory_order_acquire);
    if (folder >= 0) {
        unlinkat(folder, pending_name, 0);
    }
    // The signal is blocked while its handler runs: raised again, it stays
    // pending and ends the process with the default action on return.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
    raise(signal_number);
}

void catch_if_default(int signal_number) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
        current.sa_handler != SIG_DFL) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = remove_pending_and_end;
    sigemptyset(&action.sa_mask);
    if (sigaction(signal_number, &action, nullptr) == 0) {
        sigaddset(&caught, signal_number);
    }
}

}  // namespace

void watch_fatal_signals() {
    if (watching) {
        return;
    }
    watching = true;
    sigemptyset(&caught);
    for (int signal_number : terminating_signals) {
        catch_if_default(signal_number);
    }
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        catch_if_default(signal_number);
    }
    struct sigaction current {};
    if (sigaction(SIGXFSZ, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
        current.sa_handler == SIG_DFL) {
        std::signal(SIGXFSZ, SIG_IGN);
    }
}

void hold_fatal_signals(HeldSignals* held) { pthread_sigmask(SIG_BLOCK, &caught, &held->previous); }

void release_fatal_signals(const HeldSignals* held) { pthread_sigmask(SIG_SETMASK, &held->previous, nullptr); }

void set_pending_removal(int folder_descriptor, const char* name) {
    std::strncpy(pending_name, name, sizeof pending_name - 1);
    pending_name[sizeof pending_name - 1] = '\0';
    pending_folder.store(folder_descriptor, std::memory_order_release);
}

void clear_pending_removal() { pending_folder.store(-1, std::memory_order_release); }
