/*
 * Tests how rich text is cut into sections of atoms and how the model edits, undoes and lays out
 * those sections. A TextSection cuts its text into word, blank-run and line-break atoms, each
 * measured in the section's font, and can split at an index or absorb another section. TextModel
 * keeps an ordered list of sections and inserts and removes across them, joining neighbours that
 * end up with the same style. It reports caret moves, repaints and layout changes to a
 * TextModelHost, and records undo actions grouped by count and by typing pauses. The fixture gives
 * the model a recording host and a clock read from the member now, so a test can advance time and
 * then check caret, repaints and undo grouping.
 */
#include "Velmora/text/TextModel.h"

#include <gtest/gtest.h>

namespace zan
{
namespace
{

/** Records what the model asks of its widget; the caret is a plain number. */
struct RecordingHost : TextModelHost
{
    int getCaretPosition() const override { return caret; }
    // The selecting flag is kept so that tests can check that an insert moves the caret without
    // extending a selection.
    void moveCaretTo (int newPosition, bool selecting) override { caret = newPosition; lastMoveSelected = selecting; }
    // Repaint start indices are kept in call order; inserting into empty text is expected to give
    // two entries, both 0.
    void repaintTextFrom (int index) override { repaints.push_back (index); }
    void textLayoutChanged() override { ++layoutChanges; }

    int caret = 0;
    bool lastMoveSelected = false;
    std::vector<int> repaints;
    int layoutChanges = 0;
};

const juce::Colour black { 0xff000000 }, red { 0xffff0000 }, blue { 0xff0000ff };

juce::Font smallFont() { return juce::Font (14.0f); }
juce::Font bigFont() { return juce::Font (30.0f); }

/** The atoms of a section as "text/numChars" pieces joined by "|", line breaks written "\n". */
std::string describeAtoms (const TextSection& section)
{
    juce::StringArray pieces;

    // Carriage returns and tabs are escaped as well, so the case tables can show them; vertical
    // tab and form feed pass through raw, which is why they appear unescaped in the case table.
    for (auto& atom : section.atoms)
        pieces.add (atom.atomText.replace ("\n", "\\n").replace ("\r", "\\r").replace ("\t", "\\t")
                    + "/" + juce::String (atom.numChars));

    return pieces.joinIntoString ("|").toStdString();
}

class TextModelTest : public ::testing::Test
{
protected:
    juce::uint32 now = 1000;
    RecordingHost host;
    // The model keeps the host and a lambda capturing this, so now and host must be declared, and
    // so constructed, before it; advancing now later simulates a pause between keystrokes.
    TextModel model { host, [this] { return now; } };
    // Declared after model because it binds to the manager the model owns.
    juce::UndoManager& um = model.getUndoManager();

    void type (const juce::String& text, int at, juce::Colour colour = black, juce::Font font = smallFont())
    {
        // Typed text is always recorded in the fixture's undo manager, and the caret goes to just
        // after it, e.g. typing "b" at 1 puts the caret at 2.
        model.insert (text, at, font, colour, &um, at + text.length());
    }

