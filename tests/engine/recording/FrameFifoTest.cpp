#include <engine/recording/FrameFifo.h>

#include <gtest/gtest.h>

namespace tessaroon
{

namespace
{
    juce::AudioBuffer<float> numbered (int first, int count)
    {
        juce::AudioBuffer<float> buffer (1, count);
        for (int i = 0; i < count; ++i)
            buffer.setSample (0, i, static_cast<float> (first + i));
        return buffer;
    }

    std::vector<float> popAll (FrameFifo& fifo)
    {
        juce::AudioBuffer<float> out (1, 64);
        const int n = fifo.pop (out, 64);
        return { out.getReadPointer (0), out.getReadPointer (0) + n };
    }
}

TEST (FrameFifo, framesThatDoNotFitReturnAsSilenceInTheirPlace)
{
    FrameFifo fifo;
    fifo.prepare (1, 4);

    EXPECT_EQ (fifo.push (numbered (1, 6), 0, 6), 4); // 5 and 6 do not fit
    EXPECT_EQ (fifo.getOverrunCount(), 1);
    EXPECT_EQ (popAll (fifo), (std::vector<float> { 1, 2, 3, 4 }));

    EXPECT_EQ (fifo.push (numbered (7, 2), 0, 2), 4); // the silence owed for 5 and 6 comes first
    EXPECT_EQ (popAll (fifo), (std::vector<float> { 0, 0, 7, 8 }));
    EXPECT_EQ (fifo.getOverrunCount(), 1);
}

TEST (FrameFifo, owedSilenceThatStillDoesNotFitKeepsTheOrder)
{
    FrameFifo fifo;
    fifo.prepare (1, 4);

    fifo.push (numbered (1, 4), 0, 4);
    EXPECT_EQ (fifo.push (numbered (5, 2), 0, 2), 0); // full: 5 and 6 owed
    juce::AudioBuffer<float> out (1, 1);
    fifo.pop (out, 1);
    EXPECT_EQ (fifo.push (numbered (7, 1), 0, 1), 1); // room for one owed frame only: 7 is owed too
    EXPECT_EQ (fifo.getOverrunCount(), 2);

    EXPECT_EQ (popAll (fifo), (std::vector<float> { 2, 3, 4, 0 }));
    EXPECT_EQ (fifo.push (numbered (8, 1), 0, 1), 3);
    EXPECT_EQ (popAll (fifo), (std::vector<float> { 0, 0, 8 }));
}

TEST (FrameFifo, forgottenSilenceIsNotEntered)
{
    FrameFifo fifo;
    fifo.prepare (1, 2);

    fifo.push (numbered (1, 3), 0, 3);
    popAll (fifo);
    fifo.forgetOwed();
    EXPECT_EQ (fifo.push (numbered (9, 1), 0, 1), 1);
    EXPECT_EQ (popAll (fifo), (std::vector<float> { 9 }));
}

} // namespace tessaroon
