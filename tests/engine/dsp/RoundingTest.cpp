/*
 * Checks that nearest rounds to the nearest integer with ties to even, for both signs. The cases
 * include values one step of a double away from a tie or an integer, the click length used
 * elsewhere, and 2^52 + 1, where doubles still hold every integer exactly.
 */
#include "engine/dsp/Rounding.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tessaroon::dsp
{
namespace
{

struct NearestCase
{
    double value;
    std::int64_t expected;
};

class NearestTest : public ::testing::TestWithParam<NearestCase> {};

TEST_P (NearestTest, roundsToNearestWithHalvesToEven)
{
    EXPECT_EQ (nearest (GetParam().value), GetParam().expected) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P (Rounding, NearestTest, ::testing::Values (
    NearestCase { 0.0, 0 },
    NearestCase { 0.5, 0 },
    NearestCase { 1.5, 2 },
    NearestCase { 2.5, 2 },
    NearestCase { 73.5, 74 },
    NearestCase { 922.5, 922 },
    NearestCase { 2008.1632653061224, 2008 },
    NearestCase { 3.9995, 4 },
    NearestCase { 0.49999999999999994, 0 },
    NearestCase { 1.0000000000000002, 1 },
    NearestCase { -0.5, 0 },
    NearestCase { -1.5, -2 },
    NearestCase { -2.5, -2 },
    NearestCase { -2.6, -3 },
    NearestCase { 4503599627370497.0, 4503599627370497 }));

} // namespace
} // namespace tessaroon::dsp
