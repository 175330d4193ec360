#pragma once

#include <juce_core/juce_core.h>

namespace tessaroon
{

/**
    Shows a folder in the desktop's file browser or a web page in its browser, through the
    desktop's "xdg-open".

    The target travels as the program's one argument, never through a shell, so no character of
    a path or an address can become a command. The program runs detached: it is started by a
    short-lived intermediate process that this call reaps at once, so it never becomes a child
    of the host and never stays behind as a zombie in it. What the program then does with the
    target is the desktop's business.

    Message thread (it forks, which the audio thread must never do).
*/
class DesktopOpener
{
public:
    /** Starts "xdg-open" on target. Fails, and logs why, when target is empty or starts with
        '-' (the program would take it for an option) or when no "xdg-open" is found. */
    static juce::Result open (const juce::String& target);

    /** Opens the nearest existing folder at or above folder; fails when there is none. */
    static juce::Result openFolder (const juce::File& folder);

    /** folder, or the nearest folder above it that exists; a file is no folder, and an empty
        File comes back when nothing on the way up exists. [any] */
    static juce::File nearestExistingFolder (const juce::File& folder);

    /** The executable "xdg-open" in the first absolute folder of PATH that holds one, or an
        empty File. [any] */
    static juce::File findOpener();

private:
    static juce::Result fail (const juce::String& why);
    /** Forks twice and runs program with one argument in the grandchild; false when it could
        not be started. */
    static bool startDetached (const juce::File& program, const juce::String& argument);
};

} // namespace tessaroon
