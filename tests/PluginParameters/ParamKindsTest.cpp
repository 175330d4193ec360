// Conversions, ranges and XML forms of each parameter kind, without a processor.

#include <ParamGroups.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace PluginParameters;

namespace
{
    // Builds a Tessaroon element carrying one attribute, the input that loadFromXml reads.
    juce::XmlElement elementWith (const juce::String& attribute, const juce::String& text)
    {
        juce::XmlElement element ("Tessaroon");
        element.setAttribute (attribute, text);
        return element;
    }
}

TEST (IntTypeParam, normalisedSetRoundsHalfToEvenAndReportsOnlyChanges)
{
    int v = 0;
    // With range 0 to 100, a normalised x maps to x times 100 before rounding.
    IntTypeParam<int> p ("bars", true, SaveType::all, &v, 0, 100);

    EXPECT_TRUE (p.setNormalisedValue (0.505f));
    EXPECT_EQ (v, 50); // 50.5 rounds to even
    // Setting the same value again is no change, so it returns false.
    EXPECT_FALSE (p.setNormalisedValue (0.505f));
    EXPECT_TRUE (p.setNormalisedValue (0.515f));
    EXPECT_EQ (v, 52); // 51.5 rounds to even
    // Out-of-range normalised values clamp: 1.5 gives 100 and -0.5 gives 0.
    EXPECT_TRUE (p.setNormalisedValue (1.5f));
    EXPECT_EQ (v, 100);
    EXPECT_TRUE (p.setNormalisedValue (-0.5f));
    EXPECT_EQ (v, 0);
}

TEST (IntTypeParam, readingTheNormalisedValueClampsTheVariable)
{
    int v = 150;
    IntTypeParam<int> p ("bars", true, SaveType::all, &v, 0, 100);

    // Reading writes the clamped value back into the variable: 150 becomes 100, -3 becomes 0.
    EXPECT_EQ (p.getNormalisedValue(), 1.0f);
    EXPECT_EQ (v, 100);

    v = -3;
    EXPECT_EQ (p.getNormalisedValue(), 0.0f);
    EXPECT_EQ (v, 0);

    v = 25;
    EXPECT_FLOAT_EQ (p.getNormalisedValue(), 0.25f);
    // The var form is the plain integer, not the normalised value.
    EXPECT_EQ (p.getValueAsVar(), juce::var (25));
}

TEST (IntTypeParam, emptyRangeReadsZeroAndSetsTheMinimum)
{
    int v = 9;
    // With min equal to max, reading gives 0 and leaves v alone, while any set writes the minimum.
    IntTypeParam<int> p ("fixed", true, SaveType::all, &v, 7, 7);

    EXPECT_EQ (p.getNormalisedValue(), 0.0f);
    EXPECT_EQ (v, 9); // left alone
    p.setNormalisedValue (0.3f);
    EXPECT_EQ (v, 7);
}

TEST (IntTypeParam, normalisedSetsAtTheTypesLimitsDoNotOverflow)
{
    // Spans such as int max minus int min exceed the type; these cases check that the ends land
    // exactly.
    constexpr auto intMin = std::numeric_limits<int>::min();
    constexpr auto intMax = std::numeric_limits<int>::max();
    constexpr auto longMin = std::numeric_limits<long long>::min();
    constexpr auto longMax = std::numeric_limits<long long>::max();

    struct IntCase { int min, max; float x; int expected; };
    for (const auto& c : { IntCase { intMin, intMax, 1.0f, intMax }, IntCase { 0, intMax, 1.0f, intMax },
                           IntCase { intMin, intMax, 0.0f, intMin }, IntCase { intMin, 0, 1.0f, 0 } })
    {
        int v = 0;
        IntTypeParam<int> p ("i", true, SaveType::all, &v, c.min, c.max);
        p.setNormalisedValue (c.x);
        EXPECT_EQ (v, c.expected) << c.min << ".." << c.max << " at " << c.x;
    }

    struct LongCase { long long min, max; float x; long long expected; };
    for (const auto& c : { LongCase { longMin, longMax, 1.0f, longMax }, LongCase { 0, longMax, 1.0f, longMax },
                           LongCase { longMin, longMax, 0.0f, longMin } })
    {
        long long v = 0;
        IntTypeParam<long long> p ("l", true, SaveType::all, &v, c.min, c.max);
        p.setNormalisedValue (c.x);
        EXPECT_EQ (v, c.expected) << c.min << ".." << c.max << " at " << c.x;
        // Reading back at an end gives the same normalised end exactly.
        EXPECT_EQ (p.getNormalisedValue(), c.x);
    }
}

