#include "output_file.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary file to remove if a signal ends the program, as a plain
// array that a signal handler may read.
char pending_path[4096];

extern "C" void remove_pending_and_reraise(int signal_number) {
    if (pending_path[0] != '\0') {
        unlink(pending_path);
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void watch_signals() {
    struct sigaction action {};
    action.sa_handler = remove_pending_and_reraise;
    sigemptyset(&action.sa_mask);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        sigaction(signal_number, &action, nullptr);
    }
    // A file beyond the size limit is a failed write (EFBIG), reported as
    // any other.
    std::signal(SIGXFSZ, SIG_IGN);
}

// The folder part of path with its slash ("" for a bare name), and the name.
void split_path(const std::string& path, std::string* folder, std::string* name) {
    const size_t slash = path.rfind('/');
    *folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool open_output(const std::string& path, OutputFile* output) {
    output->path = path;
    if (path == "-") {
        output->file = stdout;
        return true;
    }
    std::string folder;
    std::string name;
    split_path(path, &folder, &name);
    std::string pattern = folder + "." + name + ".XXXXXX";
    if (name.empty() || pattern.size() >= sizeof pending_path) {
        errno = name.empty() ? EISDIR : ENAMETOOLONG;
        return false;
    }

    watch_signals();
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) {
        return false;
    }
    std::memcpy(pending_path, pattern.c_str(), pattern.size() + 1);
    output->temporary = pattern;
    // mkstemp makes the file private; a new output gets the usual mode.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    output->file = fdopen(descriptor, "wb");
    if (output->file == nullptr) {
        const int error_number = errno;
        close(descriptor);
        unlink(pattern.c_str());
        pending_path[0] = '\0';
        errno = error_number;
        return false;
    }
    return true;
}

bool commit_output(OutputFile* output) {
    if (output->temporary.empty()) {
        return std::fflush(output->file) == 0 && std::ferror(output->file) == 0;
    }
    bool ok = std::fflush(output->file) == 0 && std::ferror(output->file) == 0 && fsync(fileno(output->file)) == 0;
    int error_number = errno;
    if (std::fclose(output->file) != 0 && ok) {
        ok = false;
        error_number = errno;
    }
    output->file = nullptr;
    if (ok && std::rename(output->temporary.c_str(), output->path.c_str()) != 0) {
        ok = false;
        error_number = errno;
    }
    if (!ok) {
        unlink(output->temporary.c_str());
    }
    pending_path[0] = '\0';
    errno = error_number;
    return ok;
}

void discard_output(OutputFile* output) {
    if (output->temporary.empty()) {
        return;
    }
    std::fclose(output->file);
    output->file = nullptr;
    unlink(output->temporary.c_str());
    pending_path[0] = '\0';
}
