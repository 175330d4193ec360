#pragma once

#include "Velmora/widgets/ListenerComponent.h"
#include "Velmora/skin/SVGComponent.h"

namespace zan
{

/** The root of a skin: loads the skin document, owns every widget through its SVGComponent part,
    receives every widget's callbacks as the skin's ListenerComponent, and scales the skin to its
    own size. Abstract: a derived editor implements the callbacks.

    It is a plain component holding the processor (an AudioProcessorEditor insists that its
    transform is the host's scale, which scaling a layer would break).

    Message thread only. */
class SVGEditor : public SVGComponent,
                  public ListenerComponent
{
public:
    /** An empty root named "Root" on processor, listening to its own widgets. */
    explicit SVGEditor (juce::AudioProcessor& processor);

    /** Deletes the template first, then (as every SVGComponent) the widgets and the background. */
    ~SVGEditor() override;

    /** Builds the tree from svgText; an empty text reads the file named after the processor with
        ".svg" beside the program (for a plug-in, beside its shared object). A skin that cannot
        be used builds nothing (one logger line says why). A second call replaces the template and
        the background and appends the new widgets after the old ones. [message] */
    void loadSVG (const juce::String& svgText);

    /** Scales background and widgets (layers included) by this size over the background's
        drawing, independently in x and y, then lets each widget lay itself out. Does nothing
        without a background, for a size or drawing that is empty or not finite. [message] */
    void resized() override;

    using SVGComponent::mouseDown;

private:
    std::unique_ptr<juce::XmlElement> ownedTemplate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SVGEditor)
};

} // namespace zan
