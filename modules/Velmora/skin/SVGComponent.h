#pragma once

#include "Velmora/skin/SkinIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace zan
{

class ListenerComponent;

/** A component built from one element of a skin: its background drawing and its widgets, found
    by name. The root of a skin is an SVGEditor; a nested SVGComponent is a layer.

    Parsing takes every widget element out of the drawing and builds it through the widget
    factories; what is left becomes the background. Widgets keep document coordinates: their
    bounds are their drawings' bounds, and scaling is a transform set by the root.

    Message thread only. */
class SVGComponent : public juce::Component
{
public:
    /** listener receives the callbacks of this component's widgets; may be null, not owned. */
    SVGComponent (juce::AudioProcessor& processor, const juce::String& name, ListenerComponent* listener);

    /** Deletes the widgets from the last to the first, then the background. */
    ~SVGComponent() override;

    /** Builds widgets and background from root, whose widget elements it removes. svgTemplate
        is the document's template and must outlive the parse; null builds no widget. [message] */
    void parse (juce::XmlElement& root, const juce::XmlElement* svgTemplate);

    /** The first widget, in creation order, of type T named name (case-sensitive); null when
        there is none. Layers are not looked into. [message] */
    template <class T>
    T* findWidget (const juce::String& name) const
    {
        for (const auto& widget : widgets)
            if (auto* found = dynamic_cast<T*> (widget.get()); found != nullptr && widget->getName() == name)
                return found;

        return nullptr;
    }

    /** A drawable of element on a copy of the template, in document coordinates; null (after a
        logger line naming widgetName) when its drawing is empty, not finite or beyond
        ±100000 units, and null when no template is set. element is not changed. [message] */
    std::unique_ptr<juce::DrawableComposite> createDrawable (const juce::XmlElement& element, const juce::String& widgetName) const;

    bool hasTemplate() const noexcept { return svgTemplate != nullptr; }
    const juce::XmlElement* getTemplate() const noexcept { return svgTemplate; }
    juce::AudioProcessor& getProcessor() const noexcept { return processor; }
    ListenerComponent* getListener() const noexcept { return listener; }
    juce::DrawableComposite* getBackground() const noexcept { return background.get(); }

    /** Every widget in creation order; an entry is null where a factory made nothing. */
    const std::vector<std::unique_ptr<juce::Component>>& getWidgets() const noexcept { return widgets; }

    /** Forwards a click on the bare drawing to the listener. [message] */
    void mouseDown (const juce::MouseEvent& event) override;

protected:
    /** Drops the template pointer here and in every nested layer: the template is about to be
        deleted. [message] */
    void forgetTemplate() noexcept;

private:
    void parseChildren (juce::XmlElement& element);
    void buildWidget (juce::XmlElement& element, const WidgetId& id, const juce::String& decodedId);
    void setBackground (std::unique_ptr<juce::DrawableComposite> drawable);
    void registerListener (juce::Component& widget);

    juce::AudioProcessor& processor;
    ListenerComponent* listener;
    std::unique_ptr<juce::DrawableComposite> background;
    std::vector<std::unique_ptr<juce::Component>> widgets;
    const juce::XmlElement* svgTemplate = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SVGComponent)
};

} // namespace zan
