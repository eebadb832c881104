// gradient_render: renders a scene file, the source_list_add calls of a
// program, into a PNG picture with the engine's pixel renderer.
//
// Exit status: 0 when the picture is written; 1 when the scene cannot be
// read, memory cannot be had or the output cannot be written; 2 for bad usage
// or a scene that does not parse. On failure a file that the picture would
// replace is left as it was (see output_file.h). What the engine refuses is
// said in the engine's own words (gradient_refusal); the tool adds only the
// syntax of its options and a side of its own.
#include "core.h"
#include "output_file.h"
#include "picture_size.h"
#include "png_stream.h"
#include "scene_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#define GRADIENT_RENDER_TEXT(value) GRADIENT_RENDER_DIGITS(value)
#define GRADIENT_RENDER_DIGITS(value) #value

namespace {

const char* const usage_text =
    "usage: gradient_render [--size WIDTHxHEIGHT] [--region LEFT,TOP] [--threads N] [-o OUTPUT.png] [SCENE]\n";

const char* const options_text =
    "\n"
    "Renders the scene into an 8-bit RGB PNG picture.\n"
    "\n"
    "  SCENE                 the scene file; - or none for standard input\n"
    "  -o OUTPUT.png         where the picture goes; - for standard output. Without it,\n"
    "                        SCENE's name with its extension replaced by .png (required\n"
    "                        with standard input)\n"
    "  --size WIDTHxHEIGHT   the picture's size, each side 1 to " GRADIENT_RENDER_TEXT(SCENE_PNG_SIDE_MAX) "\n"
    "                        (default " GRADIENT_RENDER_TEXT(SCENE_DEFAULT_WIDTH) "x" GRADIENT_RENDER_TEXT(SCENE_DEFAULT_HEIGHT) ")\n"
    "  --region LEFT,TOP     render the part of the larger picture whose top-left pixel\n"
    "                        is there, for tiles of a huge picture (default 0,0)\n"
    "  --threads N           render on N threads, 1 to " GRADIENT_RENDER_TEXT(GRADIENT_THREADS_MAX) "; 0 (the default)\n"
    "                        for one a core\n"
    "  --help                this text\n"
    "\n"
    "Exit status: 0 done; 1 the scene could not be read, memory could not be had or\n"
    "the output could not be written; 2 bad usage or a scene that does not parse.\n"
    "An existing file is replaced whole or left as it was, keeping its permissions;\n"
    "a symbolic link's target is replaced; a device or a FIFO is written straight\n"
    "through.\n"
    "\n";

struct Options {
    std::string scene = "-";
    std::string output;  // empty: from the scene's name
    int32_t width = SCENE_DEFAULT_WIDTH;
    int32_t height = SCENE_DEFAULT_HEIGHT;
    int32_t left = 0;
    int32_t top = 0;
    int32_t threads = 0;
};

int usage_error(const std::string& problem) {
    std::fprintf(stderr, "gradient_render: %s\n%s", problem.c_str(), usage_text);
    return 2;
}

int system_error(const char* what, const std::string& name, int error_number) {
    std::fprintf(stderr, "gradient_render: %s %s: %s\n", what, name.c_str(), std::strerror(error_number));
    return 1;
}

// Nothing is allocated here: it also reports that allocation failed.
int out_of_memory(const char* what) {
    std::fprintf(stderr, "gradient_render: memory could not be had%s\n", what);
    return 1;
}

// What the engine refused, in its words.
int engine_refusal() {
    std::fprintf(stderr, "gradient_render: %s\n", gradient_refusal());
    return 1;
}

std::string scene_name(const std::string& scene) { return scene == "-" ? "standard input" : scene; }
std::string output_name(const std::string& output) { return output == "-" ? "standard output" : output; }

// A 32-bit integer in decimal digits with an optional sign: the rules of
// the scene's integers, save that leading zeros are allowed. Its range is
// the engine's to judge.
bool parse_number(const std::string& text, int32_t* value) {
    const bool negative = !text.empty() && text[0] == '-';
    const size_t at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    uint64_t magnitude = 0;
    if (!decimal_value(text.substr(at), negative ? 2147483648u : 2147483647u, &magnitude)) {
        return false;
    }
    *value = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
    return true;
}

// Splits "AxB" (or "A,B") at its one separator.
bool split_pair(const std::string& text, char separator, std::string* first, std::string* second) {
    const size_t at = text.find(separator);
    if (at == std::string::npos || text.find(separator, at + 1) != std::string::npos) {
        return false;
    }
    *first = text.substr(0, at);
    *second = text.substr(at + 1);
    return true;
}

bool takes_value(const std::string& name) {
    return name == "-o" || name == "--size" || name == "--region" || name == "--threads";
}

// One option with its value into options; the problem, or "" when it is fine.
std::string apply_option(const std::string& name, const std::string& value, Options* options) {
    if (name == "-o") {
        if (value.empty()) {
            return "-o needs a file name, or - for standard output";
        }
        options->output = value;
    } else if (name == "--size") {
        std::string width;
        std::string height;
        if (!split_pair(value, 'x', &width, &height) || !parse_number(width, &options->width) ||
            !parse_number(height, &options->height)) {
            return "bad size '" + value + "': give WIDTHxHEIGHT, two integers";
        }
        if (options->width > SCENE_PNG_SIDE_MAX || options->height > SCENE_PNG_SIDE_MAX) {
            return "bad size '" + value + "': each side may be at most " +
                   GRADIENT_RENDER_TEXT(SCENE_PNG_SIDE_MAX);
        }
    } else if (name == "--region") {
        std::string left;
        std::string top;
        if (!split_pair(value, ',', &left, &top) || !parse_number(left, &options->left) ||
            !parse_number(top, &options->top)) {
            return "bad region '" + value + "': give LEFT,TOP, two 32-bit integers";
        }
    } else if (!parse_number(value, &options->threads)) {
        return "bad thread count '" + value + "': give an integer";
    }
    return "";
}

// The help on standard output: 0, or 1 when it could not be written.
int print_help() {
    std::fputs(usage_text, stdout);
    std::fputs(options_text, stdout);
    std::fputs(scene_syntax, stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        return system_error("cannot write the help to", "standard output", errno != 0 ? errno : EIO);
    }
    return 0;
}

// The arguments into options, or the exit status of bad usage or --help in
// *status. --NAME=VALUE and --NAME VALUE are the same; after -- every
// argument is a scene.
bool parse_arguments(int argc, char** argv, Options* options, int* status) {
    bool scene_given = false;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (options_ended || argument.size() < 2 || argument[0] != '-') {
            if (scene_given) {
                *status = usage_error("more than one scene given");
                return false;
            }
            if (argument.empty()) {
                *status = usage_error("the scene's name is empty; give - for standard input");
                return false;
            }
            options->scene = argument;
            scene_given = true;
            continue;
        }
        if (argument == "--") {
            options_ended = true;
            continue;
        }
        if (argument == "--help") {
            *status = print_help();
            return false;
        }
        const size_t equals = argument.rfind("--", 0) == 0 ? argument.find('=') : std::string::npos;
        const std::string name = argument.substr(0, equals);
        if (!takes_value(name)) {
            *status = usage_error("unknown option '" + argument + "'");
            return false;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 == argc) {
            *status = usage_error(name + " needs a value");
            return false;
        } else {
            value = argv[++i];
        }
        const std::string problem = apply_option(name, value, options);
        if (!problem.empty()) {
            *status = usage_error(problem);
            return false;
        }
    }
    return true;
}