TEST (IntTypeParam, signedCharLoadsNarrowThenClamp)
{
    // Text narrows to signed char, then clamps to 0 to 20; the staged normalised value is over
    // that span of 20, so 12 gives 0.6.
    struct Case { const char* text; signed char staged; float normalised; };
    const Case cases[] = {
        { "300", 20, 1.0f },   // 300 narrows to 44, then clamps
        { "260", 4, 0.2f },    // 260 narrows to 4
        { "abc", 0, 0.0f },    // not a number reads as 0
        { "-5", 0, 0.0f },
        { " 12", 12, 0.6f },
    };

    for (const auto& c : cases)
    {
        signed char v = 7;
        IntTypeParam<signed char> p ("mode", true, SaveType::all, &v, 0, 20);
        auto xml = elementWith ("mode", c.text);
        p.loadFromXml (&xml, XmlMode::state);

        EXPECT_TRUE (p.loadPending) << c.text;
        EXPECT_EQ (p.loadedValue, c.staged) << c.text;
        EXPECT_FLOAT_EQ (p.loadedNormalisedValue, c.normalised) << c.text;
        EXPECT_EQ (v, 7) << "loading stages only";
    }

    signed char v = 7;
    IntTypeParam<signed char> p ("mode", true, SaveType::all, &v, 0, 20);
    v = 3;
    // With no mode attribute, the default 7 set at construction is staged, not the later 3.
    juce::XmlElement empty ("Tessaroon");
    p.loadFromXml (&empty, XmlMode::state);
    EXPECT_EQ (p.loadedValue, 7) << "a missing attribute stages the default";
    // applyLoadedValue writes the staged value, reports the change and clears loadPending.
    EXPECT_TRUE (p.applyLoadedValue());
    EXPECT_EQ (v, 7);
    EXPECT_FALSE (p.loadPending);
}

TEST (IntTypeParam, sixtyFourBitValuesKeepTheirFullText)
{
    long long v = 0;
    IntTypeParam<long long> p ("big", true, SaveType::all, &v, 0, std::numeric_limits<long long>::max());

    // The value is above the 32-bit range, so the text must keep all 13 digits to round-trip.
    v = 5'000'000'000'123LL;
    juce::XmlElement xml ("Tessaroon");
    p.saveToXml (&xml, XmlMode::state);
    EXPECT_EQ (xml.getStringAttribute ("big"), "5000000000123");

    v = 0;
    p.loadFromXml (&xml, XmlMode::state);
    p.applyLoadedValue();
    EXPECT_EQ (v, 5'000'000'000'123LL);
}

TEST (IntTypeParam, rangeChangesRespectTheDefault)
{
    int v = 10;
    IntTypeParam<int> p ("n", true, SaveType::all, &v, 0, 100);

    // The default is 10, the variable's value at construction; a minimum of 20 would exclude it.
    p.setMin (20.0, false);
    EXPECT_EQ (p.min, 0) << "a minimum above the default is refused";

    v = 3;
    p.loadedValue = 2;
    // Raising the minimum to 5 clamps both the variable (3) and the staged value (2) up to 5.
    p.setMin (5.0, false);
    EXPECT_EQ (p.min, 5);
    EXPECT_EQ (v, 5);
    EXPECT_EQ (p.loadedValue, 5);

    v = 90;
    // Lowering the maximum to 50 clamps v down from 90; 5 would fall below the default 10 and is
    // refused.
    p.setMax (50.0, false);
    EXPECT_EQ (p.max, 50);
    EXPECT_EQ (v, 50);
    p.setMax (5.0, false);
    EXPECT_EQ (p.max, 50) << "a maximum below the default is refused";
}

TEST (BoolParam, halfIsFalseAndDefaultsAreNotWritten)
{
    bool v = false;
    BoolParam p ("mute", true, SaveType::all, &v);

    // Exactly 0.5 reads as false, so from false it is no change; anything above it sets true.
    EXPECT_FALSE (p.setNormalisedValue (0.5f));
    EXPECT_FALSE (v);
    EXPECT_TRUE (p.setNormalisedValue (0.51f));
    EXPECT_TRUE (v);

    juce::XmlElement xml ("Tessaroon");
    v = false;
    p.saveToXml (&xml, XmlMode::state);
    // false is the default, so no attribute is written.
    EXPECT_FALSE (xml.hasAttribute ("mute"));

    v = true;
    p.saveToXml (&xml, XmlMode::state);
    EXPECT_EQ (xml.getStringAttribute ("mute"), "true");
}

