#pragma once

#include <juce_core/juce_core.h>

#include <span>

namespace tessaroon
{

/**
    The tag list's edits on entries someone else owns (the engine's content tags): a fixed number
    of texts, the used ones first and empty ones after them. An edit never changes the number of
    entries.

    Pure: it touches only the entries it was given, on the caller's thread.
*/
class TagList
{
public:
    explicit TagList (std::span<juce::String> entries) noexcept : entries (entries) {}

    /** Whether the last entry is used, so nothing more fits. */
    bool isFull() const noexcept;

    /** Puts tag at the first entry that is empty or equals it, moving the entries from there one
        place towards the end (the last, empty one drops out). False, and nothing changes, when
        the list is full or already holds tag. An empty tag finds the first empty entry and so
        changes nothing, but counts as added. */
    bool add (const juce::String& tag);

    /** Removes every entry equal to tag, keeping the others' order, and appends as many empty
        entries; returns how many went. */
    int removeAll (const juce::String& tag);

private:
    std::span<juce::String> entries;
};

} // namespace tessaroon
