// Scene files: every form a C program may write a call in reads back as the
// values the call passes, and every fault is an error at its place.
#include "failing_malloc.h"
#include "reference_law.h"
#include "scene_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expect_source(const SceneSource& got, const SceneSource& expected) {
    EXPECT_EQ(got.kind, expected.kind);
    EXPECT_EQ(got.mode, expected.mode);
    EXPECT_TRUE(same_bits(got.scale, expected.scale)) << got.scale << " vs " << expected.scale;
    EXPECT_TRUE(same_bits(got.exponent, expected.exponent)) << got.exponent << " vs " << expected.exponent;
    EXPECT_EQ(got.x, expected.x);
    EXPECT_EQ(got.y, expected.y);
    EXPECT_EQ(got.red, expected.red);
    EXPECT_EQ(got.green, expected.green);
    EXPECT_EQ(got.blue, expected.blue);
    EXPECT_EQ(got.radius, expected.radius);
}

TEST(SceneFileTest, ReadsTheCallsInTheirOrder) {
    // Comments of both kinds, CRLF line ends, spacing across lines, a
    // leading init, and enumerators by name and by number.
    const std::string text =
        "// two sources\r\n"
        "source_list_init(&list);\r\n"
        "\r\n"
        "source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 120, 90, 255, 150, 40, 110);\r\n"
        "/* a line\n   across */ source_list_add ( & scene , 3 , 1 ,\n"
        "  -.5 , +2e1F , -7 , +0 , 300 , -1 , 0 , -2147483648 ) ; // end\n";
    std::vector<SceneSource> sources;
    SceneError error;
    ASSERT_TRUE(parse_scene(text, &sources, &error)) << error.line << ":" << error.column << ": " << error.message;
    ASSERT_EQ(sources.size(), 2u);
    expect_source(sources[0], {SOURCE_POINT, BLEND_ADD, 1.0f, 1.0f, 120, 90, 255, 150, 40, 110});
    expect_source(sources[1], {SOURCE_VERTICAL, BLEND_SUBTRACT, -0.5f, 20.0f, -7, 0, 300, -1, 0, INT_MIN});
}

TEST(SceneFileTest, AnEmptySceneHasNoSources) {
    std::vector<SceneSource> sources{{}};
    SceneError error;
    ASSERT_TRUE(parse_scene(" // nothing\n/* at all */\n", &sources, &error));
    EXPECT_TRUE(sources.empty());
}

// The compiler's own conversions of the constants of a call: each literal
// below is passed to a float parameter here, as a program passes it to
// source_list_add, and the reader must give the same bits. An integer
// constant rounds to float once, from its exact value; a floating constant
// without f rounds to double first, one with f to float at once.
float as_argument(float value) { return value; }

#define LITERAL(text) Literal{#text, as_argument(text)}

struct Literal {
    const char* text;
    float value;
};

TEST(SceneFileTest, NumbersConvertAsTheCompilerConvertsThem) {
    const Literal literals[] = {
        // Integers: 2^24 + 1 and + 3 lie halfway between floats (ties to
        // even); 9007199791611905 is 2^53 + 2^29 + 1, just above the midpoint
        // of two floats, which through double would round to the midpoint
        // and then down.
        LITERAL(0), LITERAL(1), LITERAL(7), LITERAL(16777216), LITERAL(16777217), LITERAL(16777219),
        LITERAL(33554435), LITERAL(2147483647), LITERAL(4294967295), LITERAL(9007199254740993),
        LITERAL(9007199791611905), LITERAL(-9007199791611905), LITERAL(+16777219), LITERAL(9223372036854775807),
        // Beyond the largest signed constant a compiler takes the value as
        // unsigned (and warns, which the u here keeps from this file).
        Literal{"9223372036854775808", as_argument(9223372036854775808u)},
        Literal{"18446744073709551615", as_argument(18446744073709551615u)},
        // Floating constants: 1.00000005960464477539062500001 lies just
        // above the midpoint of 1 and the next float, so with f it rounds
        // up and through double to 1.
        LITERAL(1.), LITERAL(.25f), LITERAL(1e3), LITERAL(2.5E-1f), LITERAL(0.1f), LITERAL(0.1), LITERAL(-.5),
        LITERAL(1.00000005960464477539062500001f), LITERAL(1.00000005960464477539062500001),
        LITERAL(3.4028235e38), LITERAL(3.4028235677973366e38f), LITERAL(1e-50),
        LITERAL(1.4e-45f), LITERAL(7e-46), LITERAL(16777217.0), LITERAL(9007199791611905.0),
        LITERAL(9007199791611905.0f),
        // Below the least subnormal the compiler gives 0 (with a warning).
        Literal{"1e-50f", 0.0f}};
    for (const Literal& literal : literals) {
        const std::string text =
            std::string("source_list_add(&list, 0, 0, ") + literal.text + ", 1, 0, 0, 0, 0, 0, 0);";
        std::vector<SceneSource> sources;
        SceneError error;
        ASSERT_TRUE(parse_scene(text, &sources, &error)) << literal.text << ": " << error.message;
        EXPECT_TRUE(same_bits(sources[0].scale, literal.value))
            << literal.text << " gave " << sources[0].scale << ", the compiler " << literal.value;
    }
}

