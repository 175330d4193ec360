// Skin element ids: decoding what drawing programs write, and splitting widget ids.

#include "Velmora/skin/SkinIds.h"

#include <gtest/gtest.h>

using namespace zan;

TEST (SkinIds, decodesEscapesSuffixesAndSpaces)
{
    struct Case { const char* raw; const char* decoded; };
    // _x3B_, _x23_ and _x2C_ become ";", "#" and ",". With a trailing numeric suffix such as
    // "_3_", the suffix is stripped and other underscores stay ("a_b;button_3_" gives
    // "a_b;button"). Without one, underscores read as spaces ("a_b;button" gives "a b;button").
    const Case cases[] = {
        { "recBars4_x3B_button_2_", "recBars4;button" },
        { "recBuffer1_x3B_container_x3B_color:_x23_325981_1_", "recBuffer1;container;color:#325981" },
        { "a_b;button", "a b;button" },
        { "a_b;button_3_", "a_b;button" },
        { "label;font-size:9pt_2_", "label;font-size:9pt" },
        { "12_", "" },
        { "_", "" },
        { "a__", "a" },
        { "Output", "Output" },
        { "x_x2C_y_x23_z", "x,y#z" },
        { "name_x3b_button", "name x3b button" },  // escapes are case-sensitive
        { "a_b_", "a b " },                        // "b" is no numeric suffix
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (decodeId (c.raw), juce::String (c.decoded)) << c.raw;
}

TEST (SkinIds, splitsWidgetIdsIntoNameAndLowerCasedType)
{
    struct Case { const char* decoded; bool isWidget; const char* name; const char* type; };
    // The name is the text before the first ";" and the type is the next segment, lower-cased.
    // Anything after the type is ignored here. An empty name or type still counts as a widget id;
    // text with no ";" does not.
    const Case cases[] = {
        { "recBars4;button", true, "recBars4", "button" },
        { "x;Button", true, "x", "button" },
        { "recBuffer1;container;color:#325981", true, "recBuffer1", "container" },
        { ";label", true, "", "label" },
        { "name;", true, "name", "" },
        { "Output", false, "", "" },
        { "", false, "", "" },
    };

    for (const auto& c : cases)
    {
        const auto id = parseWidgetId (c.decoded);
        ASSERT_EQ (id.has_value(), c.isWidget) << c.decoded;

        if (id)
        {
            EXPECT_EQ (id->name, juce::String (c.name)) << c.decoded;
            EXPECT_EQ (id->type, juce::String (c.type)) << c.decoded;
        }
    }
}

TEST (SkinIds, styleTextFollowsTheFirstCaseSensitiveMarker)
{
    // The result is everything after the first exact, case-sensitive occurrence of the marker. So
    // "Label;" does not match "label;". In "label;label;color:#fff" the match at the start leaves
    // "label;color:#fff". "a;label" has no trailing ";" after "label" and yields "".
    EXPECT_EQ (styleTextAfter ("recBuffer1;container;color:#325981", "container;"), "color:#325981");
    EXPECT_EQ (styleTextAfter ("L;Label;color:#fff", "label;"), "");
    EXPECT_EQ (styleTextAfter ("label;label;color:#fff", "label;"), "label;color:#fff");
    EXPECT_EQ (styleTextAfter ("a;label", "label;"), "");
}
