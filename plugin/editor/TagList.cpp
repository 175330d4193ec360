/*
 * Edits a fixed span of tag texts that the caller owns, with used entries first and empty ones
 * after. add inserts at the first gap or reports a duplicate, and removeAll compacts the list.
 */
#include "editor/TagList.h"

#include <algorithm>

namespace tessaroon
{

bool TagList::isFull() const noexcept
{
    return ! entries.empty() && entries.back().isNotEmpty();
}

bool TagList::add (const juce::String& tag)
{
    if (entries.empty() || isFull())
        return false;

    const auto place = std::find_if (entries.begin(), entries.end(),
                                     [&tag] (const juce::String& entry) { return entry.isEmpty() || entry == tag; });

    // Not full, so some entry is empty and place is never the end.
    if (place->isNotEmpty())
        return false;

    // Shifts the entries from place one step towards the end; the last entry, which is empty
    // because the list is not full, drops out.
    std::move_backward (place, entries.end() - 1, entries.end());
    *place = tag;
    return true;
}

int TagList::removeAll (const juce::String& tag)
{
    // Keeps the others' order; for example [a,b,a,c] without a becomes [b,c,"",""] and returns 2.
    const auto kept = std::stable_partition (entries.begin(), entries.end(),
                                             [&tag] (const juce::String& entry) { return entry != tag; });
    const auto removed = (int) std::distance (kept, entries.end());
    std::fill (kept, entries.end(), juce::String());
    return removed;
}

} // namespace tessaroon