    // Passing no undo manager leaves setup text out of the undo history; the caret goes to the end
    // of the text.
    void setPlain (const juce::String& text) { model.insert (text, 0, smallFont(), black, nullptr, text.length()); }
};

//==============================================================================
struct AtomCase
{
    const char* text;
    const char* atoms;
    // What getText returns, which differs from text where "\r\n" was kept as a single "\n".
    const char* readBack;
};

TEST (TextSection, cutsTextIntoWordsBlankRunsAndLineBreaks)
{
    // A "\r\n" pair becomes one "\n" atom while a lone "\r" stays, and each line break is its own
    // atom. A tab between words is its own atom, but a run that begins with a space takes a
    // following tab, \v and \f into one 4-character atom. Empty text gives no atoms.
    const AtomCase cases[] = {
        { "a  b", "a/1|  /2|b/1", "a  b" },
        { "x\r\ny", "x/1|\\n/1|y/1", "x\ny" },
        { "x\ry", "x/1|\\r/1|y/1", "x\ry" },
        { "\n\n", "\\n/1|\\n/1", "\n\n" },
        { "\r\r\n", "\\r/1|\\n/1", "\r\n" },
        { "a\tb c", "a/1|\\t/1|b/1| /1|c/1", "a\tb c" },
        { " \t\v\f", " \\t\v\f/4", " \t\v\f" },
        { "  \nword", "  /2|\\n/1|word/4", "  \nword" },
        { "", "", "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const TextSection section (c.text, smallFont(), black);
        EXPECT_EQ (describeAtoms (section), c.atoms);
        EXPECT_EQ (section.getText(), c.readBack);

        // Every atom's width must equal its text's width in the section's font, so atoms are
        // measured as soon as the section is built.
        for (auto& atom : section.atoms)
            EXPECT_FLOAT_EQ (atom.width, smallFont().getStringWidthFloat (atom.atomText));
    }
}

TEST (TextSection, knowsLineBreaksAndBlanksByTheirFirstCharacter)
{
    const TextSection section ("w \n\r\t", smallFont(), black);
    ASSERT_EQ (section.atoms.size(), 5u);
    // Line breaks count as whitespace too, so only the word atom is false in both arrays.
    const bool expectedNewLine[] = { false, false, true, true, false };
    const bool expectedWhitespace[] = { false, true, true, true, true };

    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (section.atoms[i].isNewLine(), expectedNewLine[i]) << i;
        EXPECT_EQ (section.atoms[i].isWhitespace(), expectedWhitespace[i]) << i;
    }
}

TEST (TextSection, splitsOnAtomBoundariesAndInsideAtoms)
{
    struct Case { int at; const char* head; const char* tail; };
    // split keeps the head in the section and returns the tail as a new section with the same
    // colour and font. An index inside an atom cuts it, e.g. 8 cuts "world" into "wo" and "rld".
    // Index 0 leaves the head empty and 11 leaves the tail empty.
    const Case cases[] = {
        { 0, "", "hello/5| /1|world/5" },
        { 2, "he/2", "llo/3| /1|world/5" },
        { 5, "hello/5", " /1|world/5" },
        { 6, "hello/5| /1", "world/5" },
        { 8, "hello/5| /1|wo/2", "rld/3" },
        { 11, "hello/5| /1|world/5", "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.at);
        TextSection section ("hello world", smallFont(), red);
        const auto second = section.split (c.at);
        EXPECT_EQ (describeAtoms (section), c.head);
        EXPECT_EQ (describeAtoms (*second), c.tail);
        EXPECT_EQ (second->colour, red);
        EXPECT_EQ (second->font, smallFont());

        for (auto* part : { &section, second.get() })
            for (auto& atom : part->atoms)
                EXPECT_FLOAT_EQ (atom.width, smallFont().getStringWidthFloat (atom.atomText));
    }
}

TEST (TextSection, appendJoinsTouchingWordsOnly)
{
    struct Case { const char* first; const char* second; const char* atoms; };
    // Only a word ending the first section and a word starting the second merge into one atom;
    // blanks and line breaks keep the atoms apart, and an empty side adds or keeps nothing.
    const Case cases[] = {
        { "ab", "cd", "abcd/4" },
        { "ab ", "cd", "ab/2| /1|cd/2" },
        { "ab", " cd", "ab/2| /1|cd/2" },
        { "ab", "\ncd", "ab/2|\\n/1|cd/2" },
        { "", "cd", "cd/2" },
        { "ab", "", "ab/2" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.first) + "+" + c.second);
        TextSection first (c.first, smallFont(), black);
        TextSection second (c.second, bigFont(), black);
        first.append (second);
        EXPECT_EQ (describeAtoms (first), c.atoms);
        // append moves the atoms out, so the appended section is left empty.
        EXPECT_TRUE (second.atoms.empty());

        // A joined atom is measured again in the receiving section's font.
        if (first.atoms.front().atomText == "abcd")
        {
            // The second section uses bigFont, yet the joined width is checked against smallFont.
            EXPECT_FLOAT_EQ (first.atoms.front().width, smallFont().getStringWidthFloat ("abcd"));
        }
    }
}

TEST (TextSection, setFontMeasuresEveryAtomAgain)
{
    TextSection section ("one two", smallFont(), black);
    section.setFont (bigFont());

    for (auto& atom : section.atoms)
        EXPECT_FLOAT_EQ (atom.width, bigFont().getStringWidthFloat (atom.atomText));
}

//==============================================================================
TEST_F (TextModelTest, insertingInsideAWordJoinsItIntoOneSectionAndOneAtom)
{
    setPlain ("hello");
    // The last argument is where the caret goes, here 2 + 2 = 4, and the inserted text shares the
    // section's style, so no new section or atom boundary is made.
    model.insert ("ZZ", 2, smallFont(), black, nullptr, 4);

    EXPECT_EQ (model.getText(), "heZZllo");
    ASSERT_EQ (model.getSections().size(), 1);
    EXPECT_EQ (describeAtoms (*model.getSections()[0]), "heZZllo/7");
    EXPECT_FLOAT_EQ (model.getSections()[0]->atoms[0].width, smallFont().getStringWidthFloat ("heZZllo"));
    EXPECT_EQ (host.caret, 4);
    EXPECT_FALSE (host.lastMoveSelected);
    EXPECT_EQ (model.getTotalNumChars(), 7);
}

TEST_F (TextModelTest, insertPlacesNewTextAtTheStartInsideAndAtTheEnd)
{
    struct Case { int at; juce::Colour colour; const char* text; int sections; };
    // Text with the same colour merges into the one section. A different colour at either end
    // gives 2 sections, and inside the text it splits the original for 3, as "ab " and "cd" at
    // index 3. Positions 99 and -4 are clamped to the end and start.
    const Case cases[] = {
        { 0, black, "XYab cd", 1 },
        { 0, red, "XYab cd", 2 },
        { 1, red, "aXYb cd", 3 },
        { 3, red, "ab XYcd", 3 },
        { 5, red, "ab cdXY", 2 },
        { 5, black, "ab cdXY", 1 },
        { 99, black, "ab cdXY", 1 },
        { -4, red, "XYab cd", 2 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.at);
        RecordingHost freshHost;
        TextModel fresh (freshHost);
        fresh.insert ("ab cd", 0, smallFont(), black, nullptr, 5);
        fresh.insert ("XY", c.at, smallFont(), c.colour, nullptr, 0);
        EXPECT_EQ (fresh.getText(), c.text);
        EXPECT_EQ (fresh.getSections().size(), c.sections);
        EXPECT_EQ (fresh.getTotalNumChars(), 7);
    }
}

TEST_F (TextModelTest, insertIntoEmptyTextAppendsAndTellsTheWidget)
{
    model.insert ("abc", 0, smallFont(), red, nullptr, 3);

    EXPECT_EQ (model.getText(), "abc");
    EXPECT_EQ (host.caret, 3);
    // One layout change and a stale value text are expected after a single edit.
    EXPECT_EQ (host.layoutChanges, 1);
    EXPECT_EQ (host.repaints, (std::vector<int> { 0, 0 }));
    EXPECT_TRUE (model.isValueTextStale());
}

TEST_F (TextModelTest, emptyTextAndEmptyRangesChangeNothingAndRecordNothing)
{
    setPlain ("abc");
    // Resetting the host after setup makes caret 0 and no repaints the baseline, so any caret move
    // or repaint caused by the no-op calls would show.
    host = {};
    um.clearUndoHistory();

    model.insert ({}, 1, smallFont(), red, &um, 2);
    model.insert ({}, 1, smallFont(), red, nullptr, 2);
    model.remove ({ 1, 1 }, &um, 0);
    model.remove ({ 2, 2 }, nullptr, 0);
    // Both ends of 5..9 lie past the 3-character text, so nothing is removed.
    model.remove ({ 5, 9 }, nullptr, 0);

    EXPECT_EQ (model.getText(), "abc");
    EXPECT_FALSE (um.canUndo());
    EXPECT_EQ (host.caret, 0);
    EXPECT_TRUE (host.repaints.empty());
}

TEST_F (TextModelTest, removeCutsAcrossSectionsAndJoinsWhatIsLeft)
{
    struct Case { int start, end; const char* text; int sections; };
    // Setup gives "ab" black, "cd" red and "ef" black. Removing 1..5 leaves "a" and "f", both
    // black, joined into 1 section, and removing 2..4 takes the whole red section so "ab" and "ef"
    // join. Removing everything leaves no sections, and start -3 is clamped to 0.
    const Case cases[] = {
        { 0, 2, "cdef", 2 },
        { 1, 5, "af", 1 },
        { 2, 4, "abef", 1 },
        { 3, 6, "abc", 2 },
        { 0, 6, "", 0 },
        { -3, 1, "bcdef", 3 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.start);
        RecordingHost freshHost;
        TextModel fresh (freshHost);
        fresh.insert ("ab", 0, smallFont(), black, nullptr, 0);
        fresh.insert ("cd", 2, smallFont(), red, nullptr, 0);
        fresh.insert ("ef", 4, smallFont(), black, nullptr, 0);

        fresh.remove ({ c.start, c.end }, nullptr, 1);
        EXPECT_EQ (fresh.getText(), c.text);
        EXPECT_EQ (fresh.getSections().size(), c.sections);
        // The caret goes where the last argument says, whatever range was removed.
        EXPECT_EQ (freshHost.caret, 1);
    }
}

TEST_F (TextModelTest, getTextInRangeClipsToTheText)
{
    model.insert ("ab ", 0, smallFont(), black, nullptr, 0);
    model.insert ("cd\r\nef", 3, bigFont(), red, nullptr, 0);

    struct Case { int start, end; const char* text; };
    // The stored "\r\n" counts as one character, so the whole text is 8 long. Ranges are clipped,
    // so -5..1 gives "a", 7..40 gives "f" and 9..12 gives nothing.
    const Case cases[] = {
        { 0, 8, "ab cd\nef" }, { 1, 4, "b c" }, { 4, 7, "d\ne" }, { 2, 2, "" }, { -5, 1, "a" }, { 7, 40, "f" }, { 9, 12, "" },
    };

    for (auto& c : cases)
        EXPECT_EQ (model.getTextInRange ({ c.start, c.end }), c.text) << c.start << ".." << c.end;

    EXPECT_EQ (model.getTotalNumChars(), 8);
}

//==============================================================================
TEST_F (TextModelTest, undoingAnInsertRemovesExactlyItAndPutsTheCaretBack)
{
    setPlain ("hello");
    // The caret is set before the insert so the test can check that undo returns it to 1 rather
    // than to where the insert put it.
    host.caret = 1;
    model.newTransaction();
    model.insert ("big ", 3, bigFont(), red, &um, 7);

    EXPECT_EQ (model.getText(), "helbig lo");
    EXPECT_EQ (host.caret, 7);

    ASSERT_TRUE (um.undo());
    EXPECT_EQ (model.getText(), "hello");
    EXPECT_EQ (host.caret, 1);
    ASSERT_EQ (model.getSections().size(), 1);
    // After undo the split halves of "hello" are one black section again.
    EXPECT_EQ (model.getSections()[0]->colour, black);

    ASSERT_TRUE (um.redo());
    EXPECT_EQ (model.getText(), "helbig lo");
    EXPECT_EQ (host.caret, 7);
}

TEST_F (TextModelTest, undoingARemovalAcrossTwoColoursRestoresBoth)
{
    model.insert ("red ", 0, smallFont(), red, nullptr, 0);
    model.insert ("blue", 4, bigFont(), blue, nullptr, 0);
    model.insert (" tail", 8, smallFont(), black, nullptr, 0);
    host.caret = 6;
    model.newTransaction();

    // Removing 2..6 takes "d bl", cutting into both the red and the blue section, so the text
    // reads "reue tail".
    model.remove ({ 2, 6 }, &um, 2);
    EXPECT_EQ (model.getText(), "reue tail");
    EXPECT_EQ (host.caret, 2);

    ASSERT_TRUE (um.undo());
    EXPECT_EQ (model.getText(), "red blue tail");
    EXPECT_EQ (host.caret, 6);

    struct Expected { const char* text; juce::Colour colour; float height; };
    // Undo must bring back each section's own colour and font height, not just the text.
    const Expected expected[] = { { "red ", red, 14.0f }, { "blue", blue, 30.0f }, { " tail", black, 14.0f } };
    ASSERT_EQ (model.getSections().size(), 3);

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (model.getSections()[i]->getText(), expected[i].text);
        EXPECT_EQ (model.getSections()[i]->colour, expected[i].colour);
        EXPECT_FLOAT_EQ (model.getSections()[i]->font.getHeight(), expected[i].height);
    }

