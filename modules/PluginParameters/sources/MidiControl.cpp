/*
 * A MIDI binding ties one parameter to a note or a controller on a channel. It learns that address
 * from a message, turns incoming messages into setValueFromVar calls from the user-interface
 * source, and saves itself as an element named by the parameter id. A group's binding list changes
 * in two steps: a state load stages new bindings in midiControlsToAdd and marks every current one
 * in midiControlsToRemove, and commitMidiControlChanges then removes before it adds. Removed or
 * released bindings go to the processor's deletion queue when there is a processor, and are
 * deleted directly otherwise.
 */
#include "MidiControl.h"

#include "ParamArray.h"
#include "PluginProcessor.h"
#include "XmlNumbers.h"

namespace PluginParameters
{

namespace
{
    constexpr auto bindingsTag = "MidiControls";
}

MidiControl::MidiControl (std::shared_ptr<Param> boundParam, const juce::var& minimum, const juce::var& maximum,
                          bool note, bool isToggle, int controlNumber, int midiChannel)
    : param (std::move (boundParam)), minValue (minimum), maxValue (maximum), isNote (note), toggle (isToggle),
      number (static_cast<signed char> (controlNumber)), channel (static_cast<signed char> (midiChannel))
{
    // The check runs only in debug builds; the fields narrow number and channel to signed char,
    // which holds 0–127 and 0–16 exactly.
    jassert (isValidAddress (controlNumber, midiChannel));
}

MidiControl::MidiControl (const MidiControl& other)
    : param (other.param), minValue (other.minValue), maxValue (other.maxValue), isNote (other.isNote),
      toggle (other.toggle), number (other.number), channel (other.channel)
{
}

std::unique_ptr<juce::XmlElement> MidiControl::toXml() const
{
    auto element = std::make_unique<juce::XmlElement> (param->id);

    // The two flags are written only when they are set.
    if (isNote)
        element->setAttribute ("isNote", "1");

    if (toggle)
        element->setAttribute ("toggle", "1");

    element->setAttribute ("number", static_cast<int> (number));
    element->setAttribute ("channel", static_cast<int> (channel));
    element->setAttribute ("minValue", XmlNumbers::fromDouble (static_cast<double> (minValue)));
    element->setAttribute ("maxValue", XmlNumbers::fromDouble (static_cast<double> (maxValue)));
    return element;
}

void MidiControl::learnFromMessage (const juce::MidiMessage& message)
{
    // Note-off counts as well as note-on, so releasing a key also teaches the binding.
    const bool note = message.isNoteOnOrOff();

    if (! note && ! message.isController())
        return;

    isNote = note;
    number = static_cast<signed char> (note ? message.getNoteNumber() : message.getControllerNumber());
    // A note bound to anything other than a SwitchParam becomes a toggle, and a learned controller
    // is never a toggle.
    toggle = note && dynamic_cast<SwitchParam*> (param.get()) == nullptr;
    channel = static_cast<signed char> (message.getChannel());
    updated = true;
}

void MidiControl::apply (const juce::MidiMessage& message)
{
    const bool pressed = message.isNoteOn(); // velocity above 0
    const int controllerValue = message.isController() ? message.getControllerValue() : 0;
    // A rising edge is a move from below 64 to 64 or above. lastControllerValue is updated right
    // after, so each upward crossing fires once, and note messages leave it alone.
    const bool risingEdge = message.isController() && controllerValue >= 64 && lastControllerValue < 64;

    if (message.isController())
        lastControllerValue = controllerValue;

    juce::var v;

    // For a SwitchParam, v stays an empty var, and only a key press or an upward controller
    // crossing reaches the set.
    if (dynamic_cast<SwitchParam*> (param.get()) != nullptr)
    {
        if (! (pressed || risingEdge))
            return;
    }
    else if (! toggle)
    {
        // A controller value maps linearly to 0..1 without using minValue or maxValue, so 64 gives
        // about 0.504. A note gives maxValue on press and minValue otherwise.
        if (message.isController())
            v = controllerValue / 127.0;
        else
            v = pressed ? maxValue : minValue;
    }
    else
    {
        // A toggle flips only on a key press or on a controller value of exactly 127.
        if (! (pressed || (message.isController() && controllerValue == 127)))
            return;

        // Within 1e-6 of minValue the toggle goes to maxValue. Any other value, including one in
        // between, goes to minValue.
        const bool atMinimum = std::abs (static_cast<double> (param->getValueAsVar()) - static_cast<double> (minValue)) < 0.000001;
        v = atMinimum ? maxValue : minValue;
    }

    // The set has no undo manager and joins no transaction.
    param->setValueFromVar (v, nullptr, false, ChangeSource::userInterface);
    // changedForUi is set whether or not the set changed the value.
    param->changedForUi = true;
}

bool MidiControl::isValidAddress (int controlNumber, int midiChannel) noexcept
{
    // Both ranges include 0: number 0–127 and channel 0–16.
    return juce::isPositiveAndNotGreaterThan (controlNumber, 127) && juce::isPositiveAndNotGreaterThan (midiChannel, 16);
}

//==============================================================================
void ParamGroup::addMidiControl (MidiControl* control)
{
    // The binding joins the group's list first, then is registered with the processor if the group
    // has one.
    midiControls.add (control);

    if (processor != nullptr)
        processor->registerMidiControl (control);
}

void ParamGroup::removeMidiControl (MidiControl* control)
{
    // Only a binding that was really in the list is handed over, so nothing is deleted twice.
    if (midiControls.removeAllInstancesOf (control) == 0)
        return;

    // With a processor, the binding is queued for deletion rather than deleted here.
    if (processor != nullptr)
        processor->queueMidiControlsForDeletion ({ control });
    else
        delete control;
}

void ParamGroup::commitMidiControlChanges()
{
    for (auto* control : midiControlsToRemove)
        removeMidiControl (control);

    midiControlsToRemove.clear();

    if (midiControlsToAdd.isEmpty())
        return;

    const auto added = midiControlsToAdd;
    midiControlsToAdd.clear();

    for (auto* control : added)
        addMidiControl (control);
}

void ParamGroup::loadMidiControlsFromXml (juce::XmlElement* xml, int mode)
{
    // Only the state form carries bindings, so a preset load leaves the live and staged lists as
    // they are.
    if (mode != XmlMode::state)
        return;

    // A second load before the commit replaces what the first one staged.
    for (auto* staged : midiControlsToAdd)
        delete staged;

    midiControlsToAdd.clear();
    // Every current binding is scheduled for removal, so a committed load replaces the whole set.
    // A missing MidiControls element therefore empties it.
    midiControlsToRemove = midiControls;

    auto* bindings = xml != nullptr ? xml->getChildByName (bindingsTag) : nullptr;

    if (bindings == nullptr || params.isEmpty())
        return;

    for (auto* element : bindings->getChildIterator())
    {
        // A binding is matched to the first parameter whose id equals the element's tag name.
        const auto found = std::find_if (params.begin(), params.end(),
                                         [&] (const auto& p) { return element->hasTagName (p->id); });

        const int controlNumber = XmlNumbers::toInt32 (element->getStringAttribute ("number"));
        const int midiChannel = XmlNumbers::toInt32 (element->getStringAttribute ("channel"));

        // The state is outside input: a binding outside the lookup's range is dropped.
        if (found == params.end() || ! MidiControl::isValidAddress (controlNumber, midiChannel))
            continue;

        // A missing minValue or maxValue is read as "0" or "1".
        auto* control = new MidiControl (*found,
                                         XmlNumbers::toDouble (element->getStringAttribute ("minValue", "0")),
                                         XmlNumbers::toDouble (element->getStringAttribute ("maxValue", "1")),
                                         XmlNumbers::toBool (element->getStringAttribute ("isNote")),
                                         XmlNumbers::toBool (element->getStringAttribute ("toggle")),
                                         controlNumber, midiChannel);
        // Each staged binding is built with updated set, as learnFromMessage leaves it.
        control->updated = true;
        midiControlsToAdd.add (control);
    }
}

void ParamGroup::saveMidiControlsToXml (juce::XmlElement& element, int mode) const
{
    auto* bindings = element.createNewChildElement (bindingsTag);

    // In preset mode an empty MidiControls element is still added.
    if (mode == XmlMode::state)
        for (auto* control : midiControls)
            bindings->addChildElement (control->toXml().release());
}

void ParamGroup::saveMidiControlTreeToXml (juce::XmlElement& parent) const
{
    auto* element = parent.createNewChildElement (xmlName);

    if (! midiControls.isEmpty())
        saveMidiControlsToXml (*element, XmlMode::state);

    for (const auto* child : childGroups)
        child->saveMidiControlTreeToXml (*element);

    // A group with no bindings anywhere below it leaves no element, so the tree holds only
    // branches that carry bindings.
    if (element->getNumChildElements() == 0)
        parent.removeChildElement (element, true);
}

void ParamGroup::loadMidiControlTreeFromXml (juce::XmlElement* element)
{
    // Each group stages from its own element. A child whose element is missing gets null, which
    // stages removal of all its bindings.
    loadMidiControlsFromXml (element, XmlMode::state);

    for (auto* child : childGroups)
        child->loadMidiControlTreeFromXml (element != nullptr ? element->getChildByName (child->xmlName) : nullptr);

    // Each level commits its own group after its children have loaded and committed.
    commitMidiControlChanges();
}

void ParamGroup::releaseMidiControls()
{
    // The processor gets the whole list in one batch.
    if (processor != nullptr && ! midiControls.isEmpty())
        processor->queueMidiControlsForDeletion (midiControls);

    midiControls.clear();
    midiControlsToRemove.clear();

    // The owned arrays are released recursively, through a cast to ParamGroup.
    for (auto* array : ownedArrays)
        static_cast<ParamGroup*> (array)->releaseMidiControls();
}

} // namespace PluginParameters
