/*
 * Tests tempo detection from a file's name, folder, bar tag and length: the numbers in a name that
 * can be tempos, the bar count in the last parenthesis, and the tempo and bars chosen against the
 * current tempo. Rejected inputs give an empty optional.
 */
#include <engine/player/TempoDetection.h>

#include <gtest/gtest.h>

namespace tessaroon
{

TEST (TempoDetection, candidatesAreTheNumbersOfANameInTheTempoRange)
{
    EXPECT_EQ (tempoCandidatesIn ("beats-loop(4)-120"), juce::Array<double> ({ 120.0 }));
    // 300 and 19.9 fall outside the range while 20 is inside. A dotted run of three numbers gives
    // nothing, but a leading letter still lets 128.5 through.
    EXPECT_EQ (tempoCandidatesIn ("95.5bpm 300 20 19.9"), juce::Array<double> ({ 95.5, 20.0 }));
    EXPECT_EQ (tempoCandidatesIn ("take 1.2.3"), juce::Array<double>());
    EXPECT_EQ (tempoCandidatesIn ("v128.5.1"), juce::Array<double> ({ 128.5 }));
}

TEST (TempoDetection, theBarTagIsTheLastParenthesis)
{
    EXPECT_EQ (barTagIn ("groove(8).wav"), 8);
    EXPECT_EQ (barTagIn ("x(3)(12).wav"), 12);
    // A zero count is no tag.
    EXPECT_EQ (barTagIn ("none(0).wav"), -1);
    EXPECT_EQ (barTagIn ("plain.wav"), -1);
}

TEST (TempoDetection, findsTempoAndBarsFromNameTagAndLength)
{
    struct Case
    {
        const char* folder;
        const char* name;
        juce::int64 frames;
        double currentBpm;
        double bpm; // 0: nothing found
        int bars;
    };

    // 44.1 kHz, 4/4: 352800 frames are 4 bars at 120 bpm; whole bar counts give 30 · k bpm.
    const Case cases[] {
        { "loops", "beats-loop(4)-120.wav", 352800, -2.0, 120.0, 4 },
        { "Live 98", "take.wav", 352800, 120.0, 120.0, 4 },
        { "Live 98", "take.wav", 352800, 200.0, 210.0, 7 },
        { "Live 98", "take.wav", 352800, 45.0, 30.0, 1 },
        { "Live 98", "take.wav", 352800, 10.0, 60.0, 2 },
        { "loops", "nothing.wav", 44100, 100.0, 0.0, 0 },
        { "loops", "groove(8).wav", 846720, 120.0, 100.0, 8 },
        { "loops", "fast-250.wav", 352800, 120.0, 120.0, 4 },
    };

    for (const auto& c : cases)
    {
        const auto file = juce::File ("/music").getChildFile (c.folder).getChildFile (c.name);
        const auto found = detectTempoAndBars (file, c.frames, 4, 4, 44100.0, c.currentBpm);
        const juce::String what = juce::String (c.folder) + "/" + c.name + " at " + juce::String (c.currentBpm);

        EXPECT_EQ (found.has_value(), c.bpm > 0.0) << what;

        if (found && c.bpm > 0.0)
        {
            EXPECT_NEAR (found->bpm, c.bpm, 1.0e-9) << what;
            EXPECT_EQ (found->bars, c.bars) << what;
        }
    }
}

TEST (TempoDetection, refusesValuesItCannotWorkWith)
{
    const juce::File file ("/music/loop-120.wav");
    // A zero or negative beat count, note value, length or rate each give nothing.
    EXPECT_FALSE (detectTempoAndBars (file, 352800, 0, 4, 44100.0, 120.0));
    EXPECT_FALSE (detectTempoAndBars (file, 352800, 4, -4, 44100.0, 120.0));
    EXPECT_FALSE (detectTempoAndBars (file, 0, 4, 4, 44100.0, 120.0));
    EXPECT_FALSE (detectTempoAndBars (file, 352800, 4, 4, 0.0, 120.0));

    // A very long file in a very short signature still ends quickly.
    EXPECT_TRUE (detectTempoAndBars (juce::File ("/x/y.wav"), std::numeric_limits<int>::max(), 1, 1000, 8000.0, 120.0));
}

} // namespace tessaroon
