#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace PluginParameters
{

/** When a part of the dialog block builds its widgets: at once, or at its first use (added to a
    parent, filled, shown or refreshed). JUCE's widgets start the window system as they are
    built and made visible, which an owner that only keeps the part (a processor before any
    editor opens, or one a host loads only to scan it) should not pay for. */
enum class Widgets { buildNow, buildAtFirstUse };

/**
    The base of everything the overlay dialog shows: two flags the dialog keeps up to date and
    four hooks it calls. All on the message thread.
*/
class DialogComponentContent : public juce::Component
{
public:
    /** The "Don't show again" toggle's state, recorded when the dialog finishes with this
        content while the toggle is shown. [message] */
    bool dontShowAgain = false;
    /** True while the content is not shown: cleared by DialogComponent::showDialog, set again
        when the dialog finishes with it. [message] */
    bool closed = true;

    /** Called by DialogComponent::showDialog before it decides anything else. [message] */
    virtual void contentShown() {}
    /** Called whenever the dialog finishes with the content: after OK, after Cancel, when the
        dialog is closed by the program or another content replaces this one. [message] */
    virtual void contentClosed() {}
    /** Called when OK is pressed, before contentClosed. [message] */
    virtual void okClicked() {}
    /** Called when Cancel is pressed, before contentClosed. [message] */
    virtual void cancelClicked() {}
};

} // namespace PluginParameters
