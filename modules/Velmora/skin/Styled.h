#pragma once

#include "Velmora/skin/FontStyle.h"
#include "Velmora/skin/StyleKeys.h"

#include <functional>
#include <map>

namespace zan
{

/** How a style key reaches one widget: a setter given the value text in a juce::var, and a getter
    returning the current value as text. */
struct StyleAccess
{
    std::function<void (const juce::var&)> set;
    std::function<juce::var()> get;
};

/** A widget's registered style keys, compared case-sensitively. Filled when the widget is built
    and never changed afterwards. */
using StyleMap = std::map<juce::String, StyleAccess>;

/** Style access for a colour member ("color", "background-color", "caret-color"). */
StyleAccess colourStyle (juce::Colour& colour);

/** Style access for a justification member ("text-align": center, left, right, justify). */
StyleAccess justificationStyle (juce::Justification& justification);

/** Registers "font-family", "font-size" and "font-style" on fontStyle; afterChange runs after
    every resolution (the text editor applies the font to its text then). */
void addFontStyles (StyleMap& style, FontStyle& fontStyle, std::function<void()> afterChange = {});

/** The mix-in of every styleable widget: applies CSS-like text ("key:value;key:value") to the
    widget's style map.

    Message thread only. */
class Styled
{
public:
    /** name is the widget's name; style is the deriving widget's map, which must outlive this. */
    Styled (const juce::String& name, StyleMap& style);
    virtual ~Styled() = default;

    /** Applies every "key:value" declaration whose key the widget registered, in order (a later
        one overrides an earlier one); blanks around keys, values and declarations are ignored, a
        ":" inside quotes does not split. Returns true when a non-empty declaration was not of the
        form key:value. With notify set, styleChanged follows with the whole text. [message] */
    bool applyStyle (const juce::String& styleText, bool notify);

    /** The current value of a registered key as text; empty for any other key. [message] */
    juce::String getStyleValue (const juce::String& key) const;

    /** Called after applyStyle with notification, given the text applied. [message] */
    virtual void styleChanged (const juce::String& styleText);

    const juce::String& getStyledName() const noexcept { return styledName; }

private:
    juce::String styledName;
    StyleMap& styleMap;

    JUCE_DECLARE_NON_COPYABLE (Styled)
};

} // namespace zan
