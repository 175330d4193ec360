#pragma once

#include <DialogComponent.h>

#include <string>
#include <vector>

namespace tessaroon::test
{

/** A dialog content that records its hooks in order: "shown", "closed", "ok", "cancel". */
class ProbeContent : public PluginParameters::DialogComponentContent
{
public:
    void contentShown() override { hooks.push_back ("shown"); }
    void contentClosed() override { hooks.push_back ("closed"); }
    void okClicked() override { hooks.push_back ("ok"); }
    void cancelClicked() override { hooks.push_back ("cancel"); }

    std::vector<std::string> hooks;
};

/** Counts the change messages of a broadcaster while it is alive. */
class ChangeCounter : private juce::ChangeListener
{
public:
    explicit ChangeCounter (juce::ChangeBroadcaster& b) : broadcaster (b) { broadcaster.addChangeListener (this); }
    ~ChangeCounter() override { broadcaster.removeChangeListener (this); }

    int count = 0;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    juce::ChangeBroadcaster& broadcaster;
};

/**
    A window on the test display that shows the dialog as an editor does: when the dialog
    announces itself open it becomes a centred child at its announced size; when it announces
    itself closed it is taken away.
*/
class DialogHostWindow : public juce::Component, private juce::ChangeListener
{
public:
    explicit DialogHostWindow (PluginParameters::DialogComponent& d);
    ~DialogHostWindow() override;

    /** Whether the dialog is a visible child right now. */
    bool showsDialog() const;

    PluginParameters::DialogComponent& dialog;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
};

/** Installs translations for the length of a test and removes them again. */
class ScopedTranslations
{
public:
    /** Lines of the form "English" = "translated". */
    explicit ScopedTranslations (const juce::String& mappings);
    ~ScopedTranslations();
};

/** Clicks a button as triggerClick does, and waits until the click has been delivered. */
void clickNow (juce::Button& button);

/** Whether a pop-up menu is open (menus are modal components). */
bool menuIsOpen();

/** Dismisses every open menu and waits until they are gone. */
void closeMenus();

/** Chooses the n-th item (from 1) of the open menu with the keyboard, through the peer of a
    showing component, as a user can; waits until the menu is gone. */
void chooseMenuItem (juce::Component& anyShowing, int n);

/** Reads one pixel of an image as 0xAARRGGBB. */
juce::uint32 argbAt (const juce::Image& image, int x, int y);

/** Writes a rendering as name.png beside the test program (in the build folder), to be looked at. */
void saveSnapshot (const juce::Image& image, const juce::String& name);

/** Whether two colours differ by at most tolerance in every channel. */
bool closeColours (juce::uint32 a, juce::uint32 b, int tolerance = 2);

} // namespace tessaroon::test
