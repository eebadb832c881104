// gradient_render: renders a scene file, the source_list_add calls of a
// program, into a PNG picture with the engine's pixel renderer.
//
// Exit status: 0 when the picture is written; 1 when the scene cannot be
// read, memory cannot be had or the output cannot be written; 2 for bad usage
// or a scene that does not parse. On failure no output is left: a file is
// written beside its destination and renamed into place only once complete.
#include "core.h"
#include "output_file.h"
#include "pixel_rows.h"
#include "png_stream.h"
#include "scene_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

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
    "  --size WIDTHxHEIGHT   the picture's size, each side 1 to 32768 (default 640x480)\n"
    "  --region LEFT,TOP     render the part of the larger picture whose top-left pixel\n"
    "                        is there, for tiles of a huge picture (default 0,0)\n"
    "  --threads N           render on N threads, 1 to 256; 0 (the default) for one a core\n"
    "  --help                this text\n"
    "\n"
    "Exit status: 0 done; 1 the scene could not be read, memory could not be had or\n"
    "the output could not be written; 2 bad usage or a scene that does not parse.\n"
    "An existing output is replaced whole or left as it was.\n"
    "\n";

constexpr int32_t largest_side = 32768;

struct Options {
    std::string scene = "-";
    std::string output;  // empty: from the scene's name
    int32_t width = 640;
    int32_t height = 480;
    int32_t left = 0;
    int32_t top = 0;
    int32_t threads = 0;
};

int usage_error(const std::string& problem) {
    std::fprintf(stderr, "gradient_render: %s\n%s", problem.c_str(), usage_text);
    return 2;
}

// Digits only, with an optional sign when allowed, within low..high.
bool parse_number(const std::string& text, bool sign_allowed, long long low, long long high, int32_t* value) {
    size_t at = 0;
    if (sign_allowed && !text.empty() && (text[0] == '-' || text[0] == '+')) {
        at = 1;
    }
    if (at == text.size() || text.size() - at > 10) {
        return false;
    }
    for (size_t i = at; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    const long long number = std::strtoll(text.c_str(), nullptr, 10);
    if (number < low || number > high) {
        return false;
    }
    *value = static_cast<int32_t>(number);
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

// The options, or the exit status of bad usage or --help in *status.
bool parse_options(int argc, char** argv, Options* options, int* status) {
    bool scene_given = false;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        std::string value;
        const bool takes_value = !options_ended && (argument == "-o" || argument == "--size" ||
                                                    argument == "--region" || argument == "--threads");
        if (!options_ended && (argument.rfind("--size=", 0) == 0 || argument.rfind("--region=", 0) == 0 ||
                               argument.rfind("--threads=", 0) == 0)) {
            value = argument.substr(argument.find('=') + 1);
            argument = argument.substr(0, argument.find('='));
        } else if (takes_value) {
            if (i + 1 == argc) {
                *status = usage_error(argument + " needs a value");
                return false;
            }
            value = argv[++i];
        }

        if (!options_ended && argument == "--help") {
            std::printf("%s%s%s", usage_text, options_text, scene_syntax);
            *status = 0;
            return false;
        } else if (!options_ended && argument == "--") {
            options_ended = true;
        } else if (!options_ended && argument == "-o") {
            options->output = value;
        } else if (!options_ended && argument == "--size") {
            std::string width;
            std::string height;
            if (!split_pair(value, 'x', &width, &height) ||
                !parse_number(width, false, 1, largest_side, &options->width) ||
                !parse_number(height, false, 1, largest_side, &options->height)) {
                *status = usage_error("bad size '" + value + "': give WIDTHxHEIGHT, each side 1 to 32768");
                return false;
            }
        } else if (!options_ended && argument == "--region") {
            std::string left;
            std::string top;
            if (!split_pair(value, ',', &left, &top) ||
                !parse_number(left, true, INT32_MIN, INT32_MAX, &options->left) ||
                !parse_number(top, true, INT32_MIN, INT32_MAX, &options->top)) {
                *status = usage_error("bad region '" + value + "': give LEFT,TOP, two 32-bit integers");
                return false;
            }
        } else if (!options_ended && argument == "--threads") {
            if (!parse_number(value, false, 0, 256, &options->threads)) {
                *status = usage_error("bad thread count '" + value + "': give 0 to 256");
                return false;
            }
        } else if (!options_ended && argument.size() > 1 && argument[0] == '-') {
            *status = usage_error("unknown option '" + argument + "'");
            return false;
        } else if (scene_given) {
            *status = usage_error("more than one scene given");
            return false;
        } else {
            options->scene = argument;
            scene_given = true;
        }
    }
    if (static_cast<int64_t>(options->left) + options->width > INT32_MAX ||
        static_cast<int64_t>(options->top) + options->height > INT32_MAX) {
        *status = usage_error("the region reaches beyond pixel 2147483647");
        return false;
    }
    if (options->output.empty()) {
        if (options->scene == "-") {
            *status = usage_error("-o is required when the scene comes from standard input");
            return false;
        }
        options->output = std::filesystem::path(options->scene).replace_extension(".png").string();
        if (options->output == options->scene) {
            *status = usage_error("the picture would replace the scene " + options->scene + "; give -o");
            return false;
        }
    }
    return true;
}

// The whole scene, from its file or standard input; false with errno set.
bool read_scene(const std::string& path, std::string* text) {
    std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text->append(buffer, got);
    }
    const bool ok = std::ferror(file) == 0;
    const int error_number = errno;
    if (file != stdin) {
        std::fclose(file);
    }
    errno = error_number;
    return ok;
}

