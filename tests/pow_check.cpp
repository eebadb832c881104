// pow_check: the vector pow of every path this machine runs (vector_pow.h)
// against the platform's scalar pow, rounded as the law rounds
// (float(scale * pow(d, exponent)), the product in double), bit for bit on a
// table of edge cases and on COUNT arguments drawn at random, with the share
// of lanes that took the platform's pow.
// Usage: pow_check COUNT [SEED] [--exponents E,E,...]
// The named exponents (the gallery's and the examples', which the native
// build reads from their tables; other builds take them from --exponents)
// are checked against every kind of distance. Exits 1 at a difference.
#include "vector_paths.h"

#ifdef POW_CHECK_SCENES
#include "example_scenes.h"
#include "gallery_scenes.h"
#endif

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

struct Path {
    const char* name;
    const gradient::PathKernels* kernels;
};

#define POW_CHECK_PATH(name, lanes, feature, options) {#name, &gradient::name##_kernels},
const Path paths[] = {GRADIENT_VECTOR_PATHS(POW_CHECK_PATH)};
#undef POW_CHECK_PATH

// The law's falloff by the platform's pow.
float platform_falloff(float distance, float scale, float exponent) {
    return static_cast<float>(static_cast<double>(scale) *
                              std::pow(static_cast<double>(distance), static_cast<double>(exponent)));
}

bool same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

float of_bits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

