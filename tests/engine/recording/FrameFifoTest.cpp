#include <engine/recording/FrameFifo.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace tessaroon
{

namespace
{
    /** A FIFO in storage of its own, as the recorder gives one. */
    struct OwnedFifo
    {
        OwnedFifo (int numChannels, int capacity) : storage (static_cast<size_t> (numChannels * capacity))
        {
            fifo.prepare (numChannels, capacity, storage.data());
        }

        std::vector<float> storage;
        FrameFifo fifo;
    };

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

    /** How the producer of a two-thread run behaves. */
    struct StreamCase
    {
        const char* name;
        int pushRegardlessEvery; // 0: it waits for room before every push and never overruns; n: every nth
                                 // block is pushed without waiting, as the audio thread does when the writer lags
        int capacity;
        int largestBlock;
    };

    /** What the consumer received: frame i of the stream carries i + 1 on channel 0 and its
        negation on channel 1, so a silent frame reads 0 and a misplaced frame reads another number. */
    struct Received
    {
        std::vector<float> left, right;
        juce::int64 overruns = 0;
        bool finishedInTime = false;
    };

    constexpr int streamLength = 300000;

    // The producer pushes the numbered stream in blocks of 1 to largestBlock frames, then keeps
    // pushing empty blocks so that the silence it still owes goes in; the consumer pops until the
    // whole length arrived. Both give up at the deadline, so a broken FIFO fails instead of hanging.
    Received runProducerAndConsumer (const StreamCase& c)
    {
        OwnedFifo owned (2, c.capacity);
        auto& fifo = owned.fifo;

        juce::AudioBuffer<float> stream (2, streamLength);
        for (int i = 0; i < streamLength; ++i)
        {
            stream.setSample (0, i, static_cast<float> (i + 1));
            stream.setSample (1, i, -static_cast<float> (i + 1));
        }

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        const auto beforeDeadline = [&] { return std::chrono::steady_clock::now() < deadline; };
        std::atomic<bool> consumerDone { false }; // written by the consumer, read by the producer

        Received received;
        received.left.reserve (streamLength);
        received.right.reserve (streamLength);

        std::thread producer ([&] {
            juce::Random sizes (1234);
            for (int start = 0, block = 1; start < streamLength && beforeDeadline(); ++block)
            {
                const int size = std::min (1 + sizes.nextInt (c.largestBlock), streamLength - start);
                const bool waits = c.pushRegardlessEvery == 0 || block % c.pushRegardlessEvery != 0;
                while (waits && fifo.getCapacity() - fifo.getNumReady() < size && beforeDeadline())
                    std::this_thread::yield();
                fifo.push (stream, start, size);
                start += size;
            }

            while (! consumerDone && beforeDeadline())
            {
                fifo.push (stream, 0, 0);
                std::this_thread::yield();
            }
        });

        std::thread consumer ([&] {
            juce::AudioBuffer<float> block (2, 700);
            while (received.left.size() < (size_t) streamLength && beforeDeadline())
            {
                const int n = fifo.pop (block, 700);
                received.left.insert (received.left.end(), block.getReadPointer (0), block.getReadPointer (0) + n);
                received.right.insert (received.right.end(), block.getReadPointer (1), block.getReadPointer (1) + n);
                if (n == 0)
                    std::this_thread::yield();
            }
            consumerDone = true;
        });

        producer.join();
        consumer.join();
        received.overruns = fifo.getOverrunCount();
        received.finishedInTime = beforeDeadline();
        return received;
    }
}

TEST (FrameFifo, framesThatDoNotFitReturnAsSilenceInTheirPlace)
{
    OwnedFifo owned (1, 4);
    auto& fifo = owned.fifo;

    EXPECT_EQ (fifo.push (numbered (1, 6), 0, 6), 4); // 5 and 6 do not fit
    EXPECT_EQ (fifo.getOverrunCount(), 1);
    EXPECT_EQ (popAll (fifo), (std::vector<float> { 1, 2, 3, 4 }));

    EXPECT_EQ (fifo.push (numbered (7, 2), 0, 2), 4); // the silence owed for 5 and 6 comes first
    EXPECT_EQ (popAll (fifo), (std::vector<float> { 0, 0, 7, 8 }));
    EXPECT_EQ (fifo.getOverrunCount(), 1);
}

TEST (FrameFifo, owedSilenceThatStillDoesNotFitKeepsTheOrder)
{
    OwnedFifo owned (1, 4);
    auto& fifo = owned.fifo;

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
    OwnedFifo owned (1, 2);
    auto& fifo = owned.fifo;

    fifo.push (numbered (1, 3), 0, 3);
    popAll (fifo);
    fifo.forgetOwed();
    EXPECT_EQ (fifo.push (numbered (9, 1), 0, 1), 1);
    EXPECT_EQ (popAll (fifo), (std::vector<float> { 9 }));
}

// The audio thread renders a take's frames straight into the FIFO: where the storage wraps, the
// render function is asked for the first part, then the rest, each at its offset in the push.
TEST (FrameFifo, framesRenderedInPlaceArriveInOrderAcrossTheWrap)
{
    OwnedFifo owned (2, 5);
    auto& fifo = owned.fifo;
    fifo.push (numbered (1, 3), 0, 3);
    popAll (fifo);

    std::vector<std::pair<int, int>> calls;
    const int entered = fifo.push (4, [&] (juce::AudioBuffer<float>& dest, int offset, int count) {
        calls.emplace_back (offset, count);
        ASSERT_EQ (dest.getNumChannels(), 2);
        for (int i = 0; i < count; ++i)
        {
            dest.setSample (0, i, static_cast<float> (10 + offset + i));
            dest.setSample (1, i, -static_cast<float> (10 + offset + i));
        }
    });

    EXPECT_EQ (entered, 4);
    EXPECT_EQ (calls, (std::vector<std::pair<int, int>> { { 0, 2 }, { 2, 2 } }));
    juce::AudioBuffer<float> out (2, 8);
    ASSERT_EQ (fifo.pop (out, 8), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (out.getSample (0, i), static_cast<float> (10 + i));
        EXPECT_EQ (out.getSample (1, i), -static_cast<float> (10 + i));
    }
}

// The audio thread and a writer thread at once: every frame arrives once, in its place, on its
// channel; a frame may be replaced by silence only where the producer overran.
TEST (FrameFifo, aProducerAndAConsumerOnTwoThreadsKeepTheStreamInOrder)
{
    const StreamCase cases[] = {
        { "producer waits for room, small FIFO", 0, 64, 48 },
        { "producer waits for room, blocks larger than half the FIFO", 0, 1000, 700 },
        { "every 5th block pushed regardless, overruns become silence", 5, 256, 200 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto received = runProducerAndConsumer (c);
        ASSERT_TRUE (received.finishedInTime) << "the threads did not finish before the deadline";
        ASSERT_EQ (received.left.size(), (size_t) streamLength);

        int silent = 0;
        for (int i = 0; i < streamLength; ++i)
        {
            const float expected = static_cast<float> (i + 1);
            const bool inPlace = received.left[(size_t) i] == expected && received.right[(size_t) i] == -expected;
            const bool silenced = received.left[(size_t) i] == 0.0f && received.right[(size_t) i] == 0.0f;
            ASSERT_TRUE (inPlace || silenced) << "frame " << i << " reads " << received.left[(size_t) i];
            silent += silenced ? 1 : 0;
        }

        if (c.pushRegardlessEvery == 0)
        {
            EXPECT_EQ (received.overruns, 0);
        }
        EXPECT_EQ (silent > 0, received.overruns > 0) << silent << " silent frames, " << received.overruns << " overruns";
    }
}

} // namespace tessaroon
