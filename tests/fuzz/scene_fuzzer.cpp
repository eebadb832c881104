// scene_fuzzer: libFuzzer target for the scene reader: any bytes either read
// as a scene or give an error at a position inside the text, never a crash
// or a hang, and read in parts (split where the first byte says, then the
// rest in parts of the second byte's length) they read as they read whole.
// Sanitizer reports and every failed check abort.
#include "scene_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool same_source(const SceneSource& a, const SceneSource& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The text fed in parts: true when it reads as parse_scene read it.
bool reads_alike_in_parts(const std::string& text, bool whole_read, const std::vector<SceneSource>& whole,
                          const SceneError& whole_error) {
    const size_t split = text.empty() ? 0 : static_cast<unsigned char>(text[0]) % (text.size() + 1);
    const size_t part = text.size() < 2 ? 1 : 1 + static_cast<unsigned char>(text[1]) % 64;
    SceneReading reading;
    SceneError error;
    bool read = scene_feed(&reading, text.data(), split, &error);
    for (size_t at = split; read && at < text.size(); at += part) {
        read = scene_feed(&reading, text.data() + at, std::min(part, text.size() - at), &error);
    }
    read = read && scene_finish(&reading, &error);
    if (read != whole_read) {
        return false;
    }
    if (!read) {
        return error.line == whole_error.line && error.column == whole_error.column &&
               error.message == whole_error.message;
    }
    return reading.sources.size() == whole.size() &&
           std::equal(whole.begin(), whole.end(), reading.sources.begin(), same_source);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<SceneSource> sources;
    SceneError error;
    const bool read = parse_scene(text, &sources, &error);
    if (!reads_alike_in_parts(text, read, sources, error)) {
        std::fprintf(stderr, "scene_fuzzer: the text read in parts does not read as it reads whole\n");
        std::abort();
    }
    if (read) {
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
