/*
 * Prunes a skin's XML tree of elements whose drawing could land too far from the origin, by
 * bounding the numbers rather than drawing them. The reach starts from the root's own transform
 * and view box. dropChildrenOutOfReach then widens a Reach by each child's transforms and view
 * box, measures the child's largest own number, and either recurses into the child or deletes it
 * with its subtree. A "use" element is also charged the largest own geometry of all elements that
 * would be kept, computed once over the whole tree before anything is removed.
 */
#include "SkinGeometry.h"

#include <cmath>
#include <cstdlib>

namespace zan
{

namespace
{

/** How far a drawing may reach: a point p of an element lands within scale·|p| + offset of the
    document's origin. */
struct Reach
{
    double scale = 1.0;
    double offset = 0.0;

    /** This reach seen through a transform step with its own scale and offset. */
    Reach then (double stepScale, double stepOffset) const noexcept
    {
        // Composing an outer reach with an inner step: |outer(step(p))| ≤ scale·(stepScale·|p| +
        // stepOffset) + offset. Starting from {1,0}, translate(10,20) gives {1,30} and then
        // scale(2) gives {2,30}, so a point at 100 lands within 230.
        return { scale * stepScale, scale * stepOffset + offset };
    }

    double of (double magnitude) const noexcept { return scale * magnitude + offset; }
};

bool withinReach (double value) noexcept
{
    // NaN and infinities fail, as does any magnitude above maxSkinReach.
    return std::isfinite (value) && std::abs (value) <= maxSkinReach;
}

/** Every number in the text, in order: path data, lists, lengths with units. */
juce::Array<double> numbersIn (const juce::String& text)
{
    juce::Array<double> numbers;
    const auto utf8 = text.toStdString();
    const char* p = utf8.c_str();

    while (*p != 0)
    {
        // A number starts at a digit, at a ".", or at a sign directly before either; a "-" before
        // a letter is passed over.
        const auto startsNumber = juce::CharacterFunctions::isDigit (*p) || *p == '.'
                                  || ((*p == '-' || *p == '+') && (juce::CharacterFunctions::isDigit (p[1]) || p[1] == '.'));
        if (! startsNumber)
        {
            ++p;
            continue;
        }

        char* end = nullptr;
        // strtod reads the longest number from here, so "10-5.5" gives 10 and then -5.5, and "3e2"
        // gives 300; a value too large for a double becomes infinity.
        const auto value = std::strtod (p, &end);

        // Nothing converted, as with a lone ".", so step one character to keep the scan moving.
        if (end == p)
        {
            ++p;
            continue;
        }

        numbers.add (value);
        p = end;
    }

    return numbers;
}

double largestMagnitude (const juce::Array<double>& numbers)
{
    double largest = 0.0;

    for (auto n : numbers)
        largest = std::isfinite (n) ? juce::jmax (largest, std::abs (n)) : HUGE_VAL;

    return largest;
}

/** The value of one property inside a style attribute ("a:1;b:2"). */
juce::String styleValue (const juce::String& style, const juce::String& key)
{
    // Keys are compared trimmed and case-insensitively, and the first match wins; its value comes
    // back untrimmed, which numbersIn ignores.
    for (const auto& item : juce::StringArray::fromTokens (style, ";", ""))
        if (item.upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase (key))
            return item.fromFirstOccurrenceOf (":", false, false);

    return {};
}

/** The largest number the element's own geometry uses. */
double ownGeometry (const juce::XmlElement& element)
{
    // transform and viewBox are left out here because reachInside accounts for them.
    static const char* const attributes[] { "x", "y", "width", "height", "cx", "cy", "r", "rx", "ry",
                                            "x1", "y1", "x2", "y2", "d", "points", "dx", "dy",
                                            "stroke-width", "font-size" };
    double largest = 0.0;

    for (const auto* name : attributes)
        if (element.hasAttribute (name))
            largest = juce::jmax (largest, largestMagnitude (numbersIn (element.getStringAttribute (name))));

    const auto style = element.getStringAttribute ("style");

    for (const auto* key : { "stroke-width", "font-size" })
        largest = juce::jmax (largest, largestMagnitude (numbersIn (styleValue (style, key))));

    return largest;
}

/** One transform function's scale and offset bounds. */
Reach transformStep (const juce::String& function, const juce::Array<double>& args)
{
    // A missing argument counts as 0, and every argument counts by its magnitude.
    const auto arg = [&args] (int i) { return i < args.size() ? std::abs (args[i]) : 0.0; };

    if (function == "translate")
        return { 1.0, arg (0) + arg (1) };
    if (function == "scale")
        return { juce::jmax (arg (0), args.size() > 1 ? arg (1) : arg (0)), 0.0 };
    // For rotate(a, cx, cy), a scale of 2 bounds any angle, and the centre can move a point by at
    // most 2·(|cx|+|cy|).
    if (function == "rotate")
        return { 2.0, 2.0 * (arg (1) + arg (2)) };
    // A skew adds |tan a| times the other coordinate; near 90° this grows so large that the
    // element fails the reach test.
    if (function == "skewX" || function == "skewY")
        return { 1.0 + std::abs (std::tan (juce::degreesToRadians (args.isEmpty() ? 0.0 : args[0]))), 0.0 };
    // For matrix(a,b,c,d,e,f), the linear part stretches by at most |a|+|b|+|c|+|d|, and the
    // translation adds |e|+|f|.
    if (function == "matrix")
        return { arg (0) + arg (1) + arg (2) + arg (3), arg (4) + arg (5) };

    // An unknown function name acts as the identity.
    return {};
}

/** The reach inside an element, given the reach around it: its transform functions, applied
    outermost first, and a view box's scaling. */
Reach reachInside (const juce::XmlElement& element, Reach reach)
{
    const auto transform = element.getStringAttribute ("transform");

    // Functions are read left to right, which is outermost first in SVG; a comma between them is
    // trimmed off the name, and a "(" with no ")" after it ends the scan.
    for (int start = 0;;)
    {
        const auto open = transform.indexOfChar (start, '(');
        const auto close = transform.indexOfChar (open + 1, ')');

        if (open < 0 || close < 0)
            break;

        const auto function = transform.substring (start, open).trim().trimCharactersAtStart (",").trim();
        const auto step = transformStep (function, numbersIn (transform.substring (open + 1, close)));
        reach = reach.then (step.scale, step.offset);
        start = close + 1;
    }

    if (element.hasTagNameIgnoringNamespace ("svg") && element.hasAttribute ("viewBox"))
    {
        const auto box = numbersIn (element.getStringAttribute ("viewBox"));
        // With width 200 and viewBox "0 0 50 100" the scale is 200/50 = 4 with no offset; a zero
        // side makes the scale infinite, which the finiteness test in dropChildrenOutOfReach
        // rejects.
        const auto size = juce::jmax (largestMagnitude (numbersIn (element.getStringAttribute ("width"))),
                                      largestMagnitude (numbersIn (element.getStringAttribute ("height"))), 1.0);
        const auto smallestSide = box.size() >= 4 ? juce::jmin (std::abs (box[2]), std::abs (box[3])) : 1.0;
        const auto scale = size / smallestSide;
        reach = reach.then (scale, box.size() >= 2 ? scale * (std::abs (box[0]) + std::abs (box[1])) : 0.0);
    }

    return reach;
}

/** The largest own geometry of every element that stays: what a "use" may draw. */
double largestKeptGeometry (const juce::XmlElement& element)
{
    double largest = 0.0;

    for (auto* child : element.getChildIterator())
    {
        const auto own = ownGeometry (*child);

        // A subtree whose element has out-of-reach own geometry is skipped, since it will be
        // removed; transforms play no part in this bound.
        if (withinReach (own))
            largest = juce::jmax (largest, own, largestKeptGeometry (*child));
    }

    return largest;
}

void dropChildrenOutOfReach (juce::XmlElement& element, Reach reach, double useReach)
{
    for (auto* child = element.getFirstChildElement(); child != nullptr;)
    {
        // next is taken before the child may be deleted, because removeChildElement with true
        // frees it.
        auto* next = child->getNextElement();
        const auto inside = reachInside (*child, reach);
        auto own = ownGeometry (*child);

        if (child->hasTagNameIgnoringNamespace ("use"))
            own += useReach;

        // A child stays only if its own numbers, those numbers carried through its reach, and its
        // reach's scale are all within range; otherwise it goes with every descendant.
        if (withinReach (own) && withinReach (inside.of (own)) && std::isfinite (inside.scale))
            dropChildrenOutOfReach (*child, inside, useReach);
        else
            element.removeChildElement (child, true);

        child = next;
    }
}

} // namespace

void dropOutOfReachGeometry (juce::XmlElement& root)
{
    // The root itself is never removed; its own transform and viewBox set the starting reach from
    // the identity.
    dropChildrenOutOfReach (root, reachInside (root, {}), largestKeptGeometry (root));
}

} // namespace zan
