#pragma once

#include <juce_core/juce_core.h>

namespace tessaroon::test
{

/** Every entry below folder, one line each, sorted: its path relative to folder, its kind, mode
    and owner, and a file's content or a link's target. Links are described, never followed, so
    that a snapshot taken before and after shows whether anything there was touched. */
juce::String snapshotOf (const juce::File& folder);

/** The paths of every entry below folder (folders too) relative to it, sorted, joined by ", ". */
juce::String entriesBelow (const juce::File& folder);

/** Whether an entry of that name is there at all, a dangling link included. */
bool entryExists (const juce::File& path);

} // namespace tessaroon::test
