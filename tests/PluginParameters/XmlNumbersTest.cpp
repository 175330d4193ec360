/*
 * Checks XmlNumbers: doubles written by fromDouble read back unchanged, text that is empty,
 * non-numeric, NaN, infinite or overflowing reads as 0, surrounding spaces, a plus sign and
 * trailing text are tolerated, and integer reads clamp to their type's limits.
 */
#include <XmlNumbers.h>

#include <gtest/gtest.h>

#include <limits>

using namespace PluginParameters;

TEST (XmlNumbers, doublesRoundTripBitForBit)
{
    for (double v : { 0.1 + 0.2, 1.0 / 3.0, 1e-300, -123456.789, 6.02214076e23, std::numeric_limits<double>::denorm_min() })
    {
        const auto text = XmlNumbers::fromDouble (v);
        EXPECT_EQ (XmlNumbers::toDouble (text), v) << text;
    }
}

TEST (XmlNumbers, textThatIsNotAFiniteNumberReadsAsZero)
{
    for (const char* text : { "", "abc", "nan", "inf", "-inf", "1e999" })
        EXPECT_EQ (XmlNumbers::toDouble (text), 0.0) << text;

    EXPECT_EQ (XmlNumbers::toDouble (" +2.5 "), 2.5);
    // The leading number is kept and the rest ignored.
    EXPECT_EQ (XmlNumbers::toDouble ("3.5kg"), 3.5);
}

TEST (XmlNumbers, integersSaturateInsteadOfWrapping)
{
    // Twenty digits exceed long long's limit of about 9.2 × 10^18, so the result clamps instead of
    // wrapping.
    EXPECT_EQ (XmlNumbers::toInt64 ("99999999999999999999"), std::numeric_limits<long long>::max());
    EXPECT_EQ (XmlNumbers::toInt64 ("-99999999999999999999"), std::numeric_limits<long long>::min());
    EXPECT_EQ (XmlNumbers::toInt32 ("3000000000"), std::numeric_limits<int>::max());
    EXPECT_EQ (XmlNumbers::toInt32 ("-42"), -42);
    EXPECT_EQ (XmlNumbers::toInt32 ("x1"), 0);
}
