/*
 * Helpers for GUI tests of the parameter dialog: a host window that follows the dialog's change
 * messages, scoped translation mappings, and functions that click buttons, drive pop-up menus with
 * keys, read pixels, save renderings and compare colours. The click and menu helpers wait on the
 * message loop through pumpUntil with a 5000 limit, so they return once the effect has arrived or
 * the wait runs out. DialogHostWindow holds a reference to the dialog and listens to it from
 * construction to destruction, so it must be destroyed before the dialog.
 */
#include "DialogTestSupport.h"

#include <TestSupport.h>

namespace tessaroon::test
{

DialogHostWindow::DialogHostWindow (PluginParameters::DialogComponent& d) : dialog (d)
{
    setSize (800, 600);
    // Putting the window on the desktop gives it a peer, which chooseMenuItem needs to send key
    // presses through.
    addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    setVisible (true);
    // Listening starts here, so a dialog that is already open appears only after its next change
    // message.
    dialog.addChangeListener (this);
}

DialogHostWindow::~DialogHostWindow()
{
    dialog.removeChangeListener (this);
    // Detaches the dialog if it is still a child, so it is not left with a destroyed parent.
    removeChildComponent (&dialog);
}

bool DialogHostWindow::showsDialog() const
{
    // Being a child is not enough, because a hidden dialog would still be a child.
    return dialog.getParentComponent() == this && dialog.isVisible();
}

void DialogHostWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (dialog.state == PluginParameters::DialogComponent::stateOpen)
    {
        addAndMakeVisible (dialog);
        // Centred at the dialog's own size: an 800x600 window and a 400x300 dialog give bounds
        // (200, 150, 400, 300).
        dialog.setBounds (getLocalBounds().withSizeKeepingCentre (dialog.dialogWidth, dialog.dialogHeight));
        // setBounds calls resized only when the size changes, so reopening at the same size would
        // otherwise skip the layout.
        dialog.resized();
    }
    else
    {
        removeChildComponent (&dialog);
    }
}

ScopedTranslations::ScopedTranslations (const juce::String& mappings)
{
    // The mappings get a language header line, and false makes the keys case-sensitive.
    juce::LocalisedStrings::setCurrentMappings (new juce::LocalisedStrings ("language: Test\n" + mappings, false));
}

ScopedTranslations::~ScopedTranslations()
{
    // With no mappings, later translations return their text unchanged.
    juce::LocalisedStrings::setCurrentMappings (nullptr);
}

void clickNow (juce::Button& button)
{
    // triggerClick delivers the click asynchronously, so this local listener shows when it has
    // arrived.
    struct Seen : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { clicked = true; }
        bool clicked = false;
    } seen;

    button.addListener (&seen);
    button.triggerClick();
    const bool delivered = pumpUntil ([&] { return seen.clicked; }, 5000);
    button.removeListener (&seen);
    // The jassert only checks in debug builds, and ignoreUnused keeps release builds from warning.
    jassert (delivered);
    juce::ignoreUnused (delivered);
}

bool menuIsOpen()
{
    // Any modal component counts, not only a menu.
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
}

void closeMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    // Gives up after 5000 even if a menu stays open, without reporting it.
    pumpUntil ([] { return ! menuIsOpen(); }, 5000);
}

void chooseMenuItem (juce::Component& anyShowing, int n)
{
    // Keys go to the modal menu whatever has the focus.
    for (int i = 0; i < n; ++i)
        anyShowing.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));

    // After the n down presses, Return chooses the highlighted item, and the wait ends once no
    // modal component remains.
    anyShowing.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    pumpUntil ([] { return ! menuIsOpen(); }, 5000);
}

juce::uint32 argbAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}

void saveSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // Deleting first stops the new PNG from being appended to an older file.
    file.deleteFile();

    // If the stream cannot be opened, nothing is written and nothing is reported.
    if (auto stream = file.createOutputStream())
        juce::PNGImageFormat().writeImageToStream (image, *stream);
}

bool closeColours (juce::uint32 a, juce::uint32 b, int tolerance)
{
    // Each of the four 8-bit channels must be within tolerance: 0xff102030 and 0xff102033 differ
    // by 3 in the low byte, so with tolerance 2 the result is false.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs (static_cast<int> ((a >> shift) & 0xff) - static_cast<int> ((b >> shift) & 0xff)) > tolerance)
            return false;

    return true;
}

} // namespace tessaroon::test
