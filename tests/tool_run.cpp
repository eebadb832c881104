// Starting, waiting for and reading back runs of gradient_render; every
// wait is bounded and every process ended by its id.
#include "tool_run.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The files that the harness itself makes in a run's folder, which files() leaves out.
const char* const own_files[] = {"stdin.txt", "stdout.bin", "stderr.txt"};

fs::path stdout_file(const fs::path& folder, const ToolSettings& settings) {
    return settings.stdout_path != nullptr ? fs::path(settings.stdout_path) : folder / "stdout.bin";
}

// In the child, before exec: only async-signal-safe calls.
void set_limit(int resource, long bytes) {
    // A limit of 0 or less leaves the inherited one; otherwise the soft and hard limits are both
    // set, so the tool cannot raise the limit again.
    if (bytes > 0) {
        const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
        setrlimit(resource, &limit);
    }
}

}  // namespace

std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

bool make_device_copy(const fs::path& path, unsigned major, unsigned minor) {
    return mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) == 0 && chmod(path.c_str(), 0666) == 0;
}

pid_t start_tool(const fs::path& folder, const std::vector<std::string>& arguments, const ToolSettings& settings) {
    const fs::path in = folder / "stdin.txt";
    const fs::path out = stdout_file(folder, settings);
    const fs::path err = folder / "stderr.txt";
    write_file(in, settings.input);
    // argv is built before fork so that the child only has to exec; its pointers point into all,
    // which the child's copy of memory keeps alive.
    std::vector<std::string> all{GRADIENT_RENDER};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    // The parent returns at once with the child's id, or with -1 when fork fails; everything below
    // runs only in the child.
    if (pid != 0) {
        return pid;
    }
    // The exit codes 126, 125 and 127 tell a failed chdir, a failed change of user and a failed
    // exec apart from the tool's own codes.
    if (chdir(folder.c_str()) != 0) {
        _exit(126);
    }
    const int in_fd = settings.stdin_descriptor >= 0 ? settings.stdin_descriptor : open(in.c_str(), O_RDONLY);
    const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in_fd, STDIN_FILENO);
    dup2(out_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
    // Whatever the test runner ignores or blocks is not the tool's to inherit.
    for (int signal_number = 1; signal_number <= SIGRTMAX; ++signal_number) {
        signal(signal_number, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Signals asked to be ignored are set after the reset, so they survive it; ignored
    // dispositions also survive exec.
    for (int signal_number : settings.ignored_signals) {
        signal(signal_number, SIG_IGN);
    }
    set_limit(RLIMIT_FSIZE, settings.file_size_limit);
    set_limit(RLIMIT_AS, settings.memory_limit);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (settings.umask >= 0) {
        umask(static_cast<mode_t>(settings.umask));
    }
    // Groups go first, then the group id, then the user id, because after setuid the process could
    // no longer change its groups or group id. A user of 0 keeps the runner's own identity.
    if (settings.user != 0 && (setgroups(0, nullptr) != 0 || setgid(settings.user) != 0 || setuid(settings.user) != 0)) {
        _exit(125);
    }
    execv(GRADIENT_RENDER, argv.data());
    _exit(127);
}

ToolRun finish_tool(pid_t pid, const fs::path& folder, const ToolSettings& settings, int timeout_seconds) {
    ToolRun run;
    int status = 0;
    // Polls every 5 ms for up to timeout_seconds; a child killed by a signal gets 128 plus the
    // signal's number, so SIGKILL gives 137.
    for (int waited = 0; waited < timeout_seconds * 1000; waited += 5) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        usleep(5000);
    }
    // A status still at -1 means the wait ran out, so the child is killed and reaped, leaving no
    // zombie.
    if (run.status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    if (settings.stdout_path == nullptr) {
        run.out = file_text(stdout_file(folder, settings));
    }
    run.err = file_text(folder / "stderr.txt");
    return run;
}

ToolRun run_tool(const fs::path& folder, const std::vector<std::string>& arguments, const ToolSettings& settings) {
    return finish_tool(start_tool(folder, arguments, settings), folder, settings);
}

// Returns the read end of a pipe that a child fills with text over and over, and stores the
// child's id in writer; returns -1 when the pipe cannot be made.
int start_endless_writer(const std::string& text, pid_t* writer) {
    int ends[2];
    if (pipe(ends) != 0) {
        return -1;
    }
    *writer = fork();
    if (*writer == 0) {
        close(ends[0]);
        // With SIGPIPE at its default, the writer dies as soon as the reader closes its end.
        signal(SIGPIPE, SIG_DFL);
        for (;;) {
            if (write(ends[1], text.data(), text.size()) < 0) {
                _exit(0);
            }
        }
    }
    close(ends[1]);
    return ends[0];
}

void end_writer(pid_t writer) {
    kill(writer, SIGKILL);
    int status = 0;
    waitpid(writer, &status, 0);
}

// The suites run once a vector path, perhaps at the same time: each run of
// a test has a folder of its own.
void ToolTest::SetUp() {
    // The folder name carries the test's name and the value of GRADIENT_SIMD, and the folder is
    // emptied first so that files from an earlier run are not counted.
    const char* path = std::getenv("GRADIENT_SIMD");
    folder = fs::path(TEST_OUTPUT_DIR) /
             ("render-tool-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
              (path != nullptr ? std::string("-") + path : std::string()));
    fs::remove_all(folder);
    fs::create_directories(folder);
}

std::vector<std::string> ToolTest::files() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(std::begin(own_files), std::end(own_files), name) == std::end(own_files)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool ToolTest::wait_for_new_file(pid_t pid, const std::vector<std::string>& known) const {
    // Polls every 2 ms for some 10 seconds, and gives true as soon as the folder holds more files
    // than known.
    for (int waited = 0; waited < 10000; waited += 2) {
        if (files().size() > known.size()) {
            return true;
        }
        siginfo_t info{};
        // WNOWAIT only looks: the exited child stays to be reaped, so finish_tool can still read
        // its status.
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
            return false;
        }
        usleep(2000);
    }
    return false;
}

RgbImage ToolTest::png_at(const fs::path& path) const {
    RgbImage image;
    EXPECT_TRUE(read_png(path.string(), &image)) << path;
    return image;
}
