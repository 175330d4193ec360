#pragma once

#include "DialogComponentContent.h"
#include "ToggleLookAndFeel.h"

#include <memory>

namespace PluginParameters
{

/**
    The overlay dialog: one content at a time above an OK button, a Cancel button and a
    "Don't show again" toggle. It opens no window: its owner (the processor) keeps it for its
    whole life, and an editor shows it as a child when the change message announces it.

    Every opening and closing is broadcast as a change message; the dialog never makes itself
    visible. All on the message thread.
*/
class DialogComponent : public juce::Component, public juce::ChangeBroadcaster, public juce::Button::Listener
{
public:
    using ToggleLookAndFeel = PluginParameters::ToggleLookAndFeel;

    /** Values of state. */
    static constexpr int stateOpen = 0, stateClosed = 2;

    /** With Widgets::buildAtFirstUse the buttons are built when the dialog gets a parent or a
        content, so that until then nothing starts the window system. */
    explicit DialogComponent (Widgets widgets = Widgets::buildNow);
    ~DialogComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** OK or Cancel finishes the content; the toggle itself does nothing here. [message] */
    void buttonClicked (juce::Button* button) override;

    /** Sets the buttons' texts (translated) and puts content in place of the current one; a
        content still open is finished first, as if closed. Null leaves the dialog empty. [message] */
    void setContent (DialogComponentContent* newContent, const juce::String& okText, const juce::String& cancelText);
    /** Opens the dialog on its content at width x height (unscaled) and announces it; nothing
        without a content, and nothing past contentShown while the toggle is offered and the
        content asked not to be shown again. [message] */
    void showDialog (int width, int height, bool showOk, bool showCancel, bool showDontShowAgain, bool synchronous);
    /** Finishes and removes the content from the program (the busy message's end). [message] */
    void closeDialog();
    /** Removes the content from the children without finishing it (teardown). [message] */
    void detachContent();
    /** Builds the buttons if they are not built yet. [message] */
    void buildWidgets();
    /** The look of OK and Cancel (not owned; null for the default), given to them now or when
        they are built. [message] */
    void setButtonLookAndFeel (juce::LookAndFeel* look);

    /** The hosted content, or null. */
    DialogComponentContent* getContent() const noexcept { return content.getComponent(); }

    int dialogWidth = 400, dialogHeight = 100;
    int savedEditorWidth = 0, savedEditorHeight = 0;
    int okButtonWidth = 60, cancelButtonWidth = 60;
    int buttonAreaHeight = 46;
    int contentWidth = 0, contentHeight = 0;
    float scale = 1.0f;
    int state = stateClosed;
    /** The look of the MIDI-learn pop-up menu; not owned. */
    juce::LookAndFeel* menuLookAndFeel = nullptr;
    ToggleLookAndFeel toggleLookAndFeel;
    int scaledOkWidth = 60, scaledCancelWidth = 60;
    int scaledButtonAreaHeight = 46;
    int midiLearnHeight = 250, midiLearnWidth = 320;
    /** Null until built (see buildWidgets). */
    std::unique_ptr<juce::TextButton> okButton;
    std::unique_ptr<juce::TextButton> cancelButton;
    std::unique_ptr<juce::ToggleButton> dontShowAgainButton;

private:
    void parentHierarchyChanged() override;

    /** Records the toggle (when shown), calls contentClosed and marks the content closed. */
    void finishContent();

    /** Not owned; a safe pointer, so a content destroyed first leaves nothing dangling. */
    juce::Component::SafePointer<DialogComponentContent> content;
    juce::LookAndFeel* buttonLookAndFeel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogComponent)
};

} // namespace PluginParameters