// A scene fed in parts, split anywhere (in a token, a comment, a line end),
// reads as the whole text reads: the same calls or the same error.
TEST(SceneFileTest, ReadInPartsAsAWhole) {
    const std::string texts[] = {
        "// two sources\r\nsource_list_init(&list);\r\n"
        "source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1.0f, .5, 120, 90, 255, 150, 40, 110);\r\n"
        "/* a line\n   across */ source_list_add ( & scene , 3 , 1 ,\n"
        "  -.5 , +2e1F , -7 , +0 , 300 , -1 , 0 , -2147483648 ) ; // end",
        "source_list_add(&list, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0);\nsource_list_add(&list, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0)",
        "source_list_add(&list, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0); /* open",
        "source_list_add(&list, 0, 0, 1e, 1, 0, 0, 0, 0, 0, 0);",
        "source_list_add(&list, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0);\nsource_list_init(&list);",
        "source_list_add(&list, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0); /",
        "  .",
        ""};
    for (const std::string& text : texts) {
        std::vector<SceneSource> whole;
        SceneError whole_error;
        const bool whole_read = parse_scene(text, &whole, &whole_error);
        // Two parts split at every byte, and every byte a part of its own.
        for (size_t split = 0; split <= text.size() + 1; ++split) {
            SceneReading reading;
            SceneError error;
            bool read = true;
            if (split <= text.size()) {
                read = scene_feed(&reading, text.data(), split, &error) &&
                       scene_feed(&reading, text.data() + split, text.size() - split, &error);
            } else {
                for (size_t i = 0; i < text.size() && read; ++i) {
                    read = scene_feed(&reading, text.data() + i, 1, &error);
                }
            }
            read = read && scene_finish(&reading, &error);
            ASSERT_EQ(read, whole_read) << text << " split at " << split << ": " << error.message;
            if (read) {
                ASSERT_EQ(reading.sources.size(), whole.size());
                for (size_t i = 0; i < whole.size(); ++i) {
                    expect_source(reading.sources[i], whole[i]);
                }
            } else {
                EXPECT_EQ(error.line, whole_error.line) << text << " split at " << split;
                EXPECT_EQ(error.column, whole_error.column) << text << " split at " << split;
                EXPECT_EQ(error.message, whole_error.message) << text << " split at " << split;
            }
        }
    }
}

// An error in the first part is found in it, whatever follows.
TEST(SceneFileTest, ReadingInPartsStopsAtTheFirstError) {
    SceneReading reading;
    SceneError error;
    EXPECT_TRUE(scene_feed(&reading, "source_list_add(&list, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0);\n", 54, &error));
    EXPECT_EQ(reading.sources.size(), 1u);
    EXPECT_FALSE(scene_feed(&reading, "draw(", 5, &error));
    EXPECT_EQ(error.line, 2);
    EXPECT_EQ(error.column, 1);
    EXPECT_EQ(error.message, "expected source_list_add, not 'draw'");
}

// A NUL byte is named as any other byte, and a long token is cut short in
// the message, with its length.
TEST(SceneFileTest, MessagesNameEveryByteAndStayShort) {
    struct Case {
        std::string text;
        int column;
        std::string message;
    };
    const std::string long_name(10 << 20, 'a');
    const std::string long_number(10 << 20, '9');
    const std::string cut_name = std::string(32, 'a') + "... (10485760 bytes)";
    const std::string cut_number = std::string(32, '9') + "... (10485760 bytes)";
    const Case cases[] = {
        {std::string("source_list_add(&list", 21) + '\0' + ")", 22, "unexpected byte 0x00"},
        {long_name + ";", 1, "expected source_list_add, not '" + cut_name + "'"},
        {"source_list_add(&" + long_name + " 0", 18 + static_cast<int>(long_name.size()) + 1,
         "expected ',', found '0'"},
        {"source_list_add(&list, " + long_name + ",", 24, "expected a source kind, found '" + cut_name + "'"},
        {"source_list_add(&list, 0, 0, 1, 1, " + long_number + ",", 36, cut_number + " is outside the range of int32_t"},
        {"source_list_add(&list, 0, 0, " + long_number + ",", 30,
         cut_number + " is too large for an integer constant (at most 18446744073709551615)"},
    };
    for (const Case& c : cases) {
        std::vector<SceneSource> sources;
        SceneError error;
        ASSERT_FALSE(parse_scene(c.text, &sources, &error));
        EXPECT_EQ(error.line, 1);
        EXPECT_EQ(error.column, c.column);
        EXPECT_EQ(error.message, c.message);
    }
}

struct ErrorCase {
    const char* text;
    int line;
    int column;
    const char* message_part;
};

