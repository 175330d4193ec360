// Destroying a processor deletes every MIDI binding exactly once, wherever it was held
// (the sanitizer build turns a double deletion into a failure).

#include "FixtureProcessor.h"

using namespace PluginParameters;
using namespace tessaroon::test;

TEST (Teardown, everyBindingIsDeletedExactlyOnce)
{
    std::vector<std::weak_ptr<Param>> bound;

    {
        FixtureProcessor p;
        auto bind = [&] (ParamGroup& group, int index, int number)
        {
            auto param = group.getParam (index);
            bound.push_back (param);
            group.addMidiControl (new MidiControl (param, false, true, false, false, number, 0));
        };

        bind (p, FixtureProcessor::recBarsIndex, 1);                     // the root's own
        bind (p.click, ClickGroup::muteIndex, 2);                        // a member group's
        bind (p, FixtureProcessor::autoSaveIndex, 3);
        auto* removed = p.midiControls.getLast();
        p.removeMidiControl (removed);                                   // waiting in the deletion queue
        p.removeMidiControl (removed);                                   // removing twice queues once

        p.learningMidiControl = new MidiControl (p.getParam (FixtureProcessor::recBarsIndex));

        juce::XmlElement staged ("Tessaroon");
        auto* e = staged.createNewChildElement ("MidiControls")->createNewChildElement ("recBars");
        e->setAttribute ("number", 9);
        p.loadFromXml (&staged, false, XmlMode::state);                  // staged, never committed

        EXPECT_EQ (p.midiControlsToDelete.size(), 1u);
    }

    for (const auto& weak : bound)
        EXPECT_TRUE (weak.expired()) << "no binding outlived the processor";
}

TEST (Teardown, bindingsOfArraysOwnedByTheRootAreReleased)
{
    static int values[4] {};
    std::weak_ptr<Param> boundEntry;

    {
        ParamArray* array = nullptr;
        LambdaProcessor p ([&] (LambdaProcessor& g)
        {
            array = g.addIntParamArray (0, "pattern", true, SaveType::all, values, nullptr, 4, 0, 9, false);
        });

        auto entry = array->getParam (2);
        boundEntry = entry;
        array->addMidiControl (new MidiControl (entry, 0, 1, false, false, 20, 3));
        EXPECT_EQ (p.midiLookup[1][3][20].size(), 1u);
    }

    EXPECT_TRUE (boundEntry.expired());
}
