// The main window's content: where the "Audio Setup" button and the editor sit, the keys the
// editor gets, and the "Audio Settings" dialog at the plug-in's UI scale.

#include "holder/FakeAudioDevice.h"

#include <standalone/holder/StandaloneComponent.h>
#include <standalone/holder/StandalonePluginHolder.h>

#include <TestSupport.h>
#include <ToggleLookAndFeel.h>

#include <juce_audio_utils/juce_audio_utils.h>

#include <gtest/gtest.h>

using namespace tessaroon;
using namespace tessaroon::test;
using standalone::StandaloneComponent;
using standalone::StandalonePluginHolder;

namespace
{
    /** An editor that records the keys it is given. */
    class KeyRecordingEditor : public juce::AudioProcessorEditor
    {
    public:
        explicit KeyRecordingEditor (juce::AudioProcessor& processor) : AudioProcessorEditor (processor) {}

        bool keyPressed (const juce::KeyPress& key) override
        {
            keys.add (key);
            // Returning true marks each key as handled, so the content's keyPressed can only
            // report true by forwarding here.
            return true;
        }

        bool keyStateChanged (bool isKeyDown) override
        {
            stateChanges.add (isKeyDown);
            // Returning isKeyDown makes the result show which state came through: true for a key
            // down, false for a key up.
            return isKeyDown;
        }

        juce::Array<juce::KeyPress> keys;
        juce::Array<bool> stateChanges;
    };

    // Members are built in order: the holder, then the editor on its plug-in, then the content
    // that refers to both. They are destroyed in reverse, so the content goes first.
    struct ContentRig
    {
        StandalonePluginHolder holder { oneFakeCard() };
        KeyRecordingEditor editor { holder.getHost().getPlugin() };
        StandaloneComponent content { holder.getHost(), holder.getDeviceManager(), editor };
    };
}

TEST (StandaloneComponent, theButtonSitsTopRightAndTheEditorFillsTheRest)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> button, editor;
    };

    // At 840 x 634 the 111 x 25 button sits 8 px from the top and right (840 - 8 - 111 = 723), and
    // the editor starts at 8 + 25 + 8 = 41. At 300 x 240 the button shrinks to 40 x 10 at (258,
    // 3), and the editor starts at 3 + 10 + 3 = 16.
    const Case cases[] {
        { 840, 634, { 723, 8, 111, 25 }, { 0, 41, 840, 593 } },
        { 300, 240, { 258, 3, 40, 10 }, { 0, 16, 300, 224 } },
    };

    ContentRig rig;
    EXPECT_EQ (rig.content.getName(), "StandaloneComponent");
    EXPECT_EQ (rig.content.getAudioSetupButton().getButtonText(), "Audio Setup");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        rig.content.setSize (c.width, c.height);
        EXPECT_EQ (rig.content.getAudioSetupButton().getBounds(), c.button);
        EXPECT_EQ (rig.editor.getBounds(), c.editor);
    }
}

TEST (StandaloneComponent, keysGoToTheEditor)
{
    ContentRig rig;
    const juce::KeyPress space (juce::KeyPress::spaceKey);

    // keyPressed is true because the editor handled the key; keyStateChanged passes back the
    // editor's answer, true for down and false for up.
    EXPECT_TRUE (rig.content.keyPressed (space));
    EXPECT_TRUE (rig.content.keyStateChanged (true));
    EXPECT_FALSE (rig.content.keyStateChanged (false));

    ASSERT_EQ (rig.editor.keys.size(), 1);
    EXPECT_EQ (rig.editor.keys[0], space);
    EXPECT_EQ (rig.editor.stateChanges, (juce::Array<bool> { true, false }));
}