uint32_t bits_of(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();

// Distances of every kind the law meets and near its edges.
class Distances {
public:
    explicit Distances(uint64_t seed) : random_(seed) {}

    float next() {
        switch (pick(8)) {
        case 0:
        case 1: {
            // A point source's: the root of two squared 32-bit differences.
            const int32_t reach = pick(4) == 0 ? 1 << 26 : 4096;
            const auto dx = static_cast<double>(static_cast<float>(signed_pick(reach)));
            const auto dy = static_cast<double>(static_cast<float>(signed_pick(reach)));
            return static_cast<float>(std::sqrt(dx * dx + dy * dy));
        }
        case 2:
            // Any positive single from 2^-149 to 2^40, spread over the exponents.
            return of_bits(static_cast<uint32_t>(1 + pick((167u << 23) - 1)));
        case 3:
            return nudged(1.0f, 64);
        case 4:
            return nudged(16777216.0f, 64);
        case 5:
            // Near 0: 0 and the subnormals.
            return pick(8) == 0 ? 0.0f : of_bits(static_cast<uint32_t>(pick(1u << 23)));
        case 6:
            // An integer distance, as lines and small offsets give.
            return static_cast<float>(pick(3000));
        default:
            return static_cast<float>(std::uniform_real_distribution<double>(0.0, 3000.0)(random_));
        }
    }

    uint32_t pick(uint32_t below) { return std::uniform_int_distribution<uint32_t>(0, below - 1)(random_); }
    int32_t signed_pick(int32_t reach) { return std::uniform_int_distribution<int32_t>(-reach, reach)(random_); }
    std::mt19937_64& random() { return random_; }

private:
    // value moved by up to units steps of its representation either way.
    float nudged(float value, uint32_t units) {
        const int64_t step = static_cast<int64_t>(pick(2 * units + 1)) - units;
        return of_bits(static_cast<uint32_t>(static_cast<int64_t>(bits_of(value)) + step));
    }

    std::mt19937_64 random_;
};

struct Case {
    float scale;
    float exponent;
};

// Exponents and scales: the powers known exactly, negative ones, those not
// finite, and those whose results are subnormal or beyond double's range.
const float special_exponents[] = {0.0f,  -0.0f, 1.0f,     2.0f,      -1.0f,    -2.0f,    0.5f,
                                   3.0f,  1.5f,  1e-30f,   -1e-30f,   1e-45f,   1e30f,    -1e30f,
                                   40.0f, -40.0f, 150.0f,  -150.0f,   400.0f,   -400.0f,  infinity,
                                   -infinity, nan_value, 1.0000001f, 0.99999994f, 1e10f, -1e10f};
const float special_scales[] = {1.0f, -1.0f, 0.0f, -0.0f, 1e-40f, 3e38f, -3e38f, 1e-30f, infinity, nan_value, 0.5f};

Case random_case(Distances& draw) {
    std::mt19937_64& random = draw.random();
    Case c{1.0f, 1.0f};
    switch (draw.pick(4)) {
    case 0:
        c.exponent = special_exponents[draw.pick(sizeof special_exponents / sizeof special_exponents[0])];
        break;
    case 1: {
        // Any magnitude from 2^-20 to 2^10, either sign.
        const double magnitude = std::exp2(std::uniform_real_distribution<double>(-20.0, 10.0)(random));
        c.exponent = static_cast<float>(draw.pick(2) == 0 ? magnitude : -magnitude);
        break;
    }
    default:
        c.exponent = static_cast<float>(std::uniform_real_distribution<double>(-4.0, 4.0)(random));
        break;
    }
    if (draw.pick(4) == 0) {
        c.scale = special_scales[draw.pick(sizeof special_scales / sizeof special_scales[0])];
    } else if (draw.pick(2) == 0) {
        c.scale = static_cast<float>(std::exp2(std::uniform_real_distribution<double>(-30.0, 30.0)(random)));
    }
    return c;
}

struct Tally {
    int64_t arguments = 0;
    int64_t fallbacks = 0;
    int64_t differences = 0;
};

// Checks count distances at case c on path, counting into tally.
void check(const Path& path, const Case& c, const std::vector<float>& distance, Tally* tally) {
    std::vector<float> falloff(distance.size());
    tally->fallbacks += path.kernels->falloffs(c.scale, c.exponent, distance.data(),
                                               static_cast<int64_t>(distance.size()), falloff.data());
    tally->arguments += static_cast<int64_t>(distance.size());
    for (size_t i = 0; i < distance.size(); ++i) {
        const float expected = platform_falloff(distance[i], c.scale, c.exponent);
        if (!same(falloff[i], expected)) {
            if (tally->differences < 10) {
                std::printf("%s: scale %a exponent %a distance %a: %a, the platform's pow gives %a\n", path.name,
                            static_cast<double>(c.scale), static_cast<double>(c.exponent),
                            static_cast<double>(distance[i]), static_cast<double>(falloff[i]),
                            static_cast<double>(expected));
            }
            ++tally->differences;
        }
    }
}

// The exponents of the gallery's and the examples' sources.
std::set<float> scene_exponents() {
    std::set<float> exponents;
#ifdef POW_CHECK_SCENES
    for (const GalleryEntry& entry : gallery_entries()) {
        for (const SourceArgs& source : entry.sources) {
            exponents.insert(source.exponent);
        }
    }
    for (const auto& sources : {first_example_sources(), second_example_sources()}) {
        for (const SourceArgs& source : sources) {
            exponents.insert(source.exponent);
        }
    }
#endif
    return exponents;
}

}  // namespace