    ASSERT_TRUE (um.redo());
    EXPECT_EQ (model.getText(), "reue tail");
}

TEST_F (TextModelTest, moreThanAHundredActionsStartANewTransaction)
{
    struct Case { int actions, leftAfterOneUndo, leftAfterTwoUndos; };
    // With 100 or 101 inserts, one undo removes them all. The 102nd insert goes into a new
    // transaction, so the first undo leaves 101 characters and the second removes the rest.
    const Case cases[] = { { 100, 0, 0 }, { 101, 0, 0 }, { 102, 101, 0 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.actions);
        RecordingHost freshHost;
        TextModel fresh (freshHost);
        auto& manager = fresh.getUndoManager();
        fresh.newTransaction();

        // Each insert puts one "x" at the end and the caret after it.
        for (int i = 0; i < c.actions; ++i)
            fresh.insert ("x", i, smallFont(), black, &manager, i + 1);

        ASSERT_EQ (fresh.getTotalNumChars(), c.actions);
        manager.undo();
        EXPECT_EQ (fresh.getTotalNumChars(), c.leftAfterOneUndo);
        manager.undo();
        EXPECT_EQ (fresh.getTotalNumChars(), c.leftAfterTwoUndos);
    }
}

TEST_F (TextModelTest, typingPausesLongerThan200MsCloseTheUndoStep)
{
    struct Case { juce::uint32 pause; const char* afterOneUndo; };
    // Pauses of 0 and 200 ms keep "abc" in one undo step. After 201 ms or more,
    // closeTransactionAfterPause ends the step, so "c" is undone alone and "ab" remains.
    const Case cases[] = { { 0, "" }, { 200, "" }, { 201, "ab" }, { 5000, "ab" } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.pause);
        um.clearUndoHistory();
        // The fixture persists across cases, so the text is cleared without recording an undo
        // action, and the history was just cleared.
        model.remove ({ 0, model.getTotalNumChars() }, nullptr, 0);
        model.newTransaction();

        type ("a", 0);
        // noteTyping marks when typing happened; the pause is measured from the last mark.
        model.noteTyping();
        type ("b", 1);
        model.noteTyping();
        now += c.pause;
        model.closeTransactionAfterPause();
        type ("c", 2);

        um.undo();
        EXPECT_EQ (model.getText(), c.afterOneUndo);
    }
}