// What the options allow only together: the threads and the region as the
// engine takes them, asked of it before the scene is read, and an output
// name, from the scene's when none is given.
bool complete_options(Options* options, int* status) {
    if (gradient_check_threads(options->threads) != 0 ||
        gradient_check_region(options->width, options->height, options->left, options->top) != 0) {
        *status = usage_error(gradient_refusal());
        return false;
    }
    if (!options->output.empty()) {
        return true;
    }
    if (options->scene == "-") {
        *status = usage_error("-o is required when the scene comes from standard input");
        return false;
    }
    options->output = std::filesystem::path(options->scene).replace_extension(".png").string();
    if (options->output == options->scene) {
        *status = usage_error("the picture would replace the scene " + options->scene + "; give -o");
        return false;
    }
    return true;
}

enum class SceneOutcome { read, unreadable, bad };

// The scene's calls, read as they arrive and no further than its first
// error; for unreadable, errno's reason in *error_number.
SceneOutcome read_scene(const std::string& path, std::vector<SceneSource>* sources, SceneError* error,
                        int* error_number) {
    const int descriptor = path == "-" ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        *error_number = errno;
        return SceneOutcome::unreadable;
    }
    SceneReading reading;
    SceneOutcome outcome = SceneOutcome::read;
    static char buffer[65536];
    for (;;) {
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            *error_number = errno;
            outcome = SceneOutcome::unreadable;
            break;
        }
        if (got == 0) {
            outcome = scene_finish(&reading, error) ? SceneOutcome::read : SceneOutcome::bad;
            break;
        }
        if (!scene_feed(&reading, buffer, static_cast<size_t>(got), error)) {
            outcome = SceneOutcome::bad;
            break;
        }
    }
    if (descriptor != STDIN_FILENO) {
        close(descriptor);
    }
    *sources = std::move(reading.sources);
    return outcome;
}

