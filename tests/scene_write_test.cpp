// The scene writer: the shortest literals, names where they exist, and
// text that reads back to the very records it was written from.
#include "scene_file.h"
#include "scene_names.h"
#include "scene_write.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Pairs a float with the exact text scene_float_text must produce for it, trailing f included.
struct FloatCase {
    float value;
    const char* literal;
};

// Each expected literal reads back to the same float bits. 16777217.0f is already rounded to
// 16777216 when the float is built, so that is what gets written. 0.1f + 0.2f sums to a float
// whose literal is 0.3f. Both plain decimals (0.00001f) and exponent forms (9.99999e-6f) appear
// among the expected strings.
TEST(SceneWriteTest, FloatsWithTheFewestDigitsThatReadBack) {
    const FloatCase cases[] = {
        {1.0f, "1.0f"},
        {0.0f, "0.0f"},
        {-0.0f, "-0.0f"},
        {0.3f, "0.3f"},
        {-1.5f, "-1.5f"},
        {40.0f, "40.0f"},
        {1e-5f, "0.00001f"},
        {9.99999e-6f, "9.99999e-6f"},
        {123456790000.0f, "123456790000.0f"},
        {1e12f, "1e12f"},
        {16777217.0f, "16777216.0f"},
        {0.1f + 0.2f, "0.3f"},
        {std::numeric_limits<float>::max(), "3.4028235e38f"},
        {std::numeric_limits<float>::min(), "1.1754944e-38f"},
        {std::numeric_limits<float>::denorm_min(), "1e-45f"},
        {2.5e-7f, "2.5e-7f"},
    };
    for (const FloatCase& c : cases) {
        std::string text;
        // The streamed literal names the failing case; ASSERT stops the test at the first value
        // that cannot be written at all.
        ASSERT_TRUE(scene_float_text(c.value, &text)) << c.literal;
        EXPECT_EQ(text, c.literal);
    }
    // Infinity and NaN have no float literal, so the call must report failure.
    std::string text;
    EXPECT_FALSE(scene_float_text(std::numeric_limits<float>::infinity(), &text));
    EXPECT_FALSE(scene_float_text(std::nanf(""), &text));
}

// Listed kinds and modes are written by name. Kind 7 and mode -1 have no name, so they are written
// as plain integers, as are INT32_MIN and INT32_MAX. Each record becomes one source_list_add call
// on its own line.
TEST(SceneWriteTest, CallsWithNamesWhereTheyExist) {
    const std::vector<SceneSource> sources = {{SOURCE_POINT, BLEND_ADD, 1.0f, 1.5f, 120, 90, 255, 150, 40, 110},
                                              {7, -1, -0.25f, 2.0f, INT32_MIN, INT32_MAX, 0, -1, 300, 0}};
    std::string text;
    std::string error;
    ASSERT_TRUE(scene_write(sources.data(), sources.size(), &text, &error)) << error;
    EXPECT_EQ(text,
              "source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.5f, 120, 90, 255, 150, 40, 110);\n"
              "source_list_add(&list, 7, -1, -0.25f, 2.0f, -2147483648, 2147483647, 0, -1, 300, 0);\n");
    // A null array of zero records is accepted, and the text from the call above is replaced, not
    // appended to.
    ASSERT_TRUE(scene_write(nullptr, 0, &text, &error));
    EXPECT_EQ(text, "");
}

// One non-finite float fails the whole write. The error gives the record index, counted from 0,
// and the field. text keeps "before", so nothing is written partly.
TEST(SceneWriteTest, AFloatWithoutALiteralIsNamed) {
    // The first two records are writable, so the error must come from the third.
    std::vector<SceneSource> sources(3, SceneSource{SOURCE_POINT, BLEND_ADD, 1, 1, 0, 0, 0, 0, 0, 1});
    sources[2].exponent = -std::numeric_limits<float>::infinity();
    std::string text = "before";
    std::string error;
    EXPECT_FALSE(scene_write(sources.data(), sources.size(), &text, &error));
    EXPECT_EQ(error, "source 2: exponent must be finite, not -inf");
    EXPECT_EQ(text, "before");
}

