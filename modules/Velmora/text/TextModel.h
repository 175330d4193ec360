#pragma once

#include "Velmora/text/TextLayout.h"
#include "Velmora/text/TextModelHost.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace zan
{

/**
    The text of a one-line editor: sections of text in one font and colour each, edited at
    character positions directly or through undoable actions on the model's undo manager, and the
    layout queries between character indices and positions. It tells its host widget where to move
    the caret and what to repaint. Time comes from an injectable millisecond clock, so the rules
    that group typing into undo steps are testable without waiting. Message thread only.
*/
class TextModel
{
public:
    /** Milliseconds of a monotonic counter that may wrap. */
    using Clock = std::function<juce::uint32()>;

    /** The model for `host`, timed by `clock` (the framework's approximate millisecond counter by
        default). */
    explicit TextModel (TextModelHost& host, Clock clock = {});

    /** Inserts `text` at `insertIndex` in `font` and `colour`, then moves the caret to
        `caretPositionToMoveTo`. With an undo manager the change is performed as an undoable
        action. Empty text changes nothing. [message] */
    void insert (const juce::String& text, int insertIndex, const juce::Font& font, juce::Colour colour,
                 juce::UndoManager* um, int caretPositionToMoveTo);

    /** Removes the characters of `range`, then moves the caret to `caretPositionToMoveTo`. With an
        undo manager the change is performed as an undoable action. An empty range changes
        nothing. [message] */
    void remove (juce::Range<int> range, juce::UndoManager* um, int caretPositionToMoveTo);

    /** Inserts copies of `sectionsToInsert` at `insertIndex`, keeping their fonts and colours. [message] */
    void reinsert (int insertIndex, const juce::OwnedArray<TextSection>& sectionsToInsert);

    int getTotalNumChars() const;
    juce::String getText() const;

    /** The text of `range` (clipped to the text); empty for an empty range. */
    juce::String getTextInRange (juce::Range<int> range) const;

    /** Ends the current undo step and notes the time. [message] */
    void newTransaction();

    /** Notes that the user typed now: the undo step stays open while typing goes on. [message] */
    void noteTyping();

    /** Ends the current undo step when more than 200 ms have passed since the last transaction or
        typed character. [message] */
    void closeTransactionAfterPause();

    /** Joins neighbouring sections of equal font and colour. */
    void coalesceSimilarSections();

    /** Splits section `sectionIndex` at `charToSplitAt` (relative to the section), the second part
        following it. */
    void splitSection (int sectionIndex, int charToSplitAt);

    /** Makes `font` the font of new text and gives every section that font and `colour`. The caller
        lays out and repaints. [message] */
    void applyFontToAllText (const juce::Font& font, juce::Colour colour);

    /** The position of the caret before character `index`, and the height of its line. */
    void getCharPosition (int index, float& x, float& y, float& lineHeight) const;

    /** The character index nearest to the point. */
    int indexAtPosition (float x, float y) const;

    /** The width and height the laid-out text needs (at least one line of the current font). */
    juce::Point<float> getTextExtent() const;

    /** The current layout, valid until the text changes. */
    TextLayout layOut() const { return TextLayout (sections); }

    const juce::Font& getCurrentFont() const noexcept { return currentFont; }
    void setCurrentFont (const juce::Font& font) { currentFont = font; }

    juce::UndoManager& getUndoManager() noexcept { return undoManager; }

    /** True when the text changed since the mirrored value was last brought up to date. */
    bool isValueTextStale() const noexcept { return valueTextNeedsUpdating; }
    void valueTextUpdated() noexcept { valueTextNeedsUpdating = false; }

    const juce::OwnedArray<TextSection>& getSections() const noexcept { return sections; }

    class InsertAction;
    class RemoveAction;

private:
    /** Makes `index` a section boundary and returns the index of the section that starts there
        (the number of sections at the end of the text). */
    int sectionIndexAt (int index);

    void beginTransaction (juce::UndoManager& um);
    void startNewTransactionWhenFull (juce::UndoManager& um);
    void textStructureChanged();

    TextModelHost& host;
    Clock clock;
    juce::OwnedArray<TextSection> sections;
    mutable int totalNumChars = 0;  // -1: sum the sections again when next asked
    bool valueTextNeedsUpdating = false;
    juce::UndoManager undoManager { 30000, 30 };
    juce::uint32 lastTransactionTime = 0;
    juce::Font currentFont { 14.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextModel)
};

} // namespace zan