TEST (BoolParam, readsBooleansAsJuceDoes)
{
    // As JUCE reads a boolean attribute: a first non-space character of 1, t or y, in either case,
    // means true; anything else, or empty, is false.
    for (const auto& [text, expected] : std::vector<std::pair<const char*, bool>> {
             { "true", true }, { " yes", true }, { "1", true }, { "T", true },
             { "false", false }, { "0", false }, { "no", false }, { "", false } })
    {
        bool v = false;
        BoolParam p ("mute", true, SaveType::all, &v);
        auto xml = elementWith ("mute", text);
        p.loadFromXml (&xml, XmlMode::preset);
        EXPECT_EQ (p.loadedValue, expected) << '"' << text << '"';
    }
}

TEST (Param, saveTypesDecideWhichModesLoadAndSave)
{
    struct Case { int saveType; bool state, preset; };
    // 7 is not a named save type and behaves like all here.
    for (const auto& c : { Case { SaveType::none, false, false }, Case { SaveType::all, true, true },
                           Case { SaveType::stateOnly, true, false }, Case { SaveType::presetsOnly, false, true },
                           Case { 7, true, true } })
    {
        int v = 3;
        IntTypeParam<int> p ("n", true, c.saveType, &v, 0, 10);
        // v now differs from the default 3, so a permitted save writes an attribute.
        v = 5;

        // Mode 2 is neither state nor preset, so it neither saves nor loads.
        for (const auto& [mode, expected] : { std::pair { XmlMode::state, c.state }, std::pair { XmlMode::preset, c.preset },
                                              std::pair { 2, false } })
        {
            juce::XmlElement xml ("Tessaroon");
            p.saveToXml (&xml, mode);
            EXPECT_EQ (xml.hasAttribute ("n"), expected) << "save type " << c.saveType << " mode " << mode;

            // Reset so loadPending shows whether this mode's load ran.
            p.loadPending = false;
            p.loadFromXml (&xml, mode);
            EXPECT_EQ (p.loadPending, expected) << "save type " << c.saveType << " mode " << mode;
        }
    }
}

TEST (StringParam, normalisedSetAssignsThePendingTextAlwaysReportingAChange)
{
    juce::String v = "bass";
    StringParam p ("tag", false, SaveType::all, &v);

    // The normalised argument is ignored: pendingText is assigned, and true is returned even when
    // the text is unchanged.
    p.pendingText = "bass";
    EXPECT_TRUE (p.setNormalisedValue (0.7f));
    p.pendingText = "keys";
    EXPECT_TRUE (p.setNormalisedValue (0.0f));
    EXPECT_EQ (v, "keys");
    // The normalised read of this string parameter gives 0.
    EXPECT_EQ (p.getNormalisedValue(), 0.0f);
}

//==============================================================================
namespace
{
    // Range 0.001 to 8 with a log map that also allows exact zero; the variable starts at 1.
    struct LogGain
    {
        float v = 1.0f;
        FloatTypeParam<float, LogWith0Map<float>> p { "gain", true, SaveType::all, &v, 0.001f, 8.0f };
    };
}

TEST (LogWith0Map, rangeAndUiValueAreInDecades)
{
    LogGain g;

    // Range ends are in decades: log10 of 0.001 is -3, log10 of 8 is 0.90309.
    EXPECT_NEAR (g.p.getMin(), -3.0, 1e-6);
    EXPECT_NEAR (g.p.getMax(), 0.90309, 1e-5);
    // (0 - -3) / (0.90309 + 3) = 0.768622, since 1 is decade 0.
    EXPECT_NEAR (g.p.getNormalisedValue(), 0.768622, 1e-6);
    // The var form is the decade value, log10 of 1.
    EXPECT_NEAR (static_cast<double> (g.p.getValueAsVar()), 0.0, 1e-7);
}