// Random records, their floats from random bits (every finite float is
// fair), their integers at the edges as often as between, and kinds and
// modes with and without names: the text reads back bit for bit.
TEST(SceneWriteTest, RandomScenesReadBackToTheSameRecords) {
    // A fixed seed draws the same 200 scenes every run, so a failure repeats.
    std::mt19937 random(32);
    const int32_t edges[] = {0, 1, -1, 100, 255, INT32_MIN, INT32_MAX};
    // Half the draws take one of the seven edge values; the other half take 32 random bits as
    // int32_t.
    auto integer = [&] {
        return random() % 2 == 0 ? edges[random() % (sizeof edges / sizeof edges[0])] : static_cast<int32_t>(random());
    };
    auto real = [&] {
        for (;;) {
            // One draw in three sets only the top 12 bits: the sign, the exponent and 3 mantissa
            // bits. This gives short values, for example 0x3F8 << 20, which is 1.0f. The other
            // draws use all 32 bits.
            const uint32_t bits = random() % 3 == 0 ? static_cast<uint32_t>(random() % 4096) << 20 : random();
            float value = 0.0f;
            std::memcpy(&value, &bits, sizeof value);
            // Infinities and NaNs are drawn again, since the writer refuses them.
            if (std::isfinite(value)) {
                return value;
            }
        }
    };
    for (int round = 0; round < 200; ++round) {
        // Scenes of 0 to 5 records, the empty scene included.
        std::vector<SceneSource> sources(random() % 6);
        for (SceneSource& s : sources) {
            // Kinds run from -1 to 4 and modes from -1 to 2, so some values fall outside the named
            // ones; kind 4 has no name, as the last test checks.
            s = SceneSource{static_cast<int32_t>(random() % 6) - 1, static_cast<int32_t>(random() % 4) - 1, real(),
                            real(), integer(), integer(), integer(), integer(), integer(), integer()};
        }
        std::string text;
        std::string write_error;
        ASSERT_TRUE(scene_write(sources.data(), sources.size(), &text, &write_error)) << write_error;
        std::vector<SceneSource> read;
        SceneError error;
        ASSERT_TRUE(parse_scene(text, &read, &error)) << error.message << "\n" << text;
        ASSERT_EQ(read.size(), sources.size());
        for (size_t i = 0; i < sources.size(); ++i) {
            // Comparing bytes tells -0.0f from 0.0f, which == would treat as equal.
            EXPECT_EQ(std::memcmp(&read[i], &sources[i], sizeof(SceneSource)), 0) << text;
        }
    }
}

// One value read alone, as the editor's fields read them: the reader's own
// grammar, so 1f is no number and 0.1f rounds once, straight to float.
TEST(SceneWriteTest, AValueReadAloneAsACallReadsIt) {
    // expected is the whole record after the call, so a value stored in the wrong field shows.
    struct ValueCase {
        size_t field;
        const char* text;
        bool read;
        SceneSource expected;
    };
    // A refused value must leave the zeroed record as it was.
    const SceneSource zero{};
    // Refused inputs: "1f" (no decimal point), "1.5" in an integer field, 2147483648 (one past
    // INT32_MAX), two numbers, a name that is no kind, and empty text. Spaces around " -7 " are
    // accepted, and so is "-2e3" without f.
    const ValueCase cases[] = {
        {0, "SOURCE_VERTICAL", true, SceneSource{SOURCE_VERTICAL, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1, " -7 ", true, SceneSource{0, -7, 0, 0, 0, 0, 0, 0, 0, 0}},
        {2, "0.1f", true, SceneSource{0, 0, 0.1f, 0, 0, 0, 0, 0, 0, 0}},
        {3, "-2e3", true, SceneSource{0, 0, 0, -2e3f, 0, 0, 0, 0, 0, 0}},
        {9, "2147483647", true, SceneSource{0, 0, 0, 0, 0, 0, 0, 0, 0, INT32_MAX}},
        {2, "1f", false, zero},
        {4, "1.5", false, zero},
        {4, "2147483648", false, zero},
        {5, "3 4", false, zero},
        {0, "SOURCE_DOT", false, zero},
        {2, "", false, zero},
    };
    for (const ValueCase& c : cases) {
        SceneSource source{};
        SceneError error;
        EXPECT_EQ(scene_read_value(c.text, scene_fields[c.field], &source, &error), c.read) << c.text;
        // An accepted value changes only its own field; every other byte stays zero.
        EXPECT_EQ(std::memcmp(&source, &c.expected, sizeof source), 0) << c.text;
    }
}

// The names the syntax gives, in the order of their values, and a field a
// four bytes of the record in its order.
TEST(SceneWriteTest, NamesAndFieldsInTheirOrder) {
    // Kind and mode values run 0, 1, 2 and so on, in table order with no gaps.
    for (size_t i = 0; i < sizeof scene_kinds / sizeof scene_kinds[0]; ++i) {
        EXPECT_EQ(scene_kinds[i].value, static_cast<int32_t>(i));
    }
    for (size_t i = 0; i < sizeof scene_modes / sizeof scene_modes[0]; ++i) {
        EXPECT_EQ(scene_modes[i].value, static_cast<int32_t>(i));
    }
    // Field i sits at byte 4 * i, so for example the tenth field is at 36. The record is thus ten
    // 4-byte fields in the order of scene_fields.
    for (size_t i = 0; i < scene_field_count; ++i) {
        EXPECT_EQ(scene_fields[i].offset, 4 * i) << scene_fields[i].name;
    }
    // A value with no entry gives nullptr. With the loop above, this means the kind table holds at
    // most four entries.
    EXPECT_EQ(scene_name_of(scene_kinds, 4), nullptr);
    EXPECT_STREQ(scene_name_of(scene_modes, BLEND_SUBTRACT), "BLEND_SUBTRACT");
}

}  // namespace
