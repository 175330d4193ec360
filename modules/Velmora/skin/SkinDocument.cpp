/*
 * Vets and reads untrusted skin text. parseSkinText first scans the raw text for nesting depth
 * without recursion and refuses entity declarations. Only then does it hand the text to JUCE's XML
 * parser and require an "svg" root. It then cuts "use" chains and unclips clip-path contents with
 * cutReferenceLoops. Finally it removes elements whose coordinates would reach too far.
 * parseSkinFile adds a UTF-8 check, and makeSkinTemplate strips the direct groups to give the base
 * every widget drawable is built on.
 */
#include "Velmora/skin/SkinDocument.h"

#include "CheckedXml.h"
#include "Velmora/skin/SkinExtents.h"

#include <algorithm>
#include <cstring>

namespace zan
{

namespace
{

void logSkinProblem (const juce::String& text)
{
    juce::Logger::writeToLog ("Skin: " + text);
}

/** Moves p past the first occurrence of terminator; to the end when there is none. */
juce::CharPointer_UTF8 skipPast (juce::CharPointer_UTF8 p, const char* terminator)
{
    const auto found = p.indexOf (juce::CharPointer_UTF8 (terminator));

    if (found < 0)
        return p.findTerminatingNull();

    // Example: for "<!-- a -->x", the terminator is found at 7, so p moves 10 characters to "x".
    return p + (found + static_cast<int> (std::strlen (terminator)));
}

/** Moves p past the ">" that closes the markup starting at p, stepping over quoted text and, in
    a document type declaration, over its bracketed internal subset. */
juce::CharPointer_UTF8 skipMarkup (juce::CharPointer_UTF8 p)
{
    juce::juce_wchar quote = 0;
    int brackets = 0;

    for (; ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        // Inside quotes only the matching quote ends the quoting, so a ">" or "[" in an attribute
        // value is ignored.
        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[')
            ++brackets;
        else if (c == ']')
            --brackets;
        else if (c == '>' && brackets <= 0)
            return p + 1;
    }

    return p;
}

bool startsWith (juce::CharPointer_UTF8 p, const char* text)
{
    return p.compareUpTo (juce::CharPointer_UTF8 (text), static_cast<int> (std::strlen (text))) == 0;
}

} // namespace

bool isNestedDeeperThan (const juce::String& text, int maxDepth)
{
    int depth = 0;
    auto p = text.getCharPointer();

    while (! p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        // Comments, CDATA and processing instructions may contain "<" and ">" freely, so they are
        // skipped by their own terminators.
        if (startsWith (p, "<!--"))
            p = skipPast (p, "-->");
        else if (startsWith (p, "<![CDATA["))
            p = skipPast (p, "]]>");
        else if (startsWith (p, "<?"))
            p = skipPast (p, "?>");
        else if (startsWith (p, "</"))
        {
            // A closing tag lowers the depth; only opening tags are compared against maxDepth.
            --depth;
            p = skipMarkup (p);
        }
        else if (startsWith (p, "<!"))
            p = skipMarkup (p);
        else
        {
            const auto tagStart = p;
            p = skipMarkup (p);

            // An empty-element tag ("<rect/>") opens nothing that stays open.
            if ((p - 2) == tagStart || *(p - 2) != '/' || *(p - 1) != '>')
                if (++depth > maxDepth)
                    return true;
        }
    }

    return false;
}

std::unique_ptr<juce::XmlElement> parseSkinText (const juce::String& text)
{
    if (isNestedDeeperThan (text, maxSkinDepth))
    {
        logSkinProblem ("nested deeper than " + juce::String (maxSkinDepth) + " elements");
        return nullptr;
    }

    // Checked on the raw text ignoring case, so any entity declaration is refused before
    // XmlDocument sees it.
    if (text.containsIgnoreCase ("<!ENTITY"))
    {
        logSkinProblem ("not well-formed XML: entity declarations are not accepted");
        return nullptr;
    }

    juce::XmlDocument document (text);
    auto root = document.getDocumentElement();

    if (root == nullptr)
    {
        const auto error = document.getLastParseError();
        logSkinProblem ("not well-formed XML: " + (error.isEmpty() ? juce::String ("no root element") : error));
        return nullptr;
    }

    if (! root->hasTagName ("svg"))
    {
        logSkinProblem ("the root element is not svg");
        return nullptr;
    }

    // Both cleanups mutate the tree in place before any drawable is made from it.
    cutReferenceLoops (*root);
    dropOutOfReachElements (*root);
    return root;
}

std::unique_ptr<juce::XmlElement> parseSkinFile (const juce::File& file)
{
    juce::MemoryBlock bytes;

    // A missing or unreadable file returns null without logging.
    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
        return nullptr;

    // Validated before conversion, so invalid bytes are refused with a message instead of reaching
    // String::fromUTF8.
    if (! PluginParameters::CheckedXml::isValidUtf8 (bytes.getData(), bytes.getSize()))
    {
        logSkinProblem ("not well-formed XML: the text is not valid UTF-8");
        return nullptr;
    }

    return parseSkinText (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), static_cast<int> (bytes.getSize())));
}

