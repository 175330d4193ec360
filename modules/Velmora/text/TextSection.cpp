/*
 * Cuts text into atoms (words, runs of blanks and single line breaks) measured in the section's
 * font, and keeps that cut as sections are split and joined. split cuts the atom a break falls
 * inside into two re-measured atoms, and append joins such halves back into one word when neither
 * side is blank at the joint.
 */
#include "Velmora/text/TextSection.h"

namespace zan
{

bool isBlank (juce::juce_wchar c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

namespace
{
    bool isLineBreak (juce::juce_wchar c) noexcept { return c == '\r' || c == '\n'; }

    /** One atom's worth of characters taken from the front of the text. */
    struct Cut
    {
        juce::String text;
        int numChars = 0;
    };

    Cut takeAtom (juce::String::CharPointerType& p)
    {
        const auto start = p;
        const auto first = *p;

        // A CR LF pair becomes one "\n" atom counting one character although two are consumed.
        // When first is the last character, p[1] reads the string's terminating null and does not
        // match.
        if (first == '\r' && p[1] == '\n')
        {
            p += 2;
            return { "\n", 1 };
        }

        int count = 0;

        // A lone CR or LF is an atom by itself; other blanks gather into one run and a word runs
        // to the next blank, so "ab  c\r\nd" gives "ab", "  ", "c", "\n" and "d".
        if (isLineBreak (first))
        {
            ++p;
            count = 1;
        }
        else if (isBlank (first))
        {
            while (! p.isEmpty() && isBlank (*p) && ! isLineBreak (*p)) { ++p; ++count; }
        }
        else
        {
            while (! p.isEmpty() && ! isBlank (*p)) { ++p; ++count; }
        }

        return { juce::String (start, p), count };
    }
} // namespace

bool TextAtom::isNewLine() const noexcept
{
    return isLineBreak (atomText[0]);
}

bool TextAtom::isWhitespace() const noexcept
{
    return isBlank (atomText[0]);
}

TextSection::TextSection (const juce::String& text, const juce::Font& f, juce::Colour c)
    : font (f), colour (c)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        auto cut = takeAtom (p);
        atoms.push_back (makeAtom (std::move (cut.text), cut.numChars));
    }
}

TextAtom TextSection::makeAtom (juce::String text, int numChars) const
{
    TextAtom atom;
    // Measured in the section's current font; setFont measures every atom again.
    atom.width = font.getStringWidthFloat (text);
    atom.atomText = std::move (text);
    atom.numChars = numChars;
    return atom;
}

int TextSection::getTotalLength() const noexcept
{
    int total = 0;

    for (auto& atom : atoms)
        total += atom.numChars;

    return total;
}

void TextSection::append (TextSection& other)
{
    auto next = other.atoms.begin();

    if (! atoms.empty() && next != other.atoms.end())
    {
        auto& last = atoms.back();

        // Example: a section ending in "foo" followed by one starting with "bar" yields one atom
        // "foobar", measured again in this section's font, so a word cut by split becomes one word
        // again.
        if (! isBlank (last.atomText.getLastCharacter()) && ! next->isWhitespace())
        {
            last = makeAtom (last.atomText + next->atomText, last.numChars + next->numChars);
            ++next;
        }
    }

    atoms.insert (atoms.end(), std::make_move_iterator (next), std::make_move_iterator (other.atoms.end()));
    // Moved-from atoms are dropped, leaving other with no atoms.
    other.atoms.clear();
}

std::unique_ptr<TextSection> TextSection::split (int indexToBreakAt)
{
    auto second = std::make_unique<TextSection> (juce::String(), font, colour);
    int atomStart = 0;

    for (size_t i = 0; i < atoms.size(); ++i)
    {
        auto& atom = atoms[i];
        const auto atomEnd = atomStart + atom.numChars;
        auto firstMoved = atoms.begin() + (std::ptrdiff_t) i;

        // Strictly inside an atom, the tail goes to the new section and the head stays, both
        // measured again. On an atom's start the whole atom moves. Example: atoms "Hello", " ",
        // "world" split at 8 keep "Hello", " ", "wo" and move "rld".
        if (indexToBreakAt > atomStart && indexToBreakAt < atomEnd)
        {
            const auto headChars = indexToBreakAt - atomStart;
            second->atoms.push_back (makeAtom (atom.atomText.substring (headChars), atom.numChars - headChars));
            atom = makeAtom (atom.atomText.substring (0, headChars), headChars);
            ++firstMoved;
        }

        // An index at or past the total length moves nothing and returns an empty section; index 0
        // moves every atom.
        if (indexToBreakAt < atomEnd)
        {
            second->atoms.insert (second->atoms.end(),
                                  std::make_move_iterator (firstMoved), std::make_move_iterator (atoms.end()));
            atoms.erase (firstMoved, atoms.end());
            break;
        }

        atomStart = atomEnd;
    }

    return second;
}

void TextSection::setFont (const juce::Font& newFont)
{
    // An equal font keeps the widths already measured.
    if (font == newFont)
        return;

    font = newFont;

    for (auto& atom : atoms)
        atom.width = font.getStringWidthFloat (atom.atomText);
}

juce::String TextSection::getText() const
{
    juce::String text;

    for (auto& atom : atoms)
        text += atom.atomText;

    return text;
}

} // namespace zan