TEST_F (TextModelTest, theClockMayWrapAround)
{
    now = 0xffffff00u;
    model.newTransaction();
    type ("a", 0);
    now += 0x200u;  // wraps past zero, 512 ms later
    // 0xffffff00 plus 0x200 wraps to 0x100 in a uint32, and undo leaving "a" shows this pause
    // still closes the step.
    model.closeTransactionAfterPause();
    type ("b", 1);

    um.undo();
    EXPECT_EQ (model.getText(), "a");
}

//==============================================================================
TEST_F (TextModelTest, indexAtPositionInvertsGetCharPosition)
{
    model.insert ("ab ", 0, smallFont(), black, nullptr, 0);
    model.insert ("cd", 3, bigFont(), red, nullptr, 0);

    for (int i = 0; i <= 5; ++i)
    {
        float x = 0, y = 0, h = 0;
        model.getCharPosition (i, x, y, h);
        EXPECT_EQ (model.indexAtPosition (x, y), i) << i;
        EXPECT_FLOAT_EQ (y, 0.0f);
        EXPECT_FLOAT_EQ (h, 30.0f) << "the line is as high as its tallest font";
    }
}

TEST_F (TextModelTest, charPositionsGrowAlongTheLineAndMatchTheAtomWidths)
{
    setPlain ("ab cd");
    float previous = -1.0f;

    for (int i = 0; i <= 5; ++i)
    {
        float x = 0, y = 0, h = 0;
        model.getCharPosition (i, x, y, h);
        EXPECT_GT (x, previous) << i;
        previous = x;
    }

    float x = 0, y = 0, h = 0;
    model.getCharPosition (3, x, y, h);
    // Index 3 sits after the "ab" word atom and the blank atom, so its x is their two widths
    // added.
    EXPECT_FLOAT_EQ (x, smallFont().getStringWidthFloat ("ab") + smallFont().getStringWidthFloat (" "));
    model.getCharPosition (99, x, y, h);
    // An index past the end reports the right edge of the text extent.
    EXPECT_FLOAT_EQ (x, model.getTextExtent().x);
}

