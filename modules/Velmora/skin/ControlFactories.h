#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zan
{

class ListenerComponent;
class SVGButton;
class SVGComponent;

/** The skin factories of the controls: buttons and toggles, sliders and dials, combo boxes.
    Each builds its widget from its skin element, taking the sub-parts it names out of the
    element; what is left becomes the widget's background where it has one. [message] */

/** "button": a child whose raw id starts with "on" (case-sensitive) is the down look; "off",
    "over" and "disabled" (any case) the normal, over and disabled looks; without an "off"
    child the whole element is the normal look. */
std::unique_ptr<juce::Component> createButton (SVGComponent& owner, juce::XmlElement& element,
                                               const juce::String& name, const juce::String& decodedId);

/** "toggle": a button whose clicks toggle it, drawn from "on" and "off" groups (each holding
    its looks "on" (down), "over", "off" (normal) and "disabled", or being the normal look
    itself) and loose "over" and "disabled" children. */
std::unique_ptr<juce::Component> createToggle (SVGComponent& owner, juce::XmlElement& element,
                                               const juce::String& name, const juce::String& decodedId);

/** "slider" and "dial": the parts "label", "up", "down", "thumb", "fill" and "track". */
std::unique_ptr<juce::Component> createSlider (SVGComponent& owner, juce::XmlElement& element,
                                               const juce::String& name, const juce::String& decodedId);
std::unique_ptr<juce::Component> createDial (SVGComponent& owner, juce::XmlElement& element,
                                             const juce::String& name, const juce::String& decodedId);

/** "combobox": the "folded" button and the "open" drawing's "top", "center", "bottom" and
    "list-item" toggle. */
std::unique_ptr<juce::Component> createComboBox (SVGComponent& owner, juce::XmlElement& element,
                                                 const juce::String& name, const juce::String& decodedId);

/** Registers the skin's listener with a button, slider or combo box; other widgets are left alone. */
void attachButton (juce::Component& widget, ListenerComponent& listener);
void attachSlider (juce::Component& widget, ListenerComponent& listener);
void attachComboBox (juce::Component& widget, ListenerComponent& listener);

} // namespace zan
