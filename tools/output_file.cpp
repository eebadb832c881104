// Outputs replaced whole or written straight through: the symbolic links to
// the destination resolved, the kind of file it is decided, and the
// temporary file made, renamed and removed by its folder's descriptor, so
// that its name never needs more room than the destination's own.
#include "output_file.h"

#include "fatal_signals.h"

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as Linux follows in one path.
constexpr int largest_link_chain = 40;

// The folder part of path with its slash ("" for a bare name).
std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// path with every symbolic link at its end replaced by what it points to,
// as the system follows a link (a relative target from the link's folder);
// false with errno set. A link to nothing resolves to the name it points to.
bool resolve_links(const std::string& path, std::string* resolved) {
    std::string current = path;
    for (int hops = 0; hops <= largest_link_chain; ++hops) {
        struct stat status {};
        if (lstat(current.c_str(), &status) != 0) {
            if (errno != ENOENT) {
                return false;
            }
            *resolved = current;
            return true;
        }
        if (!S_ISLNK(status.st_mode)) {
            *resolved = current;
            return true;
        }
        std::vector<char> target(static_cast<size_t>(status.st_size > 0 ? status.st_size : 255) + 1);
        const ssize_t length = readlink(current.c_str(), target.data(), target.size());
        if (length < 0) {
            return false;
        }
        if (static_cast<size_t>(length) == target.size()) {  // changed under us: try again
            continue;
        }
        const std::string pointed(target.data(), static_cast<size_t>(length));
        current = !pointed.empty() && pointed[0] == '/' ? pointed : folder_of(current) + pointed;
    }
    errno = ELOOP;
    return false;
}

bool open_straight_through(const std::string& path, OutputFile* output) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    output->file = fdopen(descriptor, "wb");
    if (output->file == nullptr) {
        const int error_number = errno;
        close(descriptor);
        errno = error_number;
        return false;
    }
    return true;
}

// A name for the temporary file that no other file in the folder has yet:
// O_EXCL makes sure of that, so the name need not be unpredictable.
std::string temporary_name(int attempt) {
    return ".gradient_render-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
}

// The temporary file beside target, with the permissions the result should
// have: those of the file it replaces (existing non-null), or the umask's.
bool open_replacement(const std::string& target, const struct stat* existing, OutputFile* output) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    output->name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (output->name.empty()) {
        errno = EISDIR;
        return false;
    }
    output->folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (output->folder < 0) {
        return false;
    }

    watch_fatal_signals();
    int descriptor = -1;
    for (int attempt = 0; descriptor < 0 && attempt < 1000; ++attempt) {
        output->temporary = temporary_name(attempt);
        HeldSignals held;
        hold_fatal_signals(&held);
        descriptor = openat(output->folder, output->temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                            0600);
        if (descriptor >= 0) {
            set_pending_removal(output->folder, output->temporary.c_str());
        }
        const int error_number = errno;
        release_fatal_signals(&held);
        errno = error_number;
        if (descriptor < 0 && errno != EEXIST) {
            break;
        }
    }
    if (descriptor < 0) {
        const int error_number = errno;
        close(output->folder);
        output->folder = -1;
        errno = error_number;
        return false;
    }

    if (existing != nullptr) {
        // The owner first: a change of owner clears the set-user-ID bits.
        // Only root may give a file away; anyone else keeps their own.
        if (existing->st_uid != geteuid() || existing->st_gid != getegid()) {
            const int ignored = fchown(descriptor, existing->st_uid, existing->st_gid);
            (void)ignored;
        }
        fchmod(descriptor, existing->st_mode & 07777);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(descriptor, 0666 & ~mask);
    }
    output->file = fdopen(descriptor, "wb");
    if (output->file == nullptr) {
        const int error_number = errno;
        close(descriptor);
        discard_output(output);
        errno = error_number;
        return false;
    }
    return true;
}

}  // namespace

bool open_output(const std::string& path, OutputFile* output) {
    output->path = path;
    if (path == "-") {
        output->file = stdout;
        return true;
    }
    std::string target;
    if (!resolve_links(path, &target)) {
        return false;
    }
    struct stat existing {};
    if (stat(target.c_str(), &existing) != 0) {
        if (errno != ENOENT) {
            return false;
        }
        return open_replacement(target, nullptr, output);
    }
    if (S_ISDIR(existing.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (!S_ISREG(existing.st_mode)) {
        return open_straight_through(target, output);
    }
    return open_replacement(target, &existing, output);
}

bool commit_output(OutputFile* output) {
    if (output->folder < 0) {
        bool ok = std::fflush(output->file) == 0 && std::ferror(output->file) == 0;
        int error_number = errno;
        if (output->file != stdout && std::fclose(output->file) != 0 && ok) {
            ok = false;
            error_number = errno;
        }
        output->file = nullptr;
        errno = ok ? 0 : (error_number != 0 ? error_number : EIO);
        return ok;
    }
    bool ok = std::fflush(output->file) == 0 && std::ferror(output->file) == 0 && fsync(fileno(output->file)) == 0;
    int error_number = errno;
    if (std::fclose(output->file) != 0 && ok) {
        ok = false;
        error_number = errno;
    }
    output->file = nullptr;
    if (ok) {
        HeldSignals held;
        hold_fatal_signals(&held);
        ok = renameat(output->folder, output->temporary.c_str(), output->folder, output->name.c_str()) == 0;
        error_number = errno;
        if (ok) {
            clear_pending_removal();
        }
        release_fatal_signals(&held);
    }
    if (!ok) {
        discard_output(output);
        errno = error_number != 0 ? error_number : EIO;
        return false;
    }
    // The rename itself reaches the disk with the folder.
    fsync(output->folder);
    close(output->folder);
    output->folder = -1;
    return true;
}

void discard_output(OutputFile* output) {
    if (output->file != nullptr && output->file != stdout) {
        std::fclose(output->file);
    }
    output->file = nullptr;
    if (output->folder < 0) {
        return;
    }
    HeldSignals held;
    hold_fatal_signals(&held);
    unlinkat(output->folder, output->temporary.c_str(), 0);
    clear_pending_removal();
    release_fatal_signals(&held);
    close(output->folder);
    output->folder = -1;
}
