#include "editor/MyPluginUi.h"

#include <LayoutRounding.h>

namespace tessaroon
{

namespace
{
    using PluginParameters::nearest;

    /** The size at which the skin is drawn 1:1 in the scale's terms. */
    constexpr float unitWidth = 732.0f, unitHeight = 630.0f;
    /** The window's size limits, for the corner and for hosts that resize it. */
    constexpr int minimumSize = 20, maximumSize = 5000;
    /** While the dialog is open the editor is at least this high. */
    constexpr int heightWithDialog = 220;
    constexpr int tickMilliseconds = 50;
    /** The busy message's content size and the MIDI-learn panel's. */
    constexpr int busyWidth = 200, busyHeight = 50;
    constexpr int midiLearnWidth = 350, midiLearnHeight = 150;
    constexpr float dimmedAlpha = 0.2f;
} // namespace

MyPluginUi::MyPluginUi (MyPluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p)
{
    mainComponent = std::make_unique<MainComponent> (p);
    addAndMakeVisible (*mainComponent);
    setLookAndFeel (&lookAndFeel);

    addChildComponent (processor.dialog);
    processor.dialog.addChangeListener (this);
    processor.dialog.setVisible (false);

    // The first refresh writes every widget.
    processor.setChangedFlags (true, true);

    // The stored size comes from a state or the default settings: it is kept within the limits
    // before it becomes a window.
    const int width = juce::jlimit (minimumSize, maximumSize, processor.lastUIWidth);
    const int height = juce::jlimit (minimumSize, maximumSize, processor.lastUIHeight);

    resizeCorner = std::make_unique<juce::ResizableCornerComponent> (this, &constrainer);
    addAndMakeVisible (*resizeCorner);
    constrainer.setSizeLimits (minimumSize, minimumSize, maximumSize, maximumSize);

    // Resizable by the host within the same limits (VST3 asks the constrainer; the LV2 UI
    // description says ui:resize); the corner above is the editor's own.
    setResizable (true, false);
    setConstrainer (&constrainer);
    setSize (width, height);

    updateDialogOverlay (true);
    setExplicitFocusOrder (1);
    firstTick = true;
    startTimer (tickMilliseconds);
}

MyPluginUi::~MyPluginUi()
{
    stopTimer();
    processor.dialog.removeAllChangeListeners();
    removeChildComponent (&processor.dialog);
    mainComponent.reset();
    resizeCorner.reset();
    setLookAndFeel (nullptr);
}

void MyPluginUi::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff111111));
}

void MyPluginUi::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    mainComponent->setBounds (0, 0, w, h);

    // Written directly, without the change dispatch: the size only travels with the state.
    processor.lastUIWidth = w;
    processor.lastUIHeight = h;

    const float s = std::min (static_cast<float> (w) / unitWidth, static_cast<float> (h) / unitHeight);
    processor.uiScale = s;

    auto& dialog = processor.dialog;
    dialog.scale = s;
    dialog.scaledOkWidth = nearest (dialog.okButtonWidth * s);
    dialog.scaledCancelWidth = nearest (dialog.cancelButtonWidth * s);
    dialog.scaledButtonAreaHeight = nearest (dialog.buttonAreaHeight * s);
    dialog.dialogWidth = nearest ((dialog.contentWidth + 11) * s);
    dialog.dialogHeight = nearest ((dialog.contentHeight + 46) * s);
    dialog.midiLearnWidth = midiLearnWidth;
    dialog.midiLearnHeight = midiLearnHeight;

    const int dialogW = std::min (w, dialog.dialogWidth);
    const int dialogH = std::min (h, dialog.dialogHeight);
    dialog.setBounds (w / 2 - dialogW / 2, h / 2 - dialogH / 2, dialogW, dialogH);

    const int side = std::max (5, nearest (16 * s));
    resizeCorner->setBounds (w - side, h - side, side, side);

    const float fontHeight = 14 * s;
    lookAndFeel.fontHeight = fontHeight;
    processor.lookAndFeel.fontHeight = fontHeight;
    processor.minimalFeel.fontHeight = fontHeight;
    dialog.toggleLookAndFeel.fontHeight = fontHeight;
}

void MyPluginUi::updateDialogOverlay (bool keepSize)
{
    auto& dialog = processor.dialog;
    const int w = getWidth();
    const int h = getHeight();

    if (dialog.state == PluginParameters::DialogComponent::stateOpen)
    {
        if (! keepSize)
        {
            dialog.savedEditorWidth = w;
            dialog.savedEditorHeight = h;
        }

        if (h < heightWithDialog)
            setSize (w, heightWithDialog);

        dialog.setVisible (true);
        mainComponent->setInterceptsMouseClicks (false, false);
        mainComponent->setAlpha (dimmedAlpha);
        resized();
        return;
    }

    dialog.setVisible (false);

    // The height the dialog needed is given back, unless the user resized the editor since.
    if (w == dialog.savedEditorWidth && h == heightWithDialog && dialog.savedEditorHeight < heightWithDialog)
        setSize (w, dialog.savedEditorHeight);

    mainComponent->setInterceptsMouseClicks (true, true);
    mainComponent->setAlpha (1.0f);
}

void MyPluginUi::timerCallback()
{
    // Focus can only be taken by a window on the screen; a host may show the editor later than
    // it makes it.
    if (firstTick && isShowing())
    {
        firstTick = false;
        setWantsKeyboardFocus (true);
        grabKeyboardFocus();
        toFront (true);
    }

    if (! processor.midiControlComponent.closed)
        processor.midiControlComponent.refresh();

    followBusyState();
    mainComponent->timerCallback();
}

void MyPluginUi::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &processor.dialog)
        updateDialogOverlay (false);
}

void MyPluginUi::followBusyState()
{
    auto& dialog = processor.dialog;
    auto& label = processor.dialogText.getLabel();
    const bool busy = processor.busy.load();
    const bool shown = isBusyMessageShown();

    if (busy && ! shown)
    {
        // Another content keeps the dialog until it is closed: replacing it would finish it
        // behind its user's back (a MIDI-learn panel waiting for a message). The message shows
        // on a later tick, if the engine is still busy then.
        if (dialog.state == PluginParameters::DialogComponent::stateOpen)
            return;

        label.setText (processor.getStatusText(), juce::dontSendNotification);
        dialog.setContent (&processor.dialogText, "Ok", "Cancel");
        dialog.showDialog (busyWidth, busyHeight, false, false, false, false);
    }
    else if (busy)
    {
        const auto status = processor.getStatusText();

        if (label.getText() != status)
            label.setText (status, juce::dontSendNotification);
    }
    else if (shown)
    {
        dialog.closeDialog();
    }
}

bool MyPluginUi::isBusyMessageShown() const noexcept
{
    return ! processor.dialogText.closed;
}

} // namespace tessaroon
