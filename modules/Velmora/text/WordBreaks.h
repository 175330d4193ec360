#pragma once

#include <juce_core/juce_core.h>

namespace zan
{

/** Where caret movements and selections by word and by line stop, found in plain text. Pure
    functions; `text` is the whole text or a window of it. */
namespace WordBreaks
{
    /** The start of the word before `position`: blanks before it are skipped, then the run of
        characters of one kind (letters and digits, or other non-blank characters). */
    int findWordBreakBefore (const juce::String& text, int position);

    /** The position after the word at or after `position`: blanks, the run of one kind, then the
        blanks that follow. */
    int findWordBreakAfter (const juce::String& text, int position);

    /** The range a double (clicks 2), triple (3) or quadruple (4 or more) click at `index`
        selects: the word under the index, its line, or everything. */
    juce::Range<int> findClickedToken (const juce::String& text, int index, int numberOfClicks);
} // namespace WordBreaks

} // namespace zan