int system_error(const std::string& what, const std::string& path, int error_number) {
    std::fprintf(stderr, "gradient_render: %s %s: %s\n", what.c_str(), path.c_str(), std::strerror(error_number));
    return 1;
}

// Renders the picture band by band into the PNG on file; false with errno's
// reason in *error_number (ENOMEM when a band cannot be had).
bool write_picture(const GradientSourceList* list, const Options& options, std::FILE* file, int* error_number) {
    // About a megapixel a band: memory for one band whatever the size.
    const int32_t band_rows = std::max<int32_t>(1, std::min<int32_t>(options.height, (1 << 20) / options.width));
    std::vector<uint32_t> band;
    try {
        band.resize(static_cast<size_t>(band_rows) * static_cast<size_t>(options.width));
    } catch (const std::bad_alloc&) {
        *error_number = ENOMEM;
        return false;
    }
    PngStream* png = png_begin(file, options.width, options.height);
    if (png == nullptr) {
        *error_number = ENOMEM;
        return false;
    }
    const int32_t stride = 4 * options.width;
    for (int32_t top = 0; top < options.height; top += band_rows) {
        const int32_t rows = std::min(band_rows, options.height - top);
        gradient::render_region_parallel(list, band.data(), options.width, rows, stride, options.left,
                                         options.top + top, options.threads);
        if (!png_write_rows(png, band.data(), rows)) {
            break;
        }
    }
    return png_end(png, error_number);
}

}  // namespace

int main(int argc, char** argv) {
    // Start-up: the options and the scene.
    Options options;
    int status = 0;
    if (!parse_options(argc, argv, &options, &status)) {
        return status;
    }
    std::string text;
    if (!read_scene(options.scene, &text)) {
        return system_error("cannot read", options.scene == "-" ? "standard input" : options.scene, errno);
    }
    std::vector<SceneSource> sources;
    SceneError error;
    if (!parse_scene(text, &sources, &error)) {
        std::fprintf(stderr, "%s:%d:%d: %s\n", options.scene == "-" ? "<stdin>" : options.scene.c_str(),
                     error.line, error.column, error.message.c_str());
        return 2;
    }

    // The list, as a program builds it.
    GradientSourceList list;
    source_list_init(&list);
    for (const SceneSource& s : sources) {
        if (source_list_add(&list, s.kind, s.mode, s.scale, s.exponent, s.x, s.y, s.red, s.green, s.blue,
                            s.radius) != 0) {
            source_list_clear(&list);
            std::fprintf(stderr, "gradient_render: out of memory for the scene's %zu sources\n", sources.size());
            return 1;
        }
    }

    // The picture, into a file that takes the output's place only when whole.
    OutputFile output;
    if (!open_output(options.output, &output)) {
        source_list_clear(&list);
        return system_error("cannot write", options.output, errno);
    }
    int error_number = 0;
    const bool written = write_picture(&list, options, output.file, &error_number);
    source_list_clear(&list);
    if (!written) {
        discard_output(&output);
        if (error_number == ENOMEM) {
            std::fprintf(stderr, "gradient_render: out of memory for a %dx%d picture\n", options.width,
                         options.height);
            return 1;
        }
        return system_error("cannot write", options.output, error_number != 0 ? error_number : EIO);
    }
    if (!commit_output(&output)) {
        return system_error("cannot write", options.output, errno);
    }
    return 0;
}
