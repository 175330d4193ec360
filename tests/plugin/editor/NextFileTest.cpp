// "Next file" against the file each Save writes, in the editor on the test display with the Save
// buttons clicked through the window's peer: the name shown is the one the take being recorded
// gets when it is saved; the loop's Save and a finished take's Save name their own audio and say
// on the status line what they wrote, or that there was nothing to save.

#include "EditorRig.h"

#include <LoopFixtures.h>
#include <PeerEvents.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

#include <vector>

namespace tessaroon
{
namespace
{

using P = MyPluginProcessor;

constexpr double rate = 48000.0;
constexpr int blockSize = 480;
/** One bar of 4/4 at the host's 120 bpm. */
constexpr int bar = 96000;

/** What writes the file: a Save button, or the take cycle as a take ends or the transport stops. */
enum class Save
{
    loopButton,
    previousTakeButton,
    currentTakeButton, ///< pressed while the take records: the take cycle saves it as it ends
    takeEnd,
    stop
};

struct SaveCase
{
    const char* name;
    int takeBars;              ///< "Take length in bars"
    int loopBars;              ///< the loop loaded before, in bars (0: none)
    std::vector<int> switches; ///< the save toggles turned on
    Save save;
    const char* written;       ///< the file the save writes ("": none)
    bool writesNextFile;       ///< whether that is the name "Next file" showed before
    const char* status;        ///< how the status line then begins ("": it shows nothing)
};

void PrintTo (const SaveCase& c, std::ostream* os)
{
    *os << c.name;
}

/** The case's name as a test's or a file's name. */
std::string identifierOf (const SaveCase& c)
{
    return juce::String (c.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ")
        .replaceCharacter (' ', '_').toStdString();
}

const SaveCase saveCases[] {
    { "loop of 2 bars, takes of 4", 4, 2, {}, Save::loopButton, "loop(2)-120.wav", false, "Loop saved as " },
    { "loop and takes of 2 bars", 2, 2, {}, Save::loopButton, "loop(2)-120.wav", true, "Loop saved as " },
    { "loop, Save on stop on", 4, 2, { P::autoSaveOnStopIndex }, Save::loopButton, "loop(2)-120.wav", false, "Loop saved as " },
    { "loop, Save every take on", 1, 1, { P::autoSaveOnEndIndex }, Save::loopButton, "loop(1)-120.wav", false, "Loop saved as " },
    { "empty player", 4, 0, {}, Save::loopButton, "", false, "Nothing to save: the player is empty" },
    { "previous take of 1 bar", 1, 0, {}, Save::previousTakeButton, "loop(1)-120.wav", true, "Take saved as " },
    { "current take saved as it ends", 1, 0, {}, Save::currentTakeButton, "loop000(1)-120.wav", true, "Take saved as " },
    { "Save every take, at a take's end", 1, 0, { P::autoSaveOnEndIndex }, Save::takeEnd, "loop000(1)-120.wav", true, "" },
    { "Save on stop, at the stop", 1, 0, { P::autoSaveOnStopIndex }, Save::stop, "loop000(1)-120.wav", true, "" },
};

/** An editor in a window of its own on a processor at 48 kHz that follows a host at 120 bpm in 4/4. */
struct SaveRig : test::EditorRig
{
    SaveRig()
    {
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        editor->timerCallback();
    }

    juce::File outputFolder() const { return processor.latchedOutputFolder(); }

    /** Lets the engine finish what was asked of it, then ticks the editor. */
    void settle()
    {
        ASSERT_TRUE (test::drainJobs (processor));
        editor->timerCallback();
    }

    /** The name "Next file" shows. */
    juce::String nextFile() const { return view().getWidgets().outputFile->getText(); }

    void click (const juce::String& name)
    {
        auto* button = view().findButton (name);
        ASSERT_NE (button, nullptr) << name;
        ASSERT_TRUE (button->isShowing()) << name;
        test::PeerEvents::click (*button);
    }

    /** The files in the output folder, by name. */
    juce::StringArray outputFiles() const
    {
        juce::StringArray names;

        for (const auto& entry : juce::RangedDirectoryIterator (outputFolder(), false, "*.wav"))
            names.add (entry.getFile().getFileName());

        return names;
    }

    /** Runs the transport until `boundaries` take boundaries have passed. */
    void runUntilBoundary (int boundaries)
    {
        ASSERT_TRUE (driver.runUntil ([&] { return processor.takeCycle.getBoundaryCount() >= boundaries; }, 20 * bar));
    }

    test::BlockDriver driver { processor, rate, blockSize };
};

class NextFile : public ::testing::TestWithParam<SaveCase>
{
};

TEST_P (NextFile, namesTheTakeAndEverySaveSaysWhatItWrote)
{
    const auto& c = GetParam();
    SaveRig rig;
    auto& processor = rig.processor;

    if (c.loopBars > 0)
    {
        const auto loop = test::writeAudio (test::documents ("loops/riff.wav"), test::makeAudio (2, c.loopBars * bar, test::ramp), rate);
        test::loadInto (processor, loop, c.loopBars);
    }

    // Set after the loop, which a load gives the take length of while stopped.
    test::set (processor, P::recBarsIndex, c.takeBars);

    for (const int toggle : c.switches)
        test::set (processor, toggle, true);

    rig.settle();

    switch (c.save)
    {
        case Save::loopButton:
            break;

        case Save::previousTakeButton:
            rig.driver.head.play (0.0);
            rig.runUntilBoundary (2); // the first take has ended
            break;

        case Save::currentTakeButton:
            rig.driver.head.play (0.0);
            rig.runUntilBoundary (1);
            rig.click ("saveBuffer1");
            break;

        case Save::takeEnd:
        case Save::stop:
            rig.driver.head.play (0.0);
            rig.runUntilBoundary (1);
            break;
    }

    rig.settle();
    const auto shown = rig.nextFile();
    const auto before = rig.outputFiles();

    switch (c.save)
    {
        case Save::loopButton: rig.click ("playSave"); break;
        case Save::previousTakeButton: rig.click ("saveBuffer2"); break;
        case Save::currentTakeButton:
        case Save::takeEnd: rig.runUntilBoundary (2); break;
        case Save::stop:
            rig.driver.runBlock();
            rig.driver.head.stop();
            rig.driver.runBlock();
            break;
    }

    rig.settle();
    rig.render ("next-file-" + identifierOf (c));

    auto written = rig.outputFiles();

    for (const auto& old : before)
        written.removeString (old);
    EXPECT_EQ (written.joinIntoString (","), c.written);

    if (c.writesNextFile)
        EXPECT_EQ (shown, c.written) << "the name shown before";
    else
        EXPECT_NE (shown, c.written) << "the name shown before";

    const auto& line = rig.editor->getStatusLine();

    if (juce::String (c.status).isEmpty())
    {
        EXPECT_FALSE (line.isVisible()) << line.getText();
    }
    else
    {
        EXPECT_TRUE (line.isVisible());
        EXPECT_TRUE (line.getText().startsWith (c.status)) << line.getText();

        if (! written.isEmpty())
        {
            EXPECT_TRUE (line.getText().endsWith (rig.outputFolder().getChildFile (c.written).getFullPathName())) << line.getText();
        }
    }

    // What "Next file" shows then is a name no file has yet.
    EXPECT_FALSE (rig.outputFolder().getChildFile (rig.nextFile()).exists()) << rig.nextFile();
}

INSTANTIATE_TEST_SUITE_P (Saves, NextFile, ::testing::ValuesIn (saveCases), [] (const auto& testInfo) { return identifierOf (testInfo.param); });

} // namespace
} // namespace tessaroon
