/*
 * Places the atoms of a list of sections on unwrapped lines and converts between character indices
 * and x positions inside one atom. The constructor walks every atom in order with a running x, y
 * and character index. At the first atom of each line it calls beginLine, which scans ahead to
 * that line's break to size the line, so each atom can record the line just pushed. A line-break
 * atom stays on the line it ends, then moves y to that line's bottom and x back to 0.
 */
#include "Velmora/text/TextLayout.h"

namespace zan
{

namespace
{
    // Glyphs of the atom's text in its section font, starting at the atom's x on a baseline of 0;
    // only their horizontal positions are used.
    juce::GlyphArrangement arrangeAtom (const TextLayout::PlacedAtom& placed)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (placed.section->font, placed.atom->atomText, placed.atomX, 0.0f);
        return glyphs;
    }
} // namespace

// Example: y 20, height 18 and descent 4 give a baseline at 34.
int TextLayout::Line::getBaseline() const noexcept
{
    return juce::roundToInt (y + height - maxDescent);
}

float TextLayout::PlacedAtom::indexToX (int index) const
{
    if (index <= indexInText)
        return atomX;

    if (index >= getEnd())
        return getRight();

    auto glyphs = arrangeAtom (*this);
    const auto glyphIndex = index - indexInText;

    // Covers an arrangement with fewer glyphs than the atom counts characters.
    if (glyphIndex >= glyphs.getNumGlyphs())
        return getRight();

    return juce::jmin (glyphs.getGlyph (glyphIndex).getLeft(), getRight());
}

int TextLayout::PlacedAtom::xToIndex (float x) const
{
    if (x <= atomX || atom->isNewLine())
        return indexInText;

    if (x >= getRight())
        return getEnd();

    auto glyphs = arrangeAtom (*this);

    // A glyph is passed while x lies right of its centre, so a point in the left half of glyph i
    // gives i and one in its right half gives i + 1; glyphs spanning 10–20 and 20–30 with x 17
    // give indexInText + 1.
    for (int i = 0; i < glyphs.getNumGlyphs() && i < atom->numChars; ++i)
        if (glyphs.getGlyph (i).getBounds().getCentreX() > x)
            return indexInText + i;

    return getEnd();
}

TextLayout::TextLayout (const juce::OwnedArray<TextSection>& sections)
{
    float x = 0.0f, y = 0.0f;
    bool lineStarts = true;
    int indexInText = 0;

    for (int s = 0; s < sections.size(); ++s)
    {
        const auto& section = *sections.getUnchecked (s);

        for (size_t a = 0; a < section.atoms.size(); ++a)
        {
            if (lineStarts)
            {
                beginLine (sections, s, a, y);
                lineStarts = false;
            }

            const auto& atom = section.atoms[a];
            // lines.size() - 1 is the line beginLine pushed for this line, since a line is begun
            // before its first atom is placed.
            atoms.push_back ({ &section, &atom, indexInText, (int) lines.size() - 1, x });
            indexInText += atom.numChars;
            x += atom.width;

            if (atom.isNewLine())
            {
                y = lines.back().getBottom();
                x = 0.0f;
                lineStarts = true;
            }
        }
    }
}

void TextLayout::beginLine (const juce::OwnedArray<TextSection>& sections, int sectionIndex, size_t atomIndex, float y)
{
    const auto* counted = sections.getUnchecked (sectionIndex);
    Line line { y, counted->font.getHeight(), counted->font.getDescent() };

    // The line reaches every atom up to its line break; a section entered with that break
    // begins the next line and does not count.
    for (int s = sectionIndex; s < sections.size(); ++s)
    {
        const auto* section = sections.getUnchecked (s);
        const auto firstAtom = (s == sectionIndex) ? atomIndex : 0;

        for (auto a = firstAtom; a < section->atoms.size(); ++a)
        {
            if (section->atoms[a].isNewLine())
            {
                lines.push_back (line);
                return;
            }

            if (section != counted)
            {
                counted = section;
                line.height = juce::jmax (line.height, section->font.getHeight());
                line.maxDescent = juce::jmax (line.maxDescent, section->font.getDescent());
            }
        }
    }

    // Reached when the text ends without a line break; that last line is pushed all the same.
    lines.push_back (line);
}

float TextLayout::getWidth() const noexcept
{
    float width = 0.0f;

    for (auto& placed : atoms)
        width = juce::jmax (width, placed.getRight());

    return width;
}

} // namespace zan