std::unique_ptr<juce::XmlElement> makeSkinTemplate (const juce::XmlElement& root)
{
    auto copy = std::make_unique<juce::XmlElement> (root);

    for (auto* child = copy->getFirstChildElement(); child != nullptr;)
    {
        // Fetched first because removeChildElement with true deletes child; every other kind of
        // direct child, such as "defs" or "style", is kept.
        auto* next = child->getNextElement();

        if (child->hasTagName ("g"))
            copy->removeChildElement (child, true);

        child = next;
    }

    return copy;
}

namespace
{

/** The element JUCE's drawing code links to: the first in document order with that id that is
    not a "defs". Iterative, so a deep document costs no stack. */
const juce::XmlElement* findLinkTarget (const juce::XmlElement& root, const juce::String& id)
{
    juce::Array<const juce::XmlElement*> pending;

    for (auto* child = root.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        pending.add (child);

    // Reversed so the first child sits at the end, which is popped first, keeping document order.
    std::reverse (pending.begin(), pending.end());

    while (! pending.isEmpty())
    {
        const auto* element = pending.removeAndReturn (pending.size() - 1);

        if (element->compareAttribute ("id", id) && ! element->hasTagName ("defs"))
            return element;

        const auto insertAt = pending.size();

        // Each child is inserted at the same index, so they stack in reverse: for children a, b, c
        // the tail becomes c, b, a and a is visited next, giving pre-order.
        for (auto* child = element->getFirstChildElement(); child != nullptr; child = child->getNextElement())
            pending.insert (insertAt, child);
    }

    return nullptr;
}

/** Collects every "use", and marks everything inside a "clipPath" as unclipped (an attribute
    wins over style text and classes). Recursion is bounded by the checked nesting depth. */
void collectUsesAndUnclip (juce::XmlElement& element, juce::Array<juce::XmlElement*>& uses, bool insideClipPath)
{
    for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (child->hasTagNameIgnoringNamespace ("use"))
            uses.add (child);

        // The clipPath element itself is marked only when it lies inside another clipPath; its
        // descendants always are.
        if (insideClipPath)
            child->setAttribute ("clip-path", "none");

        collectUsesAndUnclip (*child, uses, insideClipPath || child->hasTagNameIgnoringNamespace ("clipPath"));
    }
}

} // namespace

void cutReferenceLoops (juce::XmlElement& root)
{
    juce::Array<juce::XmlElement*> uses;
    collectUsesAndUnclip (root, uses, false);

    for (auto* use : uses)
    {
        // Only the "xlink:href" attribute is examined, and only links of the form "#id".
        const auto link = use->getStringAttribute ("xlink:href");

        if (! link.startsWithChar ('#'))
            continue;

        // A link to a non-"use" target, or to no target at all, is kept.
        if (const auto* target = findLinkTarget (root, link.substring (1)); target != nullptr && target->hasTagNameIgnoringNamespace ("use"))
            use->removeAttribute ("xlink:href");
    }
}

} // namespace zan
