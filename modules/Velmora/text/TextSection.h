#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

namespace zan
{

/** One unit of laid-out text: a word, a run of blanks or a line break, measured once in the font
    of the section that holds it. [message] */
struct TextAtom
{
    juce::String atomText;  ///< the characters shown; a CR LF pair is kept as "\n" alone
    float width = 0.0f;     ///< the section font's string width of atomText, in pixels
    int numChars = 0;       ///< characters the atom stands for (a CR LF pair counts one)

    /** True when the first character is a carriage return or a line feed. */
    bool isNewLine() const noexcept;

    /** True when the first character is a blank (a line break counts as one). */
    bool isWhitespace() const noexcept;
};

/** True for the characters that separate words: space, tab, line feed, vertical tab, form feed and
    carriage return. */
bool isBlank (juce::juce_wchar c) noexcept;

/**
    A run of text in one font and one colour, cut into atoms. Sections are kept whole by the text
    model: no section is ever empty while it is part of the text. Message thread only.
*/
class TextSection
{
public:
    /** Cuts `text` into atoms measured in `font`. */
    TextSection (const juce::String& text, const juce::Font& font, juce::Colour colour);

    /** Copies the section with its atoms. */
    TextSection (const TextSection&) = default;
    TextSection& operator= (const TextSection&) = delete;

    /** The number of characters the section stands for. */
    int getTotalLength() const noexcept;

    /** Moves every atom of `other` to the end of this one, joining the touching atoms into one
        when neither is a blank at the joint; `other` is left empty. */
    void append (TextSection& other);

    /** Moves everything from character `indexToBreakAt` on into a new section with the same font
        and colour, splitting the atom the index falls inside. */
    std::unique_ptr<TextSection> split (int indexToBreakAt);

    /** Gives the section another font, measuring every atom again when it differs. */
    void setFont (const juce::Font& newFont);

    /** The text of every atom in order. */
    juce::String getText() const;

    juce::Font font;
    juce::Colour colour;
    std::vector<TextAtom> atoms;

private:
    TextAtom makeAtom (juce::String text, int numChars) const;
};

} // namespace zan