TEST_F (TextModelTest, positionsOfAnEmptyTextAndAfterAFinalLineBreak)
{
    // x and y start at 5 so the check shows that empty text writes (0,0); the height comes from
    // the current font.
    float x = 5, y = 5, h = 0;
    model.getCharPosition (0, x, y, h);
    EXPECT_EQ (juce::Point<float> (x, y), juce::Point<float>());
    EXPECT_FLOAT_EQ (h, model.getCurrentFont().getHeight());
    EXPECT_EQ (model.indexAtPosition (10.0f, 3.0f), 0);

    setPlain ("ab\n");
    model.getCharPosition (3, x, y, h);
    EXPECT_FLOAT_EQ (x, 0.0f);
    // After a final line break, the index past it starts the next line at x 0, one 14-high line
    // down.
    EXPECT_FLOAT_EQ (y, 14.0f);
}

TEST_F (TextModelTest, indexAtPositionOutsideTheTextClampsToItsEnds)
{
    model.insert ("ab\ncd", 0, smallFont(), black, nullptr, 0);

    struct Case { float x, y; int index; };
    const Case cases[] = {
        { -10.0f, 5.0f, 0 },     // left of line 1
        { 999.0f, 5.0f, 2 },     // right of line 1: before its line break
        { -10.0f, 20.0f, 3 },    // left of line 2
        { 999.0f, 20.0f, 5 },    // right of line 2
        { 5.0f, -50.0f, 0 },     // above the text
        { 5.0f, 500.0f, 5 },     // below the text
    };

    for (auto& c : cases)
        EXPECT_EQ (model.indexAtPosition (c.x, c.y), c.index) << c.x << "," << c.y;
}

