// scene_fuzzer: libFuzzer target for the scene reader: any bytes either read
// as a scene or give an error at a position inside the text, never a crash
// or a hang. Sanitizer reports and every failed check abort.
#include "scene_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<SceneSource> sources;
    SceneError error;
    if (parse_scene(text, &sources, &error)) {
        return 0;
    }
    // The line exists, the column is within it or just past its end, and
    // the message says something.
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    size_t line_start = 0;
    for (int line = 1; line < error.line && line_start != std::string::npos; ++line) {
        line_start = text.find('\n', line_start);
        line_start = line_start == std::string::npos ? line_start : line_start + 1;
    }
    const size_t line_end = line_start == std::string::npos ? 0 : std::min(text.find('\n', line_start), text.size());
    const bool placed = error.line >= 1 && error.line <= lines && line_start != std::string::npos &&
                        error.column >= 1 && static_cast<size_t>(error.column) <= line_end - line_start + 1;
    if (!placed || error.message.empty()) {
        std::fprintf(stderr, "scene_fuzzer: error at %d:%d (%s) is not inside the text\n", error.line,
                     error.column, error.message.c_str());
        std::abort();
    }
    return 0;
}