TEST (StandaloneComponent, theAudioSettingsDialogFollowsTheUiScale)
{
    struct Case
    {
        float uiScale;
        int width, height, itemHeight;
        float fontHeight;
    };

    // Every measure scales with uiScale: 600 x 400, item height 26 and font 15 at 1.0 become 900 x
    // 600, 39 and 22.5 at 1.5.
    const Case cases[] {
        { 1.0f, 600, 400, 26, 15.0f },
        { 1.5f, 900, 600, 39, 22.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.uiScale);
        ContentRig rig;
        // The scale is set before the click, so the dialog is built at that scale.
        rig.holder.getHost().getPlugin().uiScale = c.uiScale;
        rig.content.getAudioSetupButton().triggerClick();
        // The message loop is pumped, for at most 10 s, until the dialog exists.
        ASSERT_TRUE (pumpUntil ([&] { return rig.content.getAudioSettingsWindow() != nullptr; }, 10000));

        auto* window = rig.content.getAudioSettingsWindow();
        EXPECT_EQ (window->getName(), "Audio Settings");
        EXPECT_TRUE (window->isCurrentlyModal());
        EXPECT_FALSE (window->isResizable());
        auto* viewport = dynamic_cast<juce::Viewport*> (window->getContentComponent());
        ASSERT_NE (viewport, nullptr);
        EXPECT_EQ (viewport->getWidth(), c.width);
        EXPECT_EQ (viewport->getHeight(), c.height);
        auto* selector = dynamic_cast<juce::AudioDeviceSelectorComponent*> (viewport->getViewedComponent());
        ASSERT_NE (selector, nullptr);
        EXPECT_EQ (selector->getWidth(), c.width);
        EXPECT_EQ (selector->getItemHeight(), c.itemHeight);
        // The selector draws with the content's own look-and-feel, and that look's font height
        // carries the scale.
        EXPECT_EQ (&selector->getLookAndFeel(), &rig.content.getDeviceSetupLookAndFeel());
        EXPECT_FLOAT_EQ (rig.content.getDeviceSetupLookAndFeel().fontHeight, c.fontHeight);
    }
}

TEST (StandaloneComponent, escapeClosesTheAudioSettingsDialog)
{
    ContentRig rig;
    rig.content.showAudioSettings();
    auto* window = rig.content.getAudioSettingsWindow();
    ASSERT_NE (window, nullptr);

    // The call goes through the juce::Component base, where keyPressed is public, and virtual
    // dispatch still reaches the dialog's own handling.
    EXPECT_TRUE (static_cast<juce::Component*> (window)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (pumpUntil ([&] { return rig.content.getAudioSettingsWindow() == nullptr; }, 10000))
        << "the dialog deletes itself once closed";
}

TEST (StandaloneComponent, theOpenDialogGoesWithTheContent)
{
    // A SafePointer turns null when its component is deleted, so it can outlive the rig and show
    // whether the dialog went with it.
    juce::Component::SafePointer<juce::DialogWindow> window;
    {
        ContentRig rig;
        rig.content.showAudioSettings();
        window = rig.content.getAudioSettingsWindow();
        ASSERT_NE (window, nullptr);
    }

    EXPECT_EQ (window, nullptr);
    // No modal component is left behind once the content is destroyed.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST (StandaloneComponent, theSettingsTogglesAreDrawnAsTheOverlayDialogsToggle)
{
    StandaloneComponent::MyDeviceSetupLookAndFeel settingsLook;
    PluginParameters::ToggleLookAndFeel dialogLook;
    // Both looks get the same font height, so any pixel difference comes from how they draw, not
    // from size.
    settingsLook.fontHeight = dialogLook.fontHeight = 22.5f;

    const auto render = [] (juce::LookAndFeel& look, bool ticked)
    {
        juce::ToggleButton toggle ("Active MIDI input");
        toggle.setLookAndFeel (&look);
        toggle.setToggleState (ticked, juce::dontSendNotification);
        toggle.setBounds (0, 0, 240, 30);
        const auto image = toggle.createComponentSnapshot (toggle.getLocalBounds());
        // The toggle lets go of the look before the toggle is destroyed.
        toggle.setLookAndFeel (nullptr);
        return image;
    };

    for (const bool ticked : { false, true })
    {
        SCOPED_TRACE (ticked ? "ticked" : "not ticked");
        const auto drawn = render (settingsLook, ticked);
        const auto expected = render (dialogLook, ticked);
        int differences = 0;

        // Every pixel is compared; a single differing pixel fails the case.
        for (int y = 0; y < drawn.getHeight(); ++y)
            for (int x = 0; x < drawn.getWidth(); ++x)
                differences += drawn.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differences, 0);
    }
}