TEST_F (TextModelTest, aSectionEnteredWithALineBreakDoesNotRaiseTheLine)
{
    model.insert ("a", 0, smallFont(), black, nullptr, 0);
    model.insert ("\nb", 1, bigFont(), red, nullptr, 0);
    model.insert ("c", 3, juce::Font (20.0f), blue, nullptr, 0);

    const auto layout = model.layOut();
    ASSERT_EQ (layout.getLines().size(), 2u);
    EXPECT_FLOAT_EQ (layout.getLines()[0].height, 14.0f);
    EXPECT_FLOAT_EQ (layout.getLines()[1].y, 14.0f);
    EXPECT_FLOAT_EQ (layout.getLines()[1].height, 30.0f) << "b's section begins the line; c's is lower";
    EXPECT_EQ (layout.getLines()[1].getBaseline(), juce::roundToInt (14.0f + 30.0f - bigFont().getDescent()));

    const auto extent = model.getTextExtent();
    EXPECT_FLOAT_EQ (extent.y, 44.0f);
}

TEST_F (TextModelTest, aVeryLongWordRoundTrips)
{
    // The length and the removed range 65530..65540 both straddle 65536, the first count past 16
    // bits.
    const auto word = juce::String::repeatedString ("w", 70000);
    model.newTransaction();
    model.insert (word, 0, smallFont(), black, &um, 70000);

    EXPECT_EQ (model.getTotalNumChars(), 70000);
    EXPECT_EQ (model.getText(), word);
    ASSERT_EQ (model.getSections()[0]->atoms.size(), 1u);
    EXPECT_EQ (model.getSections()[0]->atoms[0].numChars, 70000);
    EXPECT_EQ (model.getTextInRange ({ 69998, 70005 }), "ww");

    model.newTransaction();
    model.remove ({ 65530, 65540 }, &um, 65530);
    EXPECT_EQ (model.getTotalNumChars(), 69990);
    um.undo();
    EXPECT_EQ (model.getText(), word);

    float x = 0, y = 0, h = 0;
    model.getCharPosition (70000, x, y, h);
    // A point just past the end of the word still maps to index 70000.
    EXPECT_EQ (model.indexAtPosition (x + 1.0f, y), 70000);
}

TEST_F (TextModelTest, applyFontToAllTextRecoloursRemeasuresAndJoins)
{
    model.insert ("ab", 0, smallFont(), red, nullptr, 0);
    model.insert ("cd", 2, bigFont(), blue, nullptr, 0);

    // Both sections get the same font and colour, so they join into one section and "ab" and "cd"
    // become a single atom, measured in the new font.
    model.applyFontToAllText (juce::Font (20.0f), black);

    ASSERT_EQ (model.getSections().size(), 1);
    EXPECT_EQ (describeAtoms (*model.getSections()[0]), "abcd/4");
    EXPECT_EQ (model.getSections()[0]->colour, black);
    EXPECT_FLOAT_EQ (model.getSections()[0]->atoms[0].width, juce::Font (20.0f).getStringWidthFloat ("abcd"));
    EXPECT_FLOAT_EQ (model.getCurrentFont().getHeight(), 20.0f);
}

TEST_F (TextModelTest, reinsertPutsCopiesBackInOrder)
{
    setPlain ("ab");
    juce::OwnedArray<TextSection> pieces;
    pieces.add (new TextSection ("X", smallFont(), red));
    pieces.add (new TextSection ("Y", smallFont(), blue));

    // Copies go in at index 1 in order, giving "a", "X", "Y" and "b" as 4 sections; the caller
    // still owns the two given sections.
    model.reinsert (1, pieces);
    EXPECT_EQ (model.getText(), "aXYb");
    EXPECT_EQ (model.getSections().size(), 4);
    EXPECT_EQ (pieces.size(), 2) << "the given sections stay the caller's";
    EXPECT_EQ (model.getTotalNumChars(), 4);
}

} // namespace
} // namespace zan
