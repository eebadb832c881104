// The source list: order of the chain, normalisation of the constant level and
// the radius (in a list and without one), clearing, and allocation failure.
#include "failing_malloc.h"
#include "core.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

class SourceListTest : public ::testing::Test {
protected:
    void SetUp() override { source_list_init(&list); }
    void TearDown() override {
        allow_allocations();
        source_list_clear(&list);
    }

    // The chain from head, as the red values of its records.
    std::vector<int32_t> chain_reds() const {
        std::vector<int32_t> reds;
        for (const GradientSource* s = list.head; s != nullptr; s = s->next) {
            reds.push_back(s->red);
        }
        return reds;
    }

    GradientSourceList list{};
};

TEST_F(SourceListTest, ChainRunsFromNewestToOldest) {
    ASSERT_EQ(source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1, 1, 0, 0, 1, 0, 0, 10), 0);
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(list.head->next, nullptr);

    ASSERT_EQ(source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1, 1, 0, 0, 2, 0, 0, 10), 0);
    ASSERT_EQ(source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1, 1, 0, 0, 3, 0, 0, 10), 0);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(chain_reds(), (std::vector<int32_t>{3, 2, 1}));
}

// Every field a different value, and values no one validates (an unlisted
// kind and mode, colours outside 0-255, a NaN scale), so a swapped or
// "corrected" field shows.
TEST_F(SourceListTest, StoresFieldsAsGiven) {
    const float nan = std::nanf("");
    ASSERT_EQ(source_list_add(&list, 9, -4, nan, -2.5f, -7, 11, 300, -12, 13, 14), 0);
    const GradientSource& s = *list.head;
    EXPECT_EQ(s.kind, 9);
    EXPECT_EQ(s.mode, -4);
    EXPECT_TRUE(std::isnan(s.scale));
    EXPECT_EQ(s.exponent, -2.5f);
    EXPECT_EQ(s.x, -7);
    EXPECT_EQ(s.y, 11);
    EXPECT_EQ(s.red, 300);
    EXPECT_EQ(s.green, -12);
    EXPECT_EQ(s.blue, 13);
    EXPECT_EQ(s.radius, 14);
}

struct Normalisation {
    int32_t kind;
    int32_t x;
    int32_t radius;
    int32_t stored_x;
    int32_t stored_radius;
};

class NormalisationTest : public SourceListTest,
                          public ::testing::WithParamInterface<Normalisation> {};

TEST_P(NormalisationTest, StoresLevelAndRadiusNormalised) {
    const Normalisation& n = GetParam();
    ASSERT_EQ(source_list_add(&list, n.kind, BLEND_ADD, 1, 1, n.x, 5, 0, 0, 0, n.radius), 0);
    EXPECT_EQ(list.head->x, n.stored_x);
    EXPECT_EQ(list.head->radius, n.stored_radius);
    EXPECT_EQ(list.head->y, 5);

    // The same record without a list, into another one or in place; next
    // is not read, and null.
    const GradientSource given{n.kind, BLEND_ADD, 1, 1, n.x, 5, 0, 0, 0, n.radius, list.head};
    GradientSource stored{};
    GradientSource in_place = given;
    ASSERT_EQ(gradient_source_stored(&given, &stored), 0);
    ASSERT_EQ(gradient_source_stored(&in_place, &in_place), 0);
    for (const GradientSource& s : {stored, in_place}) {
        EXPECT_EQ(s.x, n.stored_x);
        EXPECT_EQ(s.radius, n.stored_radius);
        EXPECT_EQ(s.kind, n.kind);
        EXPECT_EQ(s.y, 5);
        EXPECT_EQ(s.next, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NormalisationTest,
    ::testing::Values(
        // A constant source holds 100 - level, and radius 100 whatever is given.
        Normalisation{SOURCE_CONSTANT, 40, 0, 60, 100},
        Normalisation{SOURCE_CONSTANT, 0, -3, 100, 100},
        Normalisation{SOURCE_CONSTANT, 100, 7, 0, 100},
        // Levels outside 0-100 act as level 0, not as the nearer end.
        Normalisation{SOURCE_CONSTANT, 101, INT_MIN, 100, 100},
        Normalisation{SOURCE_CONSTANT, -1, 0, 100, 100},
        // 100 - level overflows 32 bits for these: it must wrap, not trap.
        Normalisation{SOURCE_CONSTANT, INT_MIN, 0, 100, 100},
        Normalisation{SOURCE_CONSTANT, INT_MIN + 99, 0, 100, 100},
        Normalisation{SOURCE_CONSTANT, INT_MAX, 0, 100, 100},
        // Other kinds keep x and store the magnitude of the radius.
        Normalisation{SOURCE_POINT, 40, -200, 40, 200},
        Normalisation{SOURCE_POINT, 40, 0, 40, 0},
        Normalisation{SOURCE_HORIZONTAL, -9, INT_MAX, -9, INT_MAX},
        Normalisation{SOURCE_VERTICAL, 0, -INT_MAX, 0, INT_MAX},
        Normalisation{7, 101, -5, 101, 5},
        // INT_MIN has no 32-bit magnitude: it is kept and never counts.
        Normalisation{SOURCE_POINT, 0, INT_MIN, 0, INT_MIN}));

TEST_F(SourceListTest, ClearEmptiesTheListForReuse) {
    EXPECT_EQ(source_list_clear(&list), 0);  // an empty list clears too
    for (int i = 0; i < 4; ++i) {
        source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1, 1, i, i, i, i, i, 10);
    }
    EXPECT_EQ(source_list_clear(&list), 0);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.head, nullptr);

    source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1, 1, 0, 0, 8, 0, 0, 10);
    EXPECT_EQ(list.count, 1);
    EXPECT_EQ(chain_reds(), (std::vector<int32_t>{8}));
}

TEST_F(SourceListTest, FailedAllocationLeavesTheListAsItWas) {
    source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1, 1, 0, 0, 1, 0, 0, 10);
    source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1, 1, 0, 0, 2, 0, 0, 10);
    const GradientSource* const head = list.head;

    fail_allocations_after(0);
    EXPECT_EQ(source_list_add(&list, SOURCE_CONSTANT, BLEND_ADD, 1, 1, 40, 0, 3, 0, 0, 0), -1);
    allow_allocations();

    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.head, head);
    EXPECT_EQ(chain_reds(), (std::vector<int32_t>{2, 1}));

    // The list goes on working after the failure.
    EXPECT_EQ(source_list_add(&list, SOURCE_POINT, BLEND_ADD, 1, 1, 0, 0, 4, 0, 0, 10), 0);
    EXPECT_EQ(chain_reds(), (std::vector<int32_t>{4, 2, 1}));
}

}  // namespace
