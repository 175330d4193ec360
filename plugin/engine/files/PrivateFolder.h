#pragma once

#include <juce_core/juce_core.h>

namespace tessaroon
{

/** How many names makePrivateFolder tries (name, name + "2" … name + "1000") before it gives up. */
inline constexpr int privateFolderNameLimit = 1000;

/** A folder that makePrivateFolder made, or why it made none. */
struct PrivateFolder
{
    juce::File folder;   ///< the folder made; empty when none was
    juce::Result result; ///< ok, or why no folder was made, with the system's reason
};

/** Makes a new folder <parent>/name, or name + "2", name + "3" … when a name is taken, that only
    its owner may enter (mode 0700). Each name is tried with one mkdir, which fails on any entry
    already there (a folder, a file, a link, whoever owns it): so the folder returned was made by
    this call and no other, and nothing that was there is touched. Fails at the first other error
    (the parent missing, not writable or full) or when every name up to privateFolderNameLimit is
    taken. Any thread but the audio thread. */
PrivateFolder makePrivateFolder (const juce::File& parent, const juce::String& name);

} // namespace tessaroon
