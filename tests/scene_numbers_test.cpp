// The scene's numbers read and written as the C library does in the "C"
// locale, whatever locale the program has set.
#include "scene_file.h"
#include "scene_numbers.h"
#include "scene_write.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

template <typename Real>
bool same_bits(Real a, Real b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Decimal texts of every form the reader passes on, drawn where rounding is
// hard: the exact midpoints between neighbouring floats and doubles (and a
// digit either side, far down), long runs of digits, the ends of the
// ranges and subnormals, exponents far beyond them, zeros.
std::vector<std::string> hard_decimals(std::mt19937_64& random) {
    std::vector<std::string> texts = {"0", "0.0", ".0e-999999999999", "00000.000e99999999999", "1", "1.", ".5",
                                      "1e40", "1e-50", "7e-46", "7.1e-46", "1e-45", "1e309", "1e-400",
                                      "2.4703282292062328e-324", "2.4703282292062327e-324", "4.9e-324",
                                      "3.4028235e38", "3.40282357e38", "3.4028236e38", "1.7976931348623158e308",
                                      "1.7976931348623159e308", "1e99999999999999999999", "1e-99999999999999999999",
                                      "0.000000000000000000000000000000000000000000001e45",
                                      "100000000000000000000000000000000000000000000e-80"};
    char text[1200];
    for (int i = 0; i < 3000; ++i) {
        const uint64_t bits = random();
        if (i % 2 == 0) {
            // Halfway between a float and the next one up, exactly, then
            // nudged by the last of many digits.
            float low = 0.0f;
            const uint32_t low_bits = static_cast<uint32_t>(bits) & 0x7f7fffffu;
            std::memcpy(&low, &low_bits, sizeof low);
            const double mid = (static_cast<double>(low) + static_cast<double>(std::nextafter(low, INFINITY))) / 2;
            std::snprintf(text, sizeof text, "%.*e", static_cast<int>(bits >> 40) % 120, mid);
        } else {
            double value = 0.0;
            const uint64_t double_bits = bits & 0x7fefffffffffffffu;
            std::memcpy(&value, &double_bits, sizeof value);
            std::snprintf(text, sizeof text, "%.*e", static_cast<int>(bits >> 52) % 800, value);
        }
        std::string decimal = text;
        const size_t e = decimal.find('e');
        switch (bits % 4) {
            case 0: decimal.insert(e, "1"); break;
            case 1: decimal.insert(e, "000000000000000000000000000000"); break;
            case 2: decimal.insert(e, "99999999"); break;
            default: break;
        }
        texts.push_back(decimal);
    }
    return texts;
}

TEST(SceneNumbersTest, ReadAsTheCLibraryReadsInTheCLocale) {
    std::mt19937_64 random(39);
    ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    for (const std::string& text : hard_decimals(random)) {
        EXPECT_TRUE(same_bits(decimal_to_float(text), std::strtof(text.c_str(), nullptr))) << text;
        EXPECT_TRUE(same_bits(decimal_to_double(text), std::strtod(text.c_str(), nullptr))) << text;
        const std::string negative = "-" + text;
        EXPECT_TRUE(same_bits(decimal_to_float(negative), std::strtof(negative.c_str(), nullptr))) << negative;
    }
}

TEST(SceneNumbersTest, WrittenAsPrintfWritesInTheCLocale) {
    std::mt19937_64 random(40);
    char expected[64];
    for (int i = 0; i < 20000; ++i) {
        const auto bits = static_cast<uint32_t>(random());
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) {
            continue;
        }
        const int precision = i % 9;
        std::snprintf(expected, sizeof expected, "%.*e", precision, static_cast<double>(value));
        ASSERT_EQ(scientific_text(value, precision), expected);
    }
}

// The program's locale for the test's time, then "C" again.
class LocaleSet {
public:
    explicit LocaleSet(const char* name) : set_(std::setlocale(LC_ALL, name) != nullptr) {}
    ~LocaleSet() { std::setlocale(LC_ALL, "C"); }
    bool set() const { return set_; }

private:
    bool set_;
};

TEST(SceneNumbersTest, TheSameScenesUnderADecimalComma) {
    const std::string scene =
        "source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.5f, .5, 120, 90, 255, 150, 40, 110);\n"
        "source_list_add(&list, 0, 1, 2.5E-1f, 1e3, 1, 2, 3, 4, 5, 6);\n"
        "source_list_add(&list, 1, 0, 1.00000005960464477539062500001f, 3.4028235e38, 0, 0, 0, 0, 0, 0);\n";
    std::vector<SceneSource> in_c;
    SceneError error;
    ASSERT_TRUE(parse_scene(scene, &in_c, &error)) << error.message;
    std::string written_in_c;
    std::string write_error;
    ASSERT_TRUE(scene_write(in_c.data(), in_c.size(), &written_in_c, &write_error));

    const LocaleSet comma("de_DE.UTF-8");
    if (!comma.set()) {
        GTEST_SKIP() << "no de_DE.UTF-8 locale (scripts/setup makes one)";
    }
    // The locale does what the reader must not follow.
    ASSERT_EQ(std::strtod("1.5", nullptr), 1.0);
    std::vector<SceneSource> in_comma;
    ASSERT_TRUE(parse_scene(scene, &in_comma, &error)) << error.message;
    ASSERT_EQ(in_comma.size(), in_c.size());
    EXPECT_EQ(std::memcmp(in_comma.data(), in_c.data(), in_c.size() * sizeof(SceneSource)), 0);
    SceneSource alone = in_c[0];
    ASSERT_TRUE(scene_read_value("0.75f", scene_fields[2], &alone, &error)) << error.message;
    EXPECT_EQ(alone.scale, 0.75f);
    std::string written_in_comma;
    ASSERT_TRUE(scene_write(in_comma.data(), in_comma.size(), &written_in_comma, &write_error));
    EXPECT_EQ(written_in_comma, written_in_c);
}

}  // namespace