// Renders the picture band by band into the PNG on file, on one thread
// or on workers started once for every band; false with errno's reason in
// *error_number (ENOMEM when memory cannot be had), or with *refused when
// the engine refused, which gradient_refusal names. The arguments are those
// the engine takes, so a refusal can only be for memory.
bool write_picture(const GradientSourceList* list, const Options& options, std::FILE* file, int* error_number,
                   bool* refused) {
    // About a megapixel a band: memory for one band whatever the size.
    const int32_t band_rows = std::max<int32_t>(1, std::min<int32_t>(options.height, (1 << 20) / options.width));
    std::vector<uint32_t> band(static_cast<size_t>(band_rows) * static_cast<size_t>(options.width));
    GradientWorkers* workers = nullptr;
    if (options.threads != 1) {
        workers = gradient_workers_start(options.threads);
        if (workers == nullptr) {
            *refused = true;
            return false;
        }
    }
    PngStream* png = png_begin(file, options.width, options.height);
    if (png == nullptr) {
        gradient_workers_stop(workers);
        *error_number = ENOMEM;
        return false;
    }
    const int32_t stride = 4 * options.width;
    bool rendered = true;
    for (int32_t top = 0; top < options.height && rendered; top += band_rows) {
        const int32_t rows = std::min(band_rows, options.height - top);
        const int32_t band_top = options.top + top;
        rendered = (workers != nullptr ? gradient_workers_render(workers, list, band.data(), options.width, rows,
                                                                 stride, options.left, band_top)
                                       : gradient_render_region(list, band.data(), options.width, rows, stride,
                                                                options.left, band_top)) == 0;
        if (rendered && !png_write_rows(png, band.data(), rows)) {
            break;
        }
    }
    gradient_workers_stop(workers);
    const bool written = png_end(png, error_number);
    if (!rendered) {
        *refused = true;
        return false;
    }
    return written;
}

// The whole run but for memory that cannot be had, which main reports;
// output is main's, to discard then.
int render(int argc, char** argv, OutputFile* output) {
    Options options;
    int status = 0;
    if (!parse_arguments(argc, argv, &options, &status) || !complete_options(&options, &status)) {
        return status;
    }

    std::vector<SceneSource> sources;
    SceneError error;
    int error_number = 0;
    switch (read_scene(options.scene, &sources, &error, &error_number)) {
    case SceneOutcome::unreadable:
        return system_error("cannot read", scene_name(options.scene), error_number);
    case SceneOutcome::bad:
        std::fprintf(stderr, "%s:%d:%d: %s\n", options.scene == "-" ? "<stdin>" : options.scene.c_str(), error.line,
                     error.column, error.message.c_str());
        return 2;
    case SceneOutcome::read:
        break;
    }

    // The list, as a program builds it.
    GradientSourceList list;
    source_list_init(&list);
    if (scene_list_add(&list, sources.data(), sources.size()) != 0) {
        source_list_clear(&list);
        return engine_refusal();
    }

    // The picture. The output is opened before the workers start and
    // committed after they stop, while this thread alone can take the
    // signals that remove its temporary file.
    if (!open_output(options.output, output)) {
        source_list_clear(&list);
        return system_error("cannot write", output_name(options.output), errno);
    }
    bool written = false;
    bool refused = false;
    try {
        written = write_picture(&list, options, output->file, &error_number, &refused);
    } catch (const std::bad_alloc&) {
        error_number = ENOMEM;
    }
    source_list_clear(&list);
    if (!written) {
        discard_output(output);
        if (refused) {
            return engine_refusal();
        }
        if (error_number == ENOMEM) {
            return out_of_memory(" for the picture");
        }
        return system_error("cannot write", output_name(options.output), error_number != 0 ? error_number : EIO);
    }
    if (!commit_output(output)) {
        return system_error("cannot write", output_name(options.output), errno);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    OutputFile output;
    int status = 0;
    try {
        status = render(argc, argv, &output);
    } catch (const std::bad_alloc&) {
        discard_output(&output);
        status = out_of_memory("");
    }
    // The renderings are over: nothing is kept for later ones.
    gradient_release_kept_memory();
    return status;
}
