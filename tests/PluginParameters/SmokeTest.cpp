/*
 * Builds the fixture processor and checks it exposes six parameters.
 */
#include <gtest/gtest.h>
#include "FixtureProcessor.h"

TEST (Smoke, builds)
{
    tessaroon::test::FixtureProcessor p;
    EXPECT_EQ (p.getNumParameters(), 6);
}
