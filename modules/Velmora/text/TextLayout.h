#pragma once

#include "Velmora/text/TextSection.h"

namespace zan
{

/**
    Where the atoms of a list of sections fall when laid out without word wrap: lines end only at
    line-break atoms. A line is as high as the tallest font of the sections reached on it, and
    its baseline sits its largest descent above its bottom. A snapshot: it points into the sections
    it was made from and is valid until they change. Message thread only.
*/
class TextLayout
{
public:
    struct Line
    {
        float y = 0.0f;
        float height = 0.0f;
        float maxDescent = 0.0f;

        float getBottom() const noexcept { return y + height; }

        /** The y of the baseline of text drawn on this line. */
        int getBaseline() const noexcept;
    };

    struct PlacedAtom
    {
        const TextSection* section = nullptr;
        const TextAtom* atom = nullptr;
        int indexInText = 0;  ///< the character index of the atom's start
        int lineIndex = 0;
        float atomX = 0.0f;

        float getRight() const noexcept { return atomX + atom->width; }
        int getEnd() const noexcept { return indexInText + atom->numChars; }

        /** The x of character `index` when it falls inside the atom, else the nearer edge. */
        float indexToX (int index) const;

        /** The character index nearest to `x` within the atom. */
        int xToIndex (float x) const;
    };

    explicit TextLayout (const juce::OwnedArray<TextSection>& sections);

    const std::vector<PlacedAtom>& getAtoms() const noexcept { return atoms; }
    const std::vector<Line>& getLines() const noexcept { return lines; }
    const Line& getLine (const PlacedAtom& placed) const { return lines[(size_t) placed.lineIndex]; }

    /** The right edge of the widest line, 0 without text. */
    float getWidth() const noexcept;

private:
    void beginLine (const juce::OwnedArray<TextSection>& sections, int sectionIndex, size_t atomIndex, float y);

    std::vector<PlacedAtom> atoms;
    std::vector<Line> lines;
};

} // namespace zan
