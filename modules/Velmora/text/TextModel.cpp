/*
 * Holds the text as an ordered list of sections and edits it directly or, when an undo manager is
 * given, through an InsertAction or RemoveAction whose perform calls back into insert or remove
 * with no undo manager. Each edit first makes its character positions section boundaries with
 * sectionIndexAt, changes whole sections, joins equal neighbours again and marks the cached
 * character count stale, then tells the host where the caret goes and what to repaint. Position
 * queries build a fresh TextLayout from the sections on every call. Clock readings at each
 * transaction start and keystroke decide when typing is cut into a new undo step.
 */
#include "Velmora/text/TextModel.h"

namespace zan
{

namespace
{
    // startNewTransactionWhenFull opens a new undo step once the current one holds more than this
    // many actions.
    constexpr int maxActionsPerTransaction = 100;
    constexpr juce::uint32 typingPauseMs = 200;
    // Added to every action's size, so each action counts for at least 16 units against the undo
    // manager's limit.
    constexpr int actionBaseUnits = 16;
} // namespace

//==============================================================================
/** Inserting text; undoing removes exactly the inserted characters and puts the caret back. */
class TextModel::InsertAction : public juce::UndoableAction
{
public:
    InsertAction (TextModel& ownerToUse, const juce::String& textToInsert, int index,
                  const juce::Font& fontToUse, juce::Colour colourToUse, int oldCaret, int newCaret)
        : owner (ownerToUse), text (textToInsert), insertIndex (index), oldCaretPos (oldCaret),
          newCaretPos (newCaret), font (fontToUse), colour (colourToUse)
    {
    }

    bool perform() override
    {
        // With no undo manager the call edits the sections directly instead of recording another
        // action.
        owner.insert (text, insertIndex, font, colour, nullptr, newCaretPos);
        return true;
    }

    bool undo() override
    {
        owner.remove ({ insertIndex, insertIndex + text.length() }, nullptr, oldCaretPos);
        return true;
    }

    int getSizeInUnits() override { return text.length() + actionBaseUnits; }

private:
    TextModel& owner;
    const juce::String text;
    const int insertIndex, oldCaretPos, newCaretPos;
    const juce::Font font;
    const juce::Colour colour;
};

//==============================================================================
/** Removing a range; undoing puts back copies of the removed sections with their own fonts and
    colours. */
class TextModel::RemoveAction : public juce::UndoableAction
{
public:
    RemoveAction (TextModel& ownerToUse, juce::Range<int> rangeToRemove, int oldCaret, int newCaret,
                  juce::OwnedArray<TextSection> copies)
        : owner (ownerToUse), range (rangeToRemove), oldCaretPos (oldCaret), newCaretPos (newCaret)
    {
        // The action owns the copies; reinsert copies them again on each undo, so they stay intact
        // across repeated undo and redo.
        removedSections.swapWith (copies);
    }

    bool perform() override
    {
        owner.remove (range, nullptr, newCaretPos);
        return true;
    }

    bool undo() override
    {
        owner.reinsert (range.getStart(), removedSections);
        // reinsert leaves the caret alone, so the undo puts it back itself.
        owner.host.moveCaretTo (oldCaretPos, false);
        return true;
    }

