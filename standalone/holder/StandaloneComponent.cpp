#include "standalone/holder/StandaloneComponent.h"

#include "standalone/host/Host.h"

#include <editor/MyPluginUi.h>

#include <ToggleLookAndFeel.h>

#include <juce_audio_utils/juce_audio_utils.h>

namespace tessaroon::standalone
{

namespace
{
    const juce::Colour background { 0xff1b1b1b };

    int scaled (float size, float scale) { return juce::roundToInt (size * scale); }
}

//==============================================================================
StandaloneComponent::MyDeviceSetupLookAndFeel::MyDeviceSetupLookAndFeel()
{
    // The overlay dialog's toggle colours, so that its drawings come out the same here.
    setColour (juce::ToggleButton::textColourId, juce::Colour (0xffffffff));
    setColour (juce::ToggleButton::tickColourId, juce::Colour (0xfff5f5f5));
    setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (0xff808080));
}

void StandaloneComponent::MyDeviceSetupLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                                      bool isMouseOver, bool isButtonDown)
{
    PluginParameters::ToggleLookAndFeel::drawToggle (*this, uiFonts, g, button, fontHeight, isMouseOver, isButtonDown);
}

void StandaloneComponent::MyDeviceSetupLookAndFeel::changeToggleButtonWidthToFitText (juce::ToggleButton& button)
{
    PluginParameters::ToggleLookAndFeel::fitToggleWidthToText (uiFonts, button);
}

void StandaloneComponent::MyDeviceSetupLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component& component,
                                                                 float x, float y, float w, float h, bool ticked,
                                                                 bool isEnabled, bool /*isMouseOver*/, bool isButtonDown)
{
    PluginParameters::ToggleLookAndFeel::drawRoundedTickBox (g, component, x, y, w, h, ticked, isEnabled, isButtonDown);
}

//==============================================================================
StandaloneComponent::StandaloneComponent (Host& h, juce::AudioDeviceManager& devices, juce::AudioProcessorEditor& editor)
    : pluginEditor (editor), host (h), deviceManager (devices)
{
    setName ("StandaloneComponent");

    audioSetupButton.setButtonText ("Audio Setup");
    audioSetupButton.setLookAndFeel (&minimalFeel);
    audioSetupButton.addListener (this);
    addAndMakeVisible (audioSetupButton);

    // The window is resized, not the editor: its own resize corners go, JUCE's and ours.
    pluginEditor.setResizable (pluginEditor.isResizable(), false);

    if (auto* ui = dynamic_cast<MyPluginUi*> (&pluginEditor))
        ui->hideResizeCorner();

    addAndMakeVisible (pluginEditor);

    // The editor's first refresh shows every value.
    host.setChangedFlags (true, true);

    setSize (800, 600);
}

StandaloneComponent::~StandaloneComponent()
{
    closeAudioSettings();
    removeChildComponent (&pluginEditor);
    audioSetupButton.setLookAndFeel (nullptr);
}

void StandaloneComponent::paint (juce::Graphics& g)
{
    g.fillAll (background);
}

void StandaloneComponent::resized()
{
    const float w = static_cast<float> (getWidth());
    const float h = static_cast<float> (getHeight());
    const int buttonWidth = juce::roundToInt (w * 0.1325f);
    const int x = juce::roundToInt (w * 0.9925f) - buttonWidth;
    const int y = juce::roundToInt (h * 0.0133f);
    const int buttonHeight = juce::roundToInt (h * 0.04f);
    audioSetupButton.setBounds (x, y, buttonWidth, buttonHeight);

    const int top = 2 * y + buttonHeight;
    pluginEditor.setBounds (0, top, getWidth(), getHeight() - top);
}

bool StandaloneComponent::keyPressed (const juce::KeyPress& key)
{
    return pluginEditor.keyPressed (key);
}

bool StandaloneComponent::keyStateChanged (bool isKeyDown)
{
    return pluginEditor.keyStateChanged (isKeyDown);
}

void StandaloneComponent::buttonClicked (juce::Button* button)
{
    if (button == &audioSetupButton)
        showAudioSettings();
}

//==============================================================================
void StandaloneComponent::showAudioSettings()
{
    if (audioSettings != nullptr)
    {
        audioSettings->toFront (true);
        return;
    }

    const float scale = host.getPlugin().uiScale;
    const int inputs = host.getTotalNumInputChannels();
    const int outputs = host.getTotalNumOutputChannels();

    auto* selector = new juce::AudioDeviceSelectorComponent (deviceManager, inputs, inputs, outputs, outputs,
                                                             true, false, true, false);
    selector->setLookAndFeel (&deviceSetupLookAndFeel);
    deviceSetupLookAndFeel.fontHeight = 15.0f * scale;
    selector->setItemHeight (scaled (26.0f, scale));
    selector->setSize (scaled (600.0f, scale), scaled (400.0f, scale));

    // The selector makes itself as high as its rows; the dialog keeps the size asked for and
    // scrolls when a device with many channels needs more rows.
    auto viewport = std::make_unique<juce::Viewport>();
    viewport->setScrollBarsShown (true, false);
    viewport->setSize (selector->getWidth(), scaled (400.0f, scale));
    viewport->setViewedComponent (selector, true);

    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (viewport.release());
    options.dialogTitle = "Audio Settings";
    options.dialogBackgroundColour = background;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.componentToCentreAround = getParentComponent();

    audioSettings = options.launchAsync();

    // The dialog was sized for JUCE's own title bar before it took the native one, which made the
    // content larger: the content gets its size again, and the dialog its place.
    audioSettings->setContentComponentSize (selector->getWidth(), scaled (400.0f, scale));
    audioSettings->centreAroundComponent (getParentComponent(), audioSettings->getWidth(), audioSettings->getHeight());
}

void StandaloneComponent::closeAudioSettings()
{
    // Deleting it takes it out of the modal stack at once, also when no message loop runs any
    // more; the selector goes with it, before the look it uses.
    if (auto* window = audioSettings.getComponent())
    {
        delete window;
    }
}

} // namespace tessaroon::standalone
