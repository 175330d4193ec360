/*
 * Builds the program's main window around a StandalonePluginHolder and runs its start-up and
 * teardown. The constructor reads the saved bounds before any content exists, then creates the
 * editor and the content and shows any device problem. startPlaying starts the audio and either
 * runs the transport or queues the start-up file; handleCommandLine stores a later file and plays
 * it only once started is set. stopAudioKeepingSettings is shared by the destructor and
 * endRunForQuit, and audioStopped makes it act once. Every error reaches the user through
 * showMessage, in the plug-in's overlay dialog.
 */
#include "standalone/app/StandaloneFilterWindow.h"

#include "standalone/app/WindowPlacement.h"
#include "standalone/host/LoadFileAndPlay.h"

namespace tessaroon::standalone
{

namespace
{
    /** The overlay's size for a message, before the editor's scale. */
    constexpr int messageWidth = 460;
    constexpr int messageHeight = 120;
}

StandaloneFilterWindow::StandaloneFilterWindow (const juce::String& title, juce::Colour background,
                                                const juce::String& fileToPlay,
                                                StandalonePluginHolder::DeviceTypes deviceTypes)
    : juce::DocumentWindow (title, background, minimiseButton | closeButton, true),
      commandLine (fileToPlay)
{
    setUsingNativeTitleBar (true);
    holder = std::make_unique<StandalonePluginHolder> (std::move (deviceTypes));

    // The content's own size must not overwrite the saved values before they are used.
    const auto& host = holder->getHost();
    const auto bounds = startBounds (host.windowX, host.windowY, host.windowWidth, host.windowHeight);

    createContent();
    setResizable (true, true);
    setResizeLimits (StandaloneComponent::minimumWidth, StandaloneComponent::minimumHeight,
                     Host::maxWindowSize, Host::maxWindowSize);
    setBounds (bounds);
    setVisible (true);

    // A device problem found while the holder was built is shown only now, over a visible window.
    if (const auto& problem = holder->getDeviceProblem(); problem.isNotEmpty())
        showMessage (problem);
}

StandaloneFilterWindow::~StandaloneFilterWindow()
{
    // The content borrows the editor, the Host and the device manager, so it goes before the
    // editor, and the editor goes before the holder that owns the plug-in.
    stopAudioKeepingSettings();
    clearContentComponent();

    if (pluginEditor != nullptr)
    {
        // The window owns the editor returned by createEditorIfNeeded, so the plug-in is told
        // before it is deleted.
        holder->getHost().getPlugin().editorBeingDeleted (pluginEditor.get());
        pluginEditor.reset();
    }

    holder.reset();
}

void StandaloneFilterWindow::stopAudioKeepingSettings()
{
    // std::exchange returns the old flag: the first call sets it and goes on, so a destructor that
    // follows endRunForQuit returns here at once.
    if (std::exchange (audioStopped, true))
        return;

    if (auto* content = getStandaloneComponent())
        content->closeAudioSettings();

    holder->saveWindowSettings();
    holder->stopAudio();
}

StandalonePluginHolder::QuitSaves StandaloneFilterWindow::endRunForQuit (int limitMs)
{
    // The window goes at once; the settings are on disk before the wait, which may end on a disk
    // that does not answer.
    setVisible (false);
    stopAudioKeepingSettings();
    return holder->endRunForQuit (limitMs);
}

juce::Rectangle<int> StandaloneFilterWindow::startBounds (int x, int y, int width, int height)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    WindowPlacement placement;
    placement.minimumWidth = StandaloneComponent::minimumWidth;
    placement.minimumHeight = StandaloneComponent::minimumHeight;

    for (const auto& display : displays.displays)
        placement.userAreas.add (display.userArea);

    // With no primary display, primaryArea stays an empty rectangle at the origin, so a window
    // that cannot keep its place gets its minimum size, centred on (0, 0).
    if (const auto* primary = displays.getPrimaryDisplay())
        placement.primaryArea = primary->userArea;

    return placement.place (x, y, width, height);
}

void StandaloneFilterWindow::createContent()
{
    auto& plugin = holder->getHost().getPlugin();
    pluginEditor.reset (plugin.createEditorIfNeeded());
    jassert (pluginEditor != nullptr);

    auto* content = new StandaloneComponent (holder->getHost(), holder->getDeviceManager(), *pluginEditor);
    content->setWantsKeyboardFocus (true);
    // Owning the content makes the window take the content's 800 x 600, which is why the saved
    // bounds are read before this and applied after it.
    setContentOwned (content, true);
}

StandaloneComponent* StandaloneFilterWindow::getStandaloneComponent() const
{
    return dynamic_cast<StandaloneComponent*> (getContentComponent());
}

//==============================================================================
void StandaloneFilterWindow::resized()
{
    juce::DocumentWindow::resized();

    if (holder != nullptr)
    {
        // Each resize and move is copied into the Host's window values, which saveWindowSettings
        // writes.
        holder->getHost().windowWidth = getWidth();
        holder->getHost().windowHeight = getHeight();
    }
}

void StandaloneFilterWindow::moved()
{
    juce::DocumentWindow::moved();

    if (holder != nullptr)
    {
        holder->getHost().windowX = getX();
        holder->getHost().windowY = getY();
    }
}

void StandaloneFilterWindow::closeButtonPressed()
{
    juce::JUCEApplicationBase::quit();
}

//==============================================================================
void StandaloneFilterWindow::startPlaying()
{
    // started gates handleCommandLine, so a file handed over before this waits in commandLine.
    jassert (! started);
    holder->startAudio();

    // Without a file the transport runs at once; a file plays when it loads, and a missing or
    // refused one leaves the transport stopped under its message.
    if (commandLine.isEmpty())
        holder->getHost().getTransport().requestPlaying (true);
    else
        playFile (commandLine);

    started = true;

    if (auto* content = getStandaloneComponent())
        content->grabKeyboardFocus();
}

void StandaloneFilterWindow::handleCommandLine (const juce::String& fileToPlay)
{
    // Stored even before the start, so startPlaying plays the latest hand-over; an empty one
    // before the start clears the start-up file and the transport then just runs.
    commandLine = fileToPlay;

    if (! started)
        return;

    if (fileToPlay.isNotEmpty())
        playFile (fileToPlay);

    toFront (true);
}

bool StandaloneFilterWindow::playFile (const juce::String& path)
{
    const auto result = LoadFileAndPlay::create (holder->getHost(), path);

    if (result.failed())
        showMessage (result.getErrorMessage());

    // A failure does not start the transport; it stays stopped under the message.
    return result.wasOk();
}

void StandaloneFilterWindow::showMessage (const juce::String& text)
{
    auto& dialog = holder->getHost().getPlugin().dialog;
    // A single messageText is reused, so a new message replaces the text of the one shown.
    messageText.label->setText (text, juce::dontSendNotification);
    dialog.setContent (&messageText, "Ok", "Cancel");
    dialog.showDialog (messageWidth, messageHeight, true, false, false, false);
}

} // namespace tessaroon::standalone
