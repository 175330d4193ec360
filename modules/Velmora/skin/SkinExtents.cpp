/*
 * Bounds how far each element's coordinates can land after the transforms and view boxes above it,
 * and deletes subtrees that could land too far out. A Reach is an affine bound on the magnitude of
 * a point. Bounds compose from the root down through each "transform" and nested "svg" view box.
 * They are then applied to the largest number in the element's own attributes or style text,
 * compared with maxSkinExtent.
 */
#include "Velmora/skin/SkinExtents.h"

#include <cmath>
#include <limits>

namespace zan
{

namespace
{

/** |T p| <= scale * |p| + offset for every point p (the maximum norm). */
struct Reach
{
    double scale = 1.0;
    double offset = 0.0;

    // Outer after inner: the outer bound applies to the inner bound, s·(si·|p|+oi)+o. Example:
    // {1,50} then {6,3} gives {6,53}.
    Reach then (Reach inner) const { return { scale * inner.scale, scale * inner.offset + offset }; }
    double of (double magnitude) const { return scale * magnitude + offset; }
};

bool isNumberStart (juce::CharPointer_UTF8 p)
{
    // A sign is not part of the start; the sign is stepped over and magnitudes are taken later.
    return juce::CharacterFunctions::isDigit (*p) || (*p == '.' && juce::CharacterFunctions::isDigit (p[1]));
}

/** Steps over a name ("DSEG14", "shine2") or a colour ("#325981"); a single letter before digits
    is a path or transform command ("M10") and is stepped over alone. */
juce::CharPointer_UTF8 skipWord (juce::CharPointer_UTF8 p)
{
    const auto isWordChar = [] (juce::juce_wchar c) { return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_'; };

    // A whole "#hex" colour is skipped, so its digits are never read as numbers.
    if (*p == '#')
    {
        for (++p; isWordChar (*p); ++p) {}
        return p;
    }

    auto letters = 0;
    auto end = p;

    for (; juce::CharacterFunctions::isLetter (*end) || *end == '_'; ++end)
        ++letters;

    // Only a run of two or more letters swallows the digits after it, so "shine2" is one word
    // while "M10" leaves "10" to read.
    if (letters > 1)
        for (; isWordChar (*end); ++end) {}

    return end;
}

juce::Array<double> numbersIn (const juce::String& text)
{
    juce::Array<double> numbers;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        if (*p == '#' || juce::CharacterFunctions::isLetter (*p) || *p == '_')
            p = skipWord (p);
        else if (isNumberStart (p))
            numbers.add (juce::CharacterFunctions::readDoubleValue (p));
        else
            ++p;
    }

    return numbers;
}

/** The reach of a "transform" attribute: each function's own bound, composed left to right. */
Reach transformReach (const juce::String& transform)
{
    Reach reach;

    for (auto function : juce::StringArray::fromTokens (transform, ")", ""))
    {
        // Tokens after the first keep the separator, so leading spaces and commas are trimmed from
        // the function name; an empty trailing token leaves the reach unchanged.
        const auto name = function.upToFirstOccurrenceOf ("(", false, false).trim().toLowerCase().trimCharactersAtStart (", ");
        const auto args = numbersIn (function.fromFirstOccurrenceOf ("(", false, false));
        auto largest = 0.0;

        for (auto a : args)
            largest = juce::jmax (largest, std::abs (a));

        Reach step;

        if (name == "translate")
            step.offset = largest;
        else if (name == "rotate")
            step = { 1.0, 2.0 * largest };  // about a centre: stays within twice its distance
        else if (name == "skewx" || name == "skewy")
            step.scale = 1.0 + std::abs (std::tan (juce::degreesToRadians (args.isEmpty() ? 0.0 : args[0])));
        else if (name.isNotEmpty())
            step = { 2.0 * largest, largest };  // scale, matrix and anything unknown

        reach = reach.then (step);
    }

    return reach;
}

/** The reach an "svg" element adds by fitting its view box into its size. */
Reach viewBoxReach (const juce::XmlElement& svg)
{
    const auto box = numbersIn (svg.getStringAttribute ("viewBox"));
    const auto width = numbersIn (svg.getStringAttribute ("width"));
    const auto height = numbersIn (svg.getStringAttribute ("height"));

    // Without a full viewBox nothing is added; width and height alone do not scale.
    if (box.size() < 4)
        return {};

    auto scale = 1.0;

    // Example: viewBox "0 0 100 50" with width 200 gives scale 2; the scale is never below 1.
    if (! width.isEmpty() && box[2] != 0.0)
        scale = juce::jmax (scale, std::abs (width[0] / box[2]));

    if (! height.isEmpty() && box[3] != 0.0)
        scale = juce::jmax (scale, std::abs (height[0] / box[3]));

    return { scale, scale * (std::abs (box[0]) + std::abs (box[1])) };
}

double largestOwnNumber (const juce::XmlElement& element)
{
    auto largest = 0.0;

    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto name = element.getAttributeName (i);

        // The transform and viewBox are counted through the reach instead, and ids, classes and
        // links are not coordinates.
        if (name != "id" && name != "class" && name != "transform" && name != "viewBox" && ! name.endsWith ("href"))
            largest = juce::jmax (largest, largestNumberIn (element.getAttributeValue (i)));
    }

    if (element.hasTagNameIgnoringNamespace ("style"))
        largest = juce::jmax (largest, largestNumberIn (element.getAllSubText()));

    return largest;
}

bool withinReach (double value)
{
    return std::isfinite (value) && value <= maxSkinExtent;
}

void dropOutOfReach (juce::XmlElement& parent, Reach outer)
{
    for (auto* child = parent.getFirstChildElement(); child != nullptr;)
    {
        // Fetched first because removing deletes child; a removed child takes its whole subtree
        // with it.
        auto* next = child->getNextElement();
        auto reach = outer.then (transformReach (child->getStringAttribute ("transform")));

        if (child->hasTagNameIgnoringNamespace ("svg"))
            reach = reach.then (viewBoxReach (*child));

        // The scale is checked on its own too, so a huge transform on an element without numbers
        // still removes it.
        if (withinReach (reach.of (largestOwnNumber (*child))) && withinReach (reach.scale))
            dropOutOfReach (*child, reach);
        else
            parent.removeChildElement (child, true);

        child = next;
    }
}

} // namespace

double largestNumberIn (const juce::String& text)
{
    auto largest = 0.0;

    for (auto value : numbersIn (text))
        largest = std::isfinite (value) ? juce::jmax (largest, std::abs (value)) : std::numeric_limits<double>::infinity();

    return largest;
}

void dropOutOfReachElements (juce::XmlElement& root)
{
    // Children start from the root's view-box fitting.
    dropOutOfReach (root, viewBoxReach (root));
}

} // namespace zan