std::ostream& operator<<(std::ostream& out, const ErrorCase& c) { return out << c.text; }

class SceneErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SceneErrorTest, SaysWhereAndWhat) {
    const ErrorCase& c = GetParam();
    std::vector<SceneSource> sources;
    SceneError error;
    ASSERT_FALSE(parse_scene(c.text, &sources, &error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.column, c.column);
    EXPECT_NE(error.message.find(c.message_part), std::string::npos) << error.message;
}

// The list built from records holds them as a program's calls store them,
// oldest first; a record that cannot be allocated stops it there, with the
// ones before it kept for the caller to clear.
TEST(SceneListTest, HoldsTheRecordsInOrderAndStopsAtOneWithoutMemory) {
    const std::vector<SceneSource> records{{SOURCE_POINT, BLEND_ADD, 1.0f, 1.5f, 3, 4, 255, 0, 9, 50},
                                           {SOURCE_CONSTANT, BLEND_SUBTRACT, 2.0f, 1.0f, 40, 0, 1, 2, 3, 0},
                                           {SOURCE_VERTICAL, BLEND_ADD, -1.0f, 0.5f, -7, 0, 0, 300, 0, -20}};
    GradientSourceList list;
    source_list_init(&list);
    ASSERT_EQ(scene_list_add(&list, records.data(), records.size()), 0);
    EXPECT_EQ(sources_in(&list), stored(records));
    source_list_clear(&list);
    // One record at a time, as the calls that take a record want it.
    for (size_t i = 0; i < records.size(); ++i) {
        GradientSource record;
        ASSERT_EQ(scene_source_record(&records[i], &record), 0);
        EXPECT_EQ((SceneSource{record.kind, record.mode, record.scale, record.exponent, record.x, record.y, record.red,
                               record.green, record.blue, record.radius}),
                  stored(records)[i]);
        EXPECT_EQ(record.next, nullptr);
    }

    fail_nth_allocation(3);
    EXPECT_EQ(scene_list_add(&list, records.data(), records.size()), -1);
    allow_allocations();
    EXPECT_EQ(sources_in(&list), stored({records[0], records[1]}));
    source_list_clear(&list);
}

#define ADD(args) "source_list_add(&list, " args ");"

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneErrorTest,
    ::testing::Values(
        ErrorCase{"source_list_add(&list, SOURCE_POINT);", 1, 36, "expected ','"},
        ErrorCase{"\n\n  " ADD("SOURCE_DOT, 0, 1, 1, 0, 0, 0, 0, 0, 0"), 3, 26, "source kind"},
        ErrorCase{ADD("0, BLEND_MULTIPLY, 1, 1, 0, 0, 0, 0, 0, 0"), 1, 27, "blend mode"},
        ErrorCase{ADD("0, 0, 1, 1, 2147483648, 0, 0, 0, 0, 0"), 1, 36, "outside the range of int32_t"},
        ErrorCase{ADD("0, 0, 1, 1, 0, -2147483649, 0, 0, 0, 0"), 1, 40, "outside the range of int32_t"},
        ErrorCase{ADD("0, 0, 1e39f, 1, 0, 0, 0, 0, 0, 0"), 1, 30, "outside the range of float"},
        ErrorCase{ADD("0, 0, -1e39, 1, 0, 0, 0, 0, 0, 0"), 1, 31, "outside the range of float"},
        ErrorCase{ADD("0, 0, 18446744073709551616, 1, 0, 0, 0, 0, 0, 0"), 1, 30, "too large for an integer constant"},
        ErrorCase{ADD("0, 0, 1, 1, 1.5, 0, 0, 0, 0, 0"), 1, 36, "decimal integer"},
        ErrorCase{ADD("0, 0, 0x10, 1, 0, 0, 0, 0, 0, 0"), 1, 30, "decimal number"},
        ErrorCase{ADD("0, 0, 1, 1, 010, 0, 0, 0, 0, 0"), 1, 36, "decimal integer"},
        ErrorCase{ADD("0, 0, 1, 1, --1, 0, 0, 0, 0, 0"), 1, 37, "decimal integer"},
        ErrorCase{ADD("0, 0, 1, 1, 0, 0, 0, 0, 0, 0") "\nsource_list_init(&list);", 2, 1, "only stand first"},
        ErrorCase{ADD("0, 0, 1, 1, 0, 0, 0, 0, 0, 0") " /* open", 1, 55, "unterminated comment"},
        ErrorCase{"source_list_add(list, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0);", 1, 17, "expected '&list'"},
        ErrorCase{"draw(&list);", 1, 1, "expected source_list_add"},
        ErrorCase{"source_list_add(&list, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0)", 1, 53, "expected ';'"},
        ErrorCase{"source_list_add(&list, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0); @", 1, 55, "unexpected character '@'"},
        ErrorCase{"\xff", 1, 1, "unexpected byte 0xff"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return "case" + std::to_string(info.index); });

}  // namespace