int main(int argc, char** argv) {
    // Step 1: the arguments.
    if (argc < 2) {
        std::fprintf(stderr, "usage: pow_check COUNT [SEED] [--exponents E,E,...]\n");
        return 2;
    }
    const int64_t count = std::strtoll(argv[1], nullptr, 10);
    uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::set<float> named = scene_exponents();
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--exponents") == 0 && i + 1 < argc) {
            for (char* at = argv[++i]; *at != '\0';) {
                char* end = nullptr;
                named.insert(std::strtof(at, &end));
                at = *end == ',' ? end + 1 : end;
                if (end == at && *at != '\0') {
                    break;
                }
            }
        } else {
            seed = std::strtoull(argv[i], nullptr, 10);
        }
    }
    std::printf("seed %" PRIu64 ", named exponents:", seed);
    for (float e : named) {
        std::printf(" %g", static_cast<double>(e));
    }
    std::printf("\n");

    int64_t differences = 0;
    const int here = gradient::paths_available();
    for (const Path& path : paths) {
        if (&path - paths >= here) {
            std::printf("%s: not on this CPU\n", path.name);
            continue;
        }
        Distances draw(seed);
        Tally random_tally;
        Tally named_tally;
        Tally edge_tally;
        // Step 2: the edge cases, every special exponent and scale at the
        // distances near 0, 1 and 2^24 and a few ordinary ones.
        std::vector<float> edges = {0.0f, of_bits(1), of_bits(0x007fffff), of_bits(0x00800000), 1e-20f, 0.5f, 1.0f,
                                    2.0f, 3.0f, 16777216.0f, 16777215.0f, 16777218.0f, 1e20f, 3e38f, infinity};
        for (uint32_t k = 1; k <= 64; ++k) {
            edges.push_back(of_bits(bits_of(1.0f) + k));
            edges.push_back(of_bits(bits_of(1.0f) - k));
            edges.push_back(of_bits(bits_of(16777216.0f) + k));
            edges.push_back(of_bits(bits_of(16777216.0f) - k));
        }
        for (float e : special_exponents) {
            for (float s : special_scales) {
                check(path, {s, e}, edges, &edge_tally);
            }
        }
        // Step 3: the named exponents at every kind of distance, then random
        // cases, a batch of distances each.
        constexpr int64_t batch = 4096;
        std::vector<float> distance(batch);
        for (float e : named) {
            for (int k = 0; k < 64; ++k) {
                for (float& d : distance) {
                    d = draw.next();
                }
                check(path, {k % 8 == 0 ? -1.0f : 1.0f, e}, distance, &named_tally);
            }
        }
        for (int64_t done = 0; done < count; done += batch) {
            distance.resize(static_cast<size_t>(count - done < batch ? count - done : batch));
            for (float& d : distance) {
                d = draw.next();
            }
            check(path, random_case(draw), distance, &random_tally);
        }
        distance.resize(batch);
        // Step 4: the share of lanes that fall back on ordinary arguments: the
        // law's distances of a picture, exponents 0.5 to 3, scale 1.
        // With the fastest of the batches' times a distance, of the path's
        // falloffs and of the platform's pow alone.
        Tally ordinary;
        double vector_ns = 1e300;
        double scalar_ns = 1e300;
        std::vector<float> falloff(batch);
        for (int k = 0; k < 256; ++k) {
            const Case c{1.0f, static_cast<float>(std::uniform_real_distribution<double>(0.5, 3.0)(draw.random()))};
            for (float& d : distance) {
                const auto dx = static_cast<double>(draw.signed_pick(1920));
                const auto dy = static_cast<double>(draw.signed_pick(1080));
                d = static_cast<float>(std::sqrt(dx * dx + dy * dy));
            }
            check(path, c, distance, &ordinary);
            using clock = std::chrono::steady_clock;
            const auto start = clock::now();
            path.kernels->falloffs(c.scale, c.exponent, distance.data(), batch, falloff.data());
            const auto middle = clock::now();
            for (int64_t i = 0; i < batch; ++i) {
                falloff[i] = platform_falloff(distance[i], c.scale, c.exponent);
            }
            const auto end = clock::now();
            vector_ns = std::min(vector_ns, std::chrono::duration<double, std::nano>(middle - start).count() / batch);
            scalar_ns = std::min(scalar_ns, std::chrono::duration<double, std::nano>(end - middle).count() / batch);
        }
        const int64_t path_differences =
            edge_tally.differences + named_tally.differences + random_tally.differences + ordinary.differences;
        std::printf("%s: %" PRId64 " edge, %" PRId64 " named, %" PRId64 " random arguments: %" PRId64
                    " differ from the platform's pow; fallback share %.5f%% on a picture's distances, %.3f%% "
                    "on the random ones; %.2f ns a distance against %.2f for the platform's pow\n",
                    path.name, edge_tally.arguments, named_tally.arguments, random_tally.arguments,
                    path_differences, 100.0 * static_cast<double>(ordinary.fallbacks) / ordinary.arguments,
                    100.0 * static_cast<double>(random_tally.fallbacks) /
                        (random_tally.arguments > 0 ? random_tally.arguments : 1),
                    vector_ns, scalar_ns);
        differences += path_differences;
    }
    return differences == 0 ? 0 : 1;
}
