/*
 * A dialog frame that hosts one DialogComponentContent, with OK, Cancel and "Don't show again"
 * buttons beneath it. The buttons are built on first need: when the dialog gets a parent, a
 * content, or is shown. Sizes are scaled by factors fixed in showDialog. OK, Cancel or closeDialog
 * copy the toggle into the content, tell it that it closed, set the state to closed and send a
 * change message. showDialog sends one too, after setting the state to open.
 */
#include "DialogComponent.h"

#include "LayoutRounding.h"

namespace PluginParameters
{

DialogComponent::DialogComponent (Widgets widgets)
{
    setSize (dialogWidth, dialogHeight);

    if (widgets == Widgets::buildNow)
        buildWidgets();
}

DialogComponent::~DialogComponent()
{
    // The content is only removed as a child here.
    detachContent();

    if (dontShowAgainButton != nullptr)
        dontShowAgainButton->setLookAndFeel (nullptr);
}

void DialogComponent::buildWidgets()
{
    // okButton doubles as the sign that the widgets exist, so repeated calls build nothing twice.
    if (okButton != nullptr)
        return;

    okButton = std::make_unique<juce::TextButton>();
    cancelButton = std::make_unique<juce::TextButton>();
    dontShowAgainButton = std::make_unique<juce::ToggleButton> ("new toggle button");
    okButton->setButtonText (TRANS ("OK"));
    cancelButton->setButtonText (TRANS ("Cancel"));
    dontShowAgainButton->setButtonText (TRANS ("Don't show again"));

    for (auto* button : std::initializer_list<juce::Button*> { okButton.get(), cancelButton.get(), dontShowAgainButton.get() })
    {
        addAndMakeVisible (button);
        button->addListener (this);
    }

    dontShowAgainButton->setLookAndFeel (&toggleLookAndFeel);
    // A look-and-feel set before the buttons existed is applied now.
    setButtonLookAndFeel (buttonLookAndFeel);
    resized();
}

void DialogComponent::setButtonLookAndFeel (juce::LookAndFeel* look)
{
    buttonLookAndFeel = look;

    // Before the buttons exist, the look is only stored.
    if (okButton == nullptr)
        return;

    okButton->setLookAndFeel (look);
    cancelButton->setLookAndFeel (look);
}

void DialogComponent::parentHierarchyChanged()
{
    if (getParentComponent() != nullptr)
        buildWidgets();
}

void DialogComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();

    g.fillAll (juce::Colour (0xff000000));
    g.setColour (juce::Colour (0xff181818));
    g.fillRect (0, 0, w, h);
    g.setColour (juce::Colour (0xff7d7d7d));
    g.drawRect (0, 0, w, h, 2);

    if (dontShowAgainButton == nullptr || ! dontShowAgainButton->isVisible())
        return;

    // The margin is 5/23 of the button band: a band of 69 gives 15.
    const int m = nearest (scaledButtonAreaHeight * 5 / 23.0);
    const auto toggle = dontShowAgainButton->getBounds();
    g.setColour (juce::Colour (0xff000000));
    // A black strip, as wide as the content, lies behind the toggle. With m = 10 it starts 4
    // pixels above the toggle and ends 6 below it.
    g.fillRect (w / 2 - (w - m) / 2, toggle.getY() + m / 8 - m / 2, w - m, toggle.getHeight() + m);
}

void DialogComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const double s = scale;
    const int band = scaledButtonAreaHeight;
    // For example, at scale 1.5 with a band of 69, m is 15 and the buttons are 39 high.
    const int m = nearest (10 * s);
    const int bh = band - 2 * m;

    if (okButton == nullptr)
        return;

    // The toggle sits one row above the OK row, centred and 135 wide before scaling.
    dontShowAgainButton->setBounds (nearest (w / 2 - 0.5 * 135 * s), h - 2 * (bh + m), nearest (135 * s), bh);

    const int buttonsY = h - (bh + m);

    if (cancelButton->isVisible())
    {
        // OK and Cancel are centred as a pair, with a gap of 4 scaled units between them.
        const double pair = scaledOkWidth + scaledCancelWidth + 4 * s;
        okButton->setBounds (nearest (w / 2 - pair / 2), buttonsY, scaledOkWidth, bh);
        cancelButton->setBounds (nearest (w / 2 + scaledOkWidth + 4 * s - pair / 2), buttonsY, scaledCancelWidth, bh);
    }
    else
    {
        okButton->setBounds (w / 2 - scaledOkWidth / 2, buttonsY, scaledOkWidth, bh);
    }

    if (content == nullptr)
        return;

    int reserved = band;

    // With neither button showing, only a margin is reserved at the bottom, and the toggle moves
    // down into the band.
    if (! okButton->isVisible() && ! cancelButton->isVisible())
    {
        reserved = m;

        if (dontShowAgainButton->isVisible())
            dontShowAgainButton->setBounds (nearest (w / 2 - 0.5 * 120 * s), nearest (h - 0.75 * band), nearest (120 * s), bh);
    }

    // A visible toggle takes its height and margins from the content's area. The content fills the
    // rest, starting at m/2.
    if (dontShowAgainButton->isVisible())
        reserved += m + m / 8 + dontShowAgainButton->getHeight();

    content->setBounds (w / 2 - (w - m) / 2, m / 2, w - m, h - reserved);
}

void DialogComponent::buttonClicked (juce::Button* button)
{
    const bool ok = button == okButton.get();

    // Clicks on the toggle itself end here. Only OK and Cancel close the content.
    if ((! ok && button != cancelButton.get()) || content == nullptr)
        return;

    // The toggle is copied only when shown, so a hidden toggle leaves the content's setting as it
    // was.
    if (dontShowAgainButton->isVisible())
        content->dontShowAgain = dontShowAgainButton->getToggleState();

    if (ok)
        content->okClicked();
    else
        content->cancelClicked();

    // The closed flag stops setContent from finishing this content a second time.
    content->contentClosed();
    content->closed = true;
    state = stateClosed;
    sendChangeMessage();
}

void DialogComponent::setContent (DialogComponentContent* newContent, const juce::String& okText, const juce::String& cancelText)
{
    buildWidgets();
    okButton->setButtonText (TRANS (okText));
    cancelButton->setButtonText (TRANS (cancelText));

    // A content replaced while open (the busy message over the MIDI-learn panel) is finished
    // first, so it ends what it started.
    if (content != nullptr && ! content->closed)
        finishContent();

    // The old content is detached whether or not it was finished, and a null newContent leaves the
    // dialog empty.
    detachContent();

    if (newContent == nullptr)
        return;

    content = newContent;
    addAndMakeVisible (newContent);
    resized();
}

void DialogComponent::showDialog (int width, int height, bool showOk, bool showCancel, bool showDontShowAgain, bool synchronous)
{
    if (content == nullptr)
        return;

    buildWidgets();
    content->closed = false;
    content->contentShown();

    // When the user chose not to see it again, the content is still told it was shown. The state
    // stays as it was, though, and no change message goes out.
    if (showDontShowAgain && content->dontShowAgain)
        return;

    dontShowAgainButton->setVisible (showDontShowAgain);
    okButton->setVisible (showOk);
    cancelButton->setVisible (showCancel);

    state = stateOpen;
    contentWidth = width;
    contentHeight = height;
    scaledOkWidth = nearest (okButtonWidth * scale);
    scaledCancelWidth = nearest (cancelButtonWidth * scale);
    scaledButtonAreaHeight = nearest (buttonAreaHeight * scale);
    // The dialog is the content plus 11 wide and 46 high, scaled: a 300×200 content at scale 1
    // gives 311×246.
    dialogWidth = nearest ((width + 11) * scale);
    dialogHeight = nearest ((height + 46) * scale);

    // With synchronous, the listeners run before showDialog returns.
    if (synchronous)
        sendSynchronousChangeMessage();
    else
        sendChangeMessage();
}

void DialogComponent::closeDialog()
{
    if (content == nullptr)
        return;

    // Unlike buttonClicked, this calls neither okClicked nor cancelClicked, and it also detaches
    // the content.
    finishContent();
    detachContent();
    state = stateClosed;
    sendChangeMessage();
}

void DialogComponent::detachContent()
{
    if (content != nullptr)
        removeChildComponent (content.getComponent());

    content = nullptr;
}

void DialogComponent::finishContent()
{
    if (dontShowAgainButton->isVisible())
        content->dontShowAgain = dontShowAgainButton->getToggleState();

    content->contentClosed();
    content->closed = true;
}

} // namespace PluginParameters
