#pragma once

#include <look/MinimalFeel.h>
#include <look/MyLookAndFeel.h>

#include <ParamButtons.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace tessaroon::standalone
{

class Host;

/**
    The main window's content: the plug-in's editor, with an "Audio Setup" button above it at the
    top right that opens the "Audio Settings" dialog (JUCE's device selector in the program's
    look). Keys go to the editor. The editor, the Host and the device manager are borrowed; the
    window that owns this component deletes it before them.

    All on the message thread.
*/
class StandaloneComponent : public juce::Component, private juce::Button::Listener
{
public:
    /** The dialog's look: the plug-in's, with the overlay dialog's tick-box toggles. */
    class MyDeviceSetupLookAndFeel : public MyLookAndFeel
    {
    public:
        MyDeviceSetupLookAndFeel();

        void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOver, bool isButtonDown) override;
        void changeToggleButtonWidthToFitText (juce::ToggleButton&) override;
        void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                          bool ticked, bool isEnabled, bool isMouseOver, bool isButtonDown) override;
    };

    /** The smallest content: it leaves the editor room for its overlay dialog. */
    static constexpr int minimumWidth = 300;
    static constexpr int minimumHeight = 240;

    StandaloneComponent (Host& host, juce::AudioDeviceManager& deviceManager, juce::AudioProcessorEditor& pluginEditor);
    /** Closes the "Audio Settings" dialog when it is open. */
    ~StandaloneComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;

    /** Opens the "Audio Settings" dialog, sized by the plug-in's UI scale; it is modal for the
        program's windows, Escape closes it, and it deletes itself when closed. */
    void showAudioSettings();
    /** Deletes the "Audio Settings" dialog when it is open. */
    void closeAudioSettings();

    /** The open "Audio Settings" dialog, or null. Its content is a viewport around the selector. */
    juce::DialogWindow* getAudioSettingsWindow() const noexcept { return audioSettings.getComponent(); }
    juce::Button& getAudioSetupButton() noexcept { return audioSetupButton; }
    MyDeviceSetupLookAndFeel& getDeviceSetupLookAndFeel() noexcept { return deviceSetupLookAndFeel; }

private:
    void buttonClicked (juce::Button*) override;

    MyDeviceSetupLookAndFeel deviceSetupLookAndFeel;
    MinimalFeel minimalFeel;
    juce::AudioProcessorEditor& pluginEditor;
    Host& host;
    juce::AudioDeviceManager& deviceManager;
    PluginParameters::ParamTextButton audioSetupButton { "new button" };
    juce::Component::SafePointer<juce::DialogWindow> audioSettings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneComponent)
};

} // namespace tessaroon::standalone
