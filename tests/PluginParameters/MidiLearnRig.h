#pragma once

#include "DialogTestSupport.h"
#include "FixtureProcessor.h"

#include <MidiControlComponent.h>

namespace tessaroon::test
{

/** The fixture processor with a dialog and a MIDI-learn panel, as the real processor owns them. */
struct MidiLearnRig
{
    MidiLearnRig();

    /** Fills click's part as the view's owner does: param of group, the dialog and the panel. */
    void bind (PluginParameters::MidiLearnClick& click, const std::shared_ptr<PluginParameters::Param>& param,
               PluginParameters::ParamGroup& group);

    /** Adds a binding to the group that owns param; returns it. */
    PluginParameters::MidiControl& addBinding (PluginParameters::ParamGroup& owner, int paramIndex, bool isNote,
                                               int number, int channel, bool toggle = false);

    /** Runs the MIDI-learn processing of one block with these messages; returns what passes on. */
    std::vector<juce::MidiMessage> block (std::initializer_list<juce::MidiMessage> messages);

    /** The texts the panel shows: the note button's, the number's, the channel's. */
    std::vector<juce::String> panelTexts() const;

    FixtureProcessor processor;
    PluginParameters::DialogComponent dialog;
    PluginParameters::MidiControlComponent panel;
    juce::LookAndFeel_V4 menuLook;
};

/** The items of a menu as (id, text), in order. */
std::vector<std::pair<int, juce::String>> itemsOf (const juce::PopupMenu& menu);

} // namespace tessaroon::test
