// The name the editor shows as the next file: the one the next save really gets, after each
// save, after a change of the take length and after a change of the naming.

#include "TakeRig.h"

#include <TestSupport.h>

#include <gtest/gtest.h>

using namespace tessaroon::test;

namespace tessaroon
{

namespace
{
    using P = MyPluginProcessor;

    /** Sets a parameter as the editor does, so that the engine reacts to it. */
    void setFromEditor (P& processor, int index, const juce::var& value)
    {
        processor.getParam (index)->setValueFromVar (value, nullptr, false, PluginParameters::ChangeSource::userInterface);
    }

    juce::String shownName (const TakeRig& rig)
    {
        return rig.processor.getPendingOutputFile().getFileName();
    }

    /** The names in the output folder that were not there before. */
    juce::StringArray newNames (const TakeRig& rig, const juce::StringArray& before)
    {
        juce::StringArray added;

        for (const auto& name : rig.savedNames())
            if (! before.contains (name))
                added.add (name);

        return added;
    }
}

TEST (NextOutputName, everyTakeSavedAtItsEndGetsTheNameShownBeforeIt)
{
    TakeRig rig;
    setFromEditor (rig.processor, P::autoSaveOnEndIndex, true);
    ASSERT_TRUE (rig.waitForJobs());
    EXPECT_EQ (shownName (rig), "loop000(1)-120.wav") << "takes are numbered from 000";

    rig.play();
    ASSERT_TRUE (rig.runToBoundary (1));

    for (int take = 1; take <= 3; ++take)
    {
        SCOPED_TRACE (take);
        const auto before = rig.savedNames();
        const auto announced = shownName (rig);

        ASSERT_TRUE (rig.runToBoundary (take + 1));
        ASSERT_TRUE (rig.waitForJobs());

        EXPECT_EQ (newNames (rig, before), juce::StringArray (announced));
        EXPECT_EQ (shownName (rig), "loop00" + juce::String (take) + "(1)-120.wav") << "the one after it";
        EXPECT_FALSE (rig.processor.getPendingOutputFile().exists());
    }
}

TEST (NextOutputName, aNewTakeLengthIsShownFromTheBoundaryWhereTheTakeGetsIt)
{
    // Saving every take, and saving only by the Save button: the bar count follows the take.
    for (const bool saveEveryTake : { true, false })
    {
        SCOPED_TRACE (saveEveryTake ? "every take saved" : "saved by the button");
        TakeRig rig;
        setFromEditor (rig.processor, P::autoSaveOnEndIndex, saveEveryTake);
        rig.play();
        ASSERT_TRUE (rig.runToBoundary (1));

        setFromEditor (rig.processor, P::recBarsIndex, 3);
        ASSERT_TRUE (rig.waitForJobs());
        const juce::String first = saveEveryTake ? "loop000" : "loop";
        EXPECT_EQ (shownName (rig), first + "(1)-120.wav") << "the running take keeps its one bar";

        ASSERT_TRUE (rig.runToBoundary (2));
        ASSERT_TRUE (rig.waitForJobs());
        EXPECT_EQ (shownName (rig), first + "(3)-120.wav");

        // Stopped, the length changes at once.
        rig.stopHost();
        setFromEditor (rig.processor, P::recBarsIndex, 2);
        ASSERT_TRUE (rig.waitForJobs());
        EXPECT_EQ (shownName (rig), first + "(2)-120.wav");
    }
}

TEST (NextOutputName, theSaveButtonsFileIsTheOneShown)
{
    TakeRig rig;
    rig.play();
    ASSERT_TRUE (rig.runToBoundary (2));
    rig.stopHost();
    ASSERT_TRUE (rig.waitForJobs());

    for (const juce::String expected : { "loop(1)-120.wav", "loop002(1)-120.wav" })
    {
        const auto before = rig.savedNames();
        EXPECT_EQ (shownName (rig), expected);

        setFromEditor (rig.processor, P::rec1SaveIndex, true);
        ASSERT_TRUE (rig.waitForJobs());

        EXPECT_EQ (newNames (rig, before), juce::StringArray (expected));
        EXPECT_NE (shownName (rig), expected) << "moved on to a free name";
    }
}

TEST (NextOutputName, aChangedNamingIsShownAtOnce)
{
    struct Case
    {
        const char* description;
        int index;
        juce::var value;
        const char* shown;
    };

    const Case cases[] {
        { "bars off", P::addBarsIndex, false, "loop000-120.wav" },
        { "tempo off", P::bpmSuffixOnIndex, false, "loop000(1).wav" },
        { "file name", P::fileNameIndex, "riff", "riff000(1)-120.wav" },
        { "tag", P::contentIndex, "bass", "bass-loop000(1)-120.wav" },
        { "overwrite", P::overwriteIndex, true, "loop(1)-120.wav" },
        { "saving every take off", P::autoSaveOnEndIndex, false, "loop(1)-120.wav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        TakeRig rig;
        setFromEditor (rig.processor, P::autoSaveOnEndIndex, true);
        ASSERT_TRUE (rig.waitForJobs());
        ASSERT_EQ (shownName (rig), "loop000(1)-120.wav");

        setFromEditor (rig.processor, c.index, c.value);
        ASSERT_TRUE (rig.waitForJobs());
        EXPECT_EQ (shownName (rig), c.shown);
    }
}

TEST (NextOutputName, switchesFlippedWhileTheTakeLaneNamesEndOnTheNameOfTheLastOnes)
{
    // The editor flips the switches that the name follows while the take lane is still working
    // out the names of the flips before: each name comes from what a switch was set to, never
    // from the parameter's variable while the editor writes it.
    TakeRig rig;

    // Fewer requests than the mailbox holds, however far behind its courier is; spread out, so
    // that the lane works while the editor writes.
    for (int flip = 0; flip < 80; ++flip)
    {
        for (const int index : { P::autoSaveOnEndIndex, P::addBarsIndex, P::overwriteIndex })
            setFromEditor (rig.processor, index, flip % 2 == 0);

        juce::Thread::sleep (1);
    }

    ASSERT_TRUE (rig.waitForJobs());
    ASSERT_EQ (rig.processor.mailbox.getOverruns(), 0);
    EXPECT_EQ (shownName (rig), "loop-120.wav") << "the last flip turned them all off";
}

} // namespace tessaroon