TEST (LogWith0Map, normalisedSetsAreGeometricWithAnExactZero)
{
    struct Case { float x; double expected; };
    // x of 0.5 lands at decade -3 + 0.5 * 3.90309 = -1.04846, which is 0.0894427; x at or below 0
    // gives zero.
    for (const auto& c : { Case { 0.0f, 0.0 }, Case { -0.2f, 0.0 }, Case { 0.5f, 0.0894427 },
                           Case { 1.0f, 8.0 }, Case { 1.5f, 8.0 } })
    {
        LogGain g;
        g.p.setNormalisedValue (c.x);
        EXPECT_NEAR (g.v, c.expected, c.expected * 1e-5) << "x = " << c.x;

        // For zero the relative tolerance is 0, so the exact value is stated plainly here.
        if (c.expected == 0.0)
        {
            EXPECT_EQ (g.v, 0.0f) << "exactly zero at x = " << c.x;
        }
    }
}

TEST (LogWith0Map, variablesOutsideTheRangeAreClampedWhenRead)
{
    struct Case { float variable; float normalised; float after; };
    for (const auto& c : { Case { 0.0005f, 0.0f, 0.0f },   // not above half the minimum: zero
                           Case { 0.0006f, 0.0f, 0.001f }, // above half the minimum: the minimum
                           Case { 10.0f, 1.0f, 8.0f } })
    {
        LogGain g;
        g.v = c.variable;
        EXPECT_EQ (g.p.getNormalisedValue(), c.normalised) << c.variable;
        // Reading writes the clamped value back into the variable.
        EXPECT_EQ (g.v, c.after) << c.variable;
    }
}

TEST (LogWith0Map, smallMovesAreNotChanges)
{
    LogGain g;
    const float x = g.p.getNormalisedValue();

    // Setting the value it already reads reports no change; a clearly different one does.
    EXPECT_FALSE (g.p.setNormalisedValue (x));
    EXPECT_TRUE (g.p.setNormalisedValue (0.5f));
}

TEST (FloatTypeParam, registrationClampsTheVariableAndTakesItAsDefault)
{
    double v = 2000.0;
    // 2000 is above the maximum 1000, so registration clamps it and takes 1000 as the default.
    FloatTypeParam<double, IdentityMap<double>> p ("bpm", false, SaveType::all, &v, -1.0, 1000.0);

    EXPECT_EQ (v, 1000.0);
    EXPECT_EQ (p.defaultValue, 1000.0);
    EXPECT_EQ (p.getMin(), -1.0);
    EXPECT_EQ (p.getMax(), 1000.0);

    p.setNormalisedValue (0.5f);
    // -1 + 0.5 * (1000 - -1) = 499.5.
    EXPECT_DOUBLE_EQ (v, 499.5);
}

TEST (FloatTypeParam, valuesAreWrittenWithTwentySignificantDigits)
{
    struct Case { double value; const char* text; };
    // Twenty significant digits with trailing zeros dropped: 120 and 0.5 print short, while 0.05
    // and 1e-6 show their binary rounding.
    for (const auto& c : { Case { 120.0, "120" }, Case { 0.5, "0.5" }, Case { 0.05, "0.050000000000000002776" },
                           Case { 1e-6, "9.9999999999999995475e-07" } })
    {
        double v = 1.0;
        FloatTypeParam<double, IdentityMap<double>> p ("x", false, SaveType::all, &v, -1.0, 1000.0);
        v = c.value;
        juce::XmlElement xml ("Tessaroon");
        p.saveToXml (&xml, XmlMode::state);
        EXPECT_EQ (xml.getStringAttribute ("x"), c.text);
    }

    float f = 1.0f;
    FloatTypeParam<float, LogWith0Map<float>> p ("f", true, SaveType::all, &f, 0.001f, 8.0f);
    // A float printed to twenty digits shows its own rounding error, not the double 0.1.
    f = 0.1f;
    juce::XmlElement xml ("Tessaroon");
    p.saveToXml (&xml, XmlMode::state);
    EXPECT_EQ (xml.getStringAttribute ("f"), "0.10000000149011611938");
}

TEST (FloatTypeParam, loadedTextIsValidatedAndClamped)
{
    struct Case { const char* text; double staged; };
    // Non-finite or non-numeric text stages 0.0; numbers clamp to -1 to 1000.
    for (const auto& c : { Case { "0.25", 0.25 }, Case { "nan", 0.0 }, Case { "inf", 0.0 }, Case { "junk", 0.0 },
                           Case { "5000", 1000.0 }, Case { "-7", -1.0 } })
    {
        double v = 120.0;
        FloatTypeParam<double, IdentityMap<double>> p ("bpm", false, SaveType::all, &v, -1.0, 1000.0);
        auto xml = elementWith ("bpm", c.text);
        p.loadFromXml (&xml, XmlMode::state);
        EXPECT_EQ (p.loadedValue, c.staged) << c.text;
    }
}
