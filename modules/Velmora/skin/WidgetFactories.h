#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <span>

namespace zan
{

class ListenerComponent;
class Styled;
class SVGComponent;

/** One kind of widget a skin id may name, and how the parser builds it.

    To add a kind: write its factory beside the widget, add a row to the table in
    WidgetFactories.cpp, and add the widget's listener interface as a base of ListenerComponent. */
struct WidgetType
{
    /** The type text of widget ids, lower-case. */
    const char* type;

    /** Builds the widget from its skin element (whose sub-parts it may remove) under name;
        decodedId is the element's whole decoded id, for widgets that read style text from it.
        Returns null when it cannot build one. [message] */
    std::unique_ptr<juce::Component> (*create) (SVGComponent& owner, juce::XmlElement& element,
                                                const juce::String& name, const juce::String& decodedId);

    /** Registers listener with widget when widget is of this kind (a dynamic type test), or does
        what else the kind needs once its skin is built; null when nothing. [message] */
    void (*attach) (juce::Component& widget, ListenerComponent& listener);
};

/** Every kind, in the order the parser compares types. */
std::span<const WidgetType> widgetTypes();

/** The kind with this lower-case type text; null for any other text. */
const WidgetType* findWidgetType (const juce::String& type);

/** Applies style text from a skin id with notification; malformed text is logged
    ("Skin: malformed style for "<name>": <text>"). [message] */
void applySkinStyle (Styled& widget, const juce::String& name, const juce::String& styleText);

/** The "container" factory: an SVGContainer measuring its drawing, styled from its id. */
std::unique_ptr<juce::Component> createContainer (SVGComponent& owner, juce::XmlElement& element,
                                                  const juce::String& name, const juce::String& decodedId);

/** The "layer" factory: a nested SVGComponent parsed from the element's children on the template,
    reporting to the owner's listener; it sits at the document's origin so its drawing and widgets
    keep their document places. */
std::unique_ptr<juce::Component> createLayer (SVGComponent& owner, juce::XmlElement& element,
                                              const juce::String& name, const juce::String& decodedId);

} // namespace zan
