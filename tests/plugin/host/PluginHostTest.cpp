#include "HostedEditor.h"
#include "ScreenGrab.h"
#include "StoredState.h"

#include <Renders.h>
#include <StderrCapture.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tessaroon::test
{
namespace
{

/** One of the built plug-ins as a host finds it. */
struct BuiltPlugin
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> makeFormat;
    /** What the format's findAllTypesForFile takes: the VST3 bundle, the LV2 plug-in's URI. */
    juce::String identifier;
    /** Where the format looks for it first (LV2 finds plug-ins by URI among the bundles it loaded). */
    juce::String searchPath;
    /** JUCE 7.0.5's LV2 host embeds the plug-in's window twice over, and its inner embedding
        window stays 1 x 1 pixel, the view all black, when the plug-in's window had its size
        before the host saw it being made (the host then never gets its ConfigureNotify); a size
        from the host mends it. Such a host is therefore given a pixel more and its size again
        once the editor is open, as a host sizing its window after showing the editor does. */
    bool resizedAfterOpening;
};

void PrintTo (const BuiltPlugin& plugin, std::ostream* out)
{
    *out << plugin.name;
}

const BuiltPlugin builtPlugins[] {
    { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); },
      juce::File (TESSAROON_VST3_BUNDLE).getFullPathName(), {}, false },
    { "LV2", [] { return std::make_unique<juce::LV2PluginFormat>(); },
      TESSAROON_LV2_URI, juce::File (TESSAROON_LV2_BUNDLE).getParentDirectory().getFullPathName(), true },
};

constexpr int rounds = 10;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
const juce::Point<int> defaultSize { 840, 594 };
/** Sizes the host gives the window in turn: wider, smaller, larger, taller and flatter than the
    skin, all on the test display's 1600 x 1200. */
const juce::Point<int> hostSizes[] { { 1000, 707 }, { 640, 452 }, { 1400, 990 }, { 600, 760 }, { 1100, 420 } };
/** The skin's background, around and between its panels at any size. */
const juce::Colour skinBackground { 0xff121418 };
constexpr int deadlineMilliseconds = 20000;
/** The last round's pictures, for a look. */
const juce::File shotFolder { TESSAROON_SHOT_FOLDER };

/** The window shows the plug-in's own drawing over its whole area: the skin's background
    (about a twelfth of it), a picture rather than a blank, and nothing left of the host's black. */
bool showsTheSkin (const juce::Image& shot)
{
    return shot.isValid()
        && shareOfPixelsNear (shot, skinBackground, 2) > 0.03f
        && shareOfCommonestColour (shot) < 0.8f
        && shareOfPixelsNear (shot, juce::Colours::black, 0) < 0.01f;
}

/** Pumps the message loop until the window shows the skin at the given size; returns the last
    picture taken, which is also written under the given name if it never does. */
juce::Image waitForTheSkin (const HostedEditor& hosted, juce::Point<int> size, const juce::String& name)
{
    juce::Image shot;
    const bool shown = pumpUntil ([&]
                                  {
                                      shot = grabWindow (hosted.getWindow());
                                      return shot.getBounds().getBottomRight() == size && showsTheSkin (shot);
                                  },
                                  deadlineMilliseconds);

    if (! shown && shot.isValid())
        writePicture (shot, shotFolder, name + "-failed");

    return shot;
}

/** Runs a few blocks of silence, as a host does before and while it shows the editor. */
void runBlocks (juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer (std::max (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;

    for (int i = 0; i < 4; ++i)
    {
        buffer.clear();
        instance.processBlock (buffer, midi);
    }
}

class PluginHost : public ::testing::TestWithParam<BuiltPlugin>
{
protected:
    void SetUp() override
    {
        format = GetParam().makeFormat();

        if (GetParam().searchPath.isNotEmpty())
            format->searchPathsForPlugins (juce::FileSearchPath (GetParam().searchPath), false, false);

        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, GetParam().identifier);
        ASSERT_EQ (found.size(), 1) << GetParam().identifier;
        description = *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> createInstance()
    {
        juce::String error;
        auto instance = format->createInstanceFromDescription (description, sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
};

/*  Each round is a host session: a new instance gets the state the last one left (the first
    none), shows its editor at the size that state holds, is resized from the host's side, and
    leaves a state with the new size when it closes. */
TEST_P (PluginHost, editorsOpenResizeFromTheHostAndCloseTenTimes)
{
    const StderrCapture errors;
    juce::MemoryBlock state;
    auto expectedSize = defaultSize;

    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        auto instance = createInstance();
        ASSERT_NE (instance, nullptr);

        if (! state.isEmpty())
            instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

        instance->prepareToPlay (sampleRate, blockSize);
        runBlocks (*instance);

        {
            HostedEditor hosted (*instance);
            ASSERT_NE (hosted.getEditor(), nullptr);
            EXPECT_EQ (hosted.getEditor()->getBounds().getBottomRight(), expectedSize);

            const auto name = juce::String (GetParam().name) + "-round" + juce::String (round);

            if (GetParam().resizedAfterOpening)
            {
                const juce::Point<int> wider { expectedSize.x + 1, expectedSize.y };
                hosted.resizeWindow (wider.x, wider.y);
                EXPECT_TRUE (showsTheSkin (waitForTheSkin (hosted, wider, name + "-wider")));
                hosted.resizeWindow (expectedSize.x, expectedSize.y);
            }

            const auto opened = waitForTheSkin (hosted, expectedSize, name + "-opened");
            EXPECT_EQ (opened.getBounds().getBottomRight(), expectedSize);
            EXPECT_TRUE (showsTheSkin (opened));
            writePicture (opened, shotFolder, juce::String (GetParam().name) + "-opened");

            const auto newSize = hostSizes[round % std::size (hostSizes)];
            hosted.resizeWindow (newSize.x, newSize.y);
            runBlocks (*instance);

            const auto resized = waitForTheSkin (hosted, newSize, name + "-resized");
            EXPECT_EQ (hosted.getEditor()->getBounds().getBottomRight(), newSize);
            EXPECT_EQ (resized.getBounds().getBottomRight(), newSize);
            EXPECT_TRUE (showsTheSkin (resized));
            writePicture (resized, shotFolder, juce::String (GetParam().name) + "-resized");

            instance->getStateInformation (state);
            EXPECT_EQ (storedEditorSize (state), std::optional (newSize));
            expectedSize = newSize;
        }

        instance->releaseResources();
    }

    EXPECT_FALSE (errors.text().contains ("JUCE Assertion"));
}

INSTANTIATE_TEST_SUITE_P (BuiltPlugins, PluginHost, ::testing::ValuesIn (builtPlugins),
                          ::testing::PrintToStringParamName());

} // namespace
} // namespace tessaroon::test
