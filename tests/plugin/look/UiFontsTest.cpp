/*
 * Checks that each look-and-feel takes a hold on the shared typeface registry only when it first
 * makes a font, keeps the same face for later fonts, and lets go when it is destroyed. It also
 * checks that UiFonts makes the registry's regular UI face at the height asked for. Holds are
 * counted through the SharedResourcePointer reference count, less the counting probe's own
 * reference.
 */
#include <look/MinimalFeel.h>
#include <look/MyLookAndFeel.h>
#include <TypefaceRegistry.h>
#include <UiFonts.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tessaroon
{

namespace
{
    /** How many holders the shared face registry has besides the caller's own, which this makes. */
    int otherRegistryHolders()
    {
        const juce::SharedResourcePointer<TypefaceRegistry> probe;
        // The probe adds one reference while it exists, so with no other holder this returns 0.
        return probe.getReferenceCount() - 1;
    }
}

TEST (UiFonts, facesLoadAtTheFirstFontAndStayWhileTheLookLives)
{
    const struct
    {
        const char* what;
        std::function<std::unique_ptr<juce::LookAndFeel>()> make;
    } cases[] {
        { "MyLookAndFeel", [] { return std::make_unique<MyLookAndFeel>(); } },
        { "MinimalFeel", [] { return std::make_unique<MinimalFeel>(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Asserted, because a hold left over from an earlier case would shift every count below.
        ASSERT_EQ (otherRegistryHolders(), 0);

        auto look = c.make();
        EXPECT_EQ (otherRegistryHolders(), 0) << "construction loads no font";

        const auto first = look->getPopupMenuFont();
        EXPECT_EQ (otherRegistryHolders(), 1);
        EXPECT_EQ (look->getPopupMenuFont().getTypefacePtr(), first.getTypefacePtr()) << "the faces are not read again";
        ASSERT_NE (first.getTypefacePtr(), nullptr);

        look.reset();
        // Destroying the look releases its hold, so the count is back to 0.
        EXPECT_EQ (otherRegistryHolders(), 0);
    }
}

TEST (UiFonts, makesTheRegisteredUiFaceAtTheAskedHeight)
{
    UiFonts fonts;
    const juce::SharedResourcePointer<TypefaceRegistry> registry;

    for (const float height : { 9.0f, 13.0f, 30.8f })
    {
        const auto font = fonts.make (height);
        EXPECT_FLOAT_EQ (font.getHeight(), height);
        EXPECT_EQ (font.getTypefacePtr(), registry->find ("Open Sans", "Regular"));
    }
}

} // namespace tessaroon
