// scene/'s writer, natively, for the tests that compare the faces' texts:
// reads lines of a source's record (scale and exponent as the bits of their
// floats), "kind mode scale exponent x y red green blue radius", and prints
// the scene that scene_write writes of them all.
#include "scene_write.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main() {
    std::vector<SceneSource> sources;
    long long v[10];
    while (std::scanf("%lld %lld %lld %lld %lld %lld %lld %lld %lld %lld", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                      &v[6], &v[7], &v[8], &v[9]) == 10) {
        SceneSource source{};
        const auto scale_bits = static_cast<uint32_t>(v[2]);
        const auto exponent_bits = static_cast<uint32_t>(v[3]);
        std::memcpy(&source.scale, &scale_bits, sizeof source.scale);
        std::memcpy(&source.exponent, &exponent_bits, sizeof source.exponent);
        source.kind = static_cast<int32_t>(v[0]);
        source.mode = static_cast<int32_t>(v[1]);
        source.x = static_cast<int32_t>(v[4]);
        source.y = static_cast<int32_t>(v[5]);
        source.red = static_cast<int32_t>(v[6]);
        source.green = static_cast<int32_t>(v[7]);
        source.blue = static_cast<int32_t>(v[8]);
        source.radius = static_cast<int32_t>(v[9]);
        sources.push_back(source);
    }
    std::string text;
    std::string error;
    if (!scene_write(sources.data(), sources.size(), &text, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