    int getSizeInUnits() override
    {
        int units = actionBaseUnits;

        for (auto* section : removedSections)
            units += section->getTotalLength();

        return units;
    }

private:
    TextModel& owner;
    const juce::Range<int> range;
    const int oldCaretPos, newCaretPos;
    juce::OwnedArray<TextSection> removedSections;
};

//==============================================================================
TextModel::TextModel (TextModelHost& hostToUse, Clock clockToUse)
    : host (hostToUse),
      clock (clockToUse ? std::move (clockToUse) : Clock (&juce::Time::getApproximateMillisecondCounter))
{
}

void TextModel::insert (const juce::String& text, int insertIndex, const juce::Font& font, juce::Colour colour,
                        juce::UndoManager* um, int caretPositionToMoveTo)
{
    if (text.isEmpty())
        return;

    // The action's perform re-enters this method with a null undo manager; the caret at the time
    // of this call is what undo restores.
    if (um != nullptr)
    {
        startNewTransactionWhenFull (*um);
        um->perform (new InsertAction (*this, text, insertIndex, font, colour,
                                       host.getCaretPosition(), caretPositionToMoveTo));
        return;
    }

    // An index past either end inserts at that end.
    insertIndex = juce::jlimit (0, getTotalNumChars(), insertIndex);
    host.repaintTextFrom (insertIndex);
    // sectionIndexAt splits the section the index falls inside, so the new section goes in exactly
    // at the index; coalescing then merges it with neighbours of the same font and colour.
    sections.insert (sectionIndexAt (insertIndex), new TextSection (text, font, colour));
    coalesceSimilarSections();
    textStructureChanged();
    host.textLayoutChanged();
    host.moveCaretTo (caretPositionToMoveTo, false);
    host.repaintTextFrom (insertIndex);
}

void TextModel::remove (juce::Range<int> range, juce::UndoManager* um, int caretPositionToMoveTo)
{
    range = range.getIntersectionWith ({ 0, getTotalNumChars() });

    if (range.isEmpty())
        return;

    // The start is made a boundary before the end is looked up, so the end's section index already
    // counts that split. Example: sections "Hello" and " world" in different fonts, range 3–8: the
    // splits give "Hel", "lo", " wo", "rld", first is 1, end is 3, and removing sections 1 and 2
    // leaves "Hel" and "rld".
    const auto first = sectionIndexAt (range.getStart());
    const auto end = sectionIndexAt (range.getEnd());

    if (um != nullptr)
    {
        // Deep copies, because the action's perform deletes the originals; the splits made above
        // stay until that perform coalesces.
        juce::OwnedArray<TextSection> copies;

        for (int i = first; i < end; ++i)
            copies.add (new TextSection (*sections.getUnchecked (i)));

        startNewTransactionWhenFull (*um);
        um->perform (new RemoveAction (*this, range, host.getCaretPosition(), caretPositionToMoveTo, std::move (copies)));
        return;
    }

    sections.removeRange (first, end - first);
    coalesceSimilarSections();
    textStructureChanged();
    host.moveCaretTo (caretPositionToMoveTo, false);
    host.repaintTextFrom (range.getStart());
}

void TextModel::reinsert (int insertIndex, const juce::OwnedArray<TextSection>& sectionsToInsert)
{
    // Copies go in one after another at the boundary in their order; unlike insert, nothing here
    // moves the caret or notifies the host.
    auto at = sectionIndexAt (juce::jlimit (0, getTotalNumChars(), insertIndex));

    for (auto* section : sectionsToInsert)
        sections.insert (at++, new TextSection (*section));

    coalesceSimilarSections();
    textStructureChanged();
}

int TextModel::getTotalNumChars() const
{
    if (totalNumChars < 0)
    {
        totalNumChars = 0;

        for (auto* section : sections)
            totalNumChars += section->getTotalLength();
    }

    return totalNumChars;
}

juce::String TextModel::getText() const
{
    juce::String text;

    for (auto* section : sections)
        text += section->getText();

    return text;
}

juce::String TextModel::getTextInRange (juce::Range<int> range) const
{
    range = range.getIntersectionWith ({ 0, getTotalNumChars() });

    if (range.isEmpty())
        return {};

    juce::String text;
    // atomText has as many characters as numChars (a CR LF pair is stored as "\n"), so the overlap
    // taken relative to the atom's start indexes atomText directly. Example: atoms "Hello", " ",
    // "world" and range 3–8 give "lo", " " and "wo", so "lo wo".
    int atomStart = 0;

    for (auto* section : sections)
    {
        for (auto& atom : section->atoms)
        {
            const auto atomEnd = atomStart + atom.numChars;
            const auto overlap = range.getIntersectionWith ({ atomStart, atomEnd });

            if (! overlap.isEmpty())
                text += atom.atomText.substring (overlap.getStart() - atomStart, overlap.getEnd() - atomStart);

            if (atomEnd >= range.getEnd())
                return text;

            atomStart = atomEnd;
        }
    }

    return text;
}

void TextModel::newTransaction()
{
    beginTransaction (undoManager);
}

void TextModel::beginTransaction (juce::UndoManager& um)
{
    lastTransactionTime = clock();
    um.beginNewTransaction();
}

void TextModel::noteTyping()
{
    lastTransactionTime = clock();
}

void TextModel::closeTransactionAfterPause()
{
    // Unsigned subtraction stays right across a counter wrap: a last time of 4294967290 and a
    // clock of 10 give 16.
    if (clock() - lastTransactionTime > typingPauseMs)
        newTransaction();
}

void TextModel::coalesceSimilarSections()
{
    // With no sections size() - 1 is -1 and the loop does not run. After a merge i stays put, so a
    // run of three equal sections ends as one.
    for (int i = 0; i < sections.size() - 1;)
    {
        auto* first = sections.getUnchecked (i);
        auto* second = sections.getUnchecked (i + 1);

        if (first->font == second->font && first->colour == second->colour)
        {
            // append also joins a word cut across the two sections back into one atom.
            first->append (*second);
            sections.remove (i + 1);
        }
        else
        {
            ++i;
        }
    }
}

void TextModel::splitSection (int sectionIndex, int charToSplitAt)
{
    // OwnedArray's operator[] gives null for an index out of range, so such an index changes
    // nothing; the released section becomes owned by the array.
    if (auto* section = sections[sectionIndex])
        sections.insert (sectionIndex + 1, section->split (charToSplitAt).release());
}

void TextModel::applyFontToAllText (const juce::Font& font, juce::Colour colour)
{
    currentFont = font;

    for (int i = sections.size(); --i >= 0;)
    {
        auto* section = sections.getUnchecked (i);
        section->setFont (font);
        section->colour = colour;
    }

    // Every section now has the same font and colour, so this leaves at most one section; the
    // character count is unchanged.
    coalesceSimilarSections();
}

void TextModel::getCharPosition (int index, float& x, float& y, float& lineHeight) const
{
    // A fresh layout per call, so the cost grows with the text.
    const TextLayout layout (sections);
    const auto& atoms = layout.getAtoms();

    if (atoms.empty())
    {
        x = y = 0.0f;
        lineHeight = currentFont.getHeight();
        return;
    }

    for (auto& placed : atoms)
    {
        // The first atom ending after index holds the caret.
        if (placed.getEnd() > index)
        {
            const auto& line = layout.getLine (placed);
            x = placed.indexToX (index);
            y = line.y;
            lineHeight = line.height;
            return;
        }
    }

    const auto& last = atoms.back();
    const auto& line = layout.getLine (last);
    // Past the last atom: after a final line break the caret starts a line below, which has no
    // Line of its own, so it takes the last line's bottom and height.
    const auto afterBreak = last.atom->isNewLine();
    x = afterBreak ? 0.0f : last.getRight();
    y = afterBreak ? line.getBottom() : line.y;
    lineHeight = line.height;
}

int TextModel::indexAtPosition (float x, float y) const
{
    const TextLayout layout (sections);

    for (auto& placed : layout.getAtoms())
    {
        const auto& line = layout.getLine (placed);

        // Atoms on lines wholly above y are skipped.
        if (line.getBottom() <= y)
            continue;

        // Lines stack from y 0, each at the previous one's bottom, so this holds when the walk has
        // left y's line because x lies past its end, or when y is above the text. The index before
        // this line's first atom is the line break ending the line above: for "ab\ncd" with x
        // beyond "ab", line two starts at 3 and the result is 2.
        if (line.y > y)
            return juce::jmax (0, placed.indexInText - 1);

        // x lies at this atom's left edge or left of the line's first atom.
        if (placed.atomX >= x)
            return placed.indexInText;

        if (x < placed.getRight())
            return placed.xToIndex (x);
    }

    // The point lies right of the last line's end or below every line.
    return getTotalNumChars();
}

juce::Point<float> TextModel::getTextExtent() const
{
    const TextLayout layout (sections);
    const auto& lines = layout.getLines();
    const auto lastBottom = lines.empty() ? 0.0f : lines.back().getBottom();
    // Empty text still measures one line of the current font high.
    return { layout.getWidth(), juce::jmax (lastBottom, currentFont.getHeight()) };
}

int TextModel::sectionIndexAt (int index)
{
    int sectionStart = 0;

    for (int i = 0; i < sections.size(); ++i)
    {
        // An index on a section start needs no split. With sections of 5 and 6 characters, index 5
        // returns 1 unchanged, and index 7 splits the second section after 2 characters and
        // returns 2.
        if (index == sectionStart)
            return i;

        const auto sectionEnd = sectionStart + sections.getUnchecked (i)->getTotalLength();

        if (index < sectionEnd)
        {
            splitSection (i, index - sectionStart);
            return i + 1;
        }

        sectionStart = sectionEnd;
    }

    // At or past the end of the text: the boundary after the last section.
    return sections.size();
}

void TextModel::startNewTransactionWhenFull (juce::UndoManager& um)
{
    // Cuts an undo step that has grown past 100 actions, even while typing keeps it open.
    if (um.getNumActionsInCurrentTransaction() > maxActionsPerTransaction)
        beginTransaction (um);
}

void TextModel::textStructureChanged()
{
    // The next getTotalNumChars sums the sections again, and the mirrored value is flagged for
    // updating.
    totalNumChars = -1;
    valueTextNeedsUpdating = true;
}

} // namespace zan
