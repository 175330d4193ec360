#pragma once

#include "TypeParam.h"

#include <atomic>

namespace PluginParameters
{

class SwitchBacks;

/**
    A momentary trigger. A trigger (setValueFromVar: a click in the user interface, or a MIDI
    binding on the audio thread) sets it true through the change path and marks it to fall back
    150 ms later; the fall-back itself runs on the message thread (the owning processor's
    SwitchBacks), telling the host without calling the group or marking the UI. A switch set true
    by the host stays true until the host sets it false.
    It owns its value and is never written to or read from XML.

    A trigger on the audio thread starts no timer, takes no lock and allocates nothing of its own:
    the SwitchBacks keep their timer running while a MIDI binding may trigger a switch.
*/
class SwitchParam : public TypeParam<bool>
{
public:
    /** How long a trigger keeps the switch true. */
    static constexpr juce::uint32 switchBackMs = 150;

    /** The switch's fall-back: the variable that returns to false, and when. */
    class SwitchBackToFalse
    {
    public:
        SwitchBackToFalse (SwitchParam* owner, bool* variable) : param (owner), target (variable) {}

        /** The fall-back is due at dueMs, a juce::Time::getMillisecondCounter() value; replaces
            one that was due. Tells the SwitchBacks that watch the switch. [any, real-time safe on
            the audio thread, where only a MIDI binding triggers] */
        void arm (juce::uint32 dueMs);
        /** The SwitchBacks told of each trigger, or none. [message] */
        void setOwner (SwitchBacks* newOwner) noexcept { owner.store (newOwner); }
        /** No fall-back is due. [any, real-time safe] */
        void disarm() noexcept { due.store (0); }
        /** Whether a fall-back is due at some time. [any] */
        bool isArmed() const noexcept { return due.load() != 0; }
        /** Sets the variable to false and tells the host, when the fall-back is due at nowMs and
            no trigger moved it meanwhile; true when it fell back. [message] */
        bool fallBackIfDue (juce::uint32 nowMs);

        SwitchParam* const param;
        bool* const target;

    private:
        /** When the fall-back is due; 0 while none is. Written by triggers (any thread) and by the
            fall-back (message thread), read by the fall-back. */
        std::atomic<juce::uint32> due { 0 };
        std::atomic<SwitchBacks*> owner { nullptr };
    };

    SwitchParam (const juce::String& paramName, bool isAutomatable);

    float getNormalisedValue() override;
    double getMin() const override { return 0.0; }
    double getMax() const override { return 1.0; }
    /** Stores x > 0.5: a rise reports a change; a fall marks the UI and reports none. */
    bool setNormalisedValue (float x) override;
    void loadFromXml (juce::XmlElement*, int) override { loadPending = false; }
    void saveToXml (juce::XmlElement*, int) override {}
    juce::var getValueAsVar() override;
    /** Triggers the switch, whatever v holds, and marks its fall-back. [message, audio (MIDI)] */
    void setValueFromVar (const juce::var& v, juce::UndoManager* undoManager, bool joinTransaction, int source) override;

    bool switchState = false;
    SwitchBackToFalse switchBack { this, &switchState };

protected:
    bool fromXmlText (const juce::String&) const override { return false; }
    juce::String toXmlText (const bool&) const override { return {}; }
    float bringStagedIntoRange (bool&) override { return 0.0f; }
};

} // namespace PluginParameters
