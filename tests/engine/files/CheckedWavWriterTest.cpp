// A WAV file written through the checked stream: a take cut short by the disk is never kept.

#include "FileSizeLimit.h"
#include "RecorderRig.h"

#include <engine/files/CheckedWavWriter.h>

#include <gtest/gtest.h>

using namespace tessaroon::test;

namespace tessaroon
{

namespace
{
    juce::File checkedFolder()
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("checked");
    }
}

// The take is one second of stereo audio. It is written once with no limit to learn the finished
// file's size. It is then written again under each file-size limit that cutsOf derives from the
// header length and that size.
TEST (CheckedWavWriter, aTakeCutAnywhereIsDeletedAndOneThatFitsReadsBackWhole)
{
    constexpr int frames = 48000;
    constexpr int block = 4096;
    const auto file = checkedFolder().getChildFile ("take.wav");
    checkedFolder().createDirectory();

    juce::AudioBuffer<float> audio (2, frames);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, inputAt (i, c));

    const auto writeTake = [&]
    {
        // Each call builds a fresh writer on the same path, so every cut starts from nothing. The
        // 48000.0 and 32 match the rate and bits given to wavHeaderBytes below.
        CheckedWavWriter writer (file, 2, { 48000.0, 32, {}, 0 });

        // 48000 frames in blocks of 4096 make eleven full blocks (45056 frames); std::min then
        // picks a last block of 2944 frames.
        for (int done = 0; done < frames; done += block)
            writer.write (audio, done, std::min (block, frames - done));

        return writer.close();
    };

    ASSERT_TRUE (writeTake().wasOk());
    const auto total = file.getSize();
    ASSERT_TRUE (file.deleteFile());

    for (const auto& cut : cutsOf (wavHeaderBytes (2, 32, 48000.0), total))
    {
        // limitFileSize is called only inside the child, so the test process itself writes without
        // a limit. The child must end with 0; otherwise cut.where is printed.
        const auto ended = runInChildProcess ([&]
        {
            limitFileSize (cut.limit);
            const auto closed = writeTake();

            if (cut.fits)
            {
                ASSERT_TRUE (closed.wasOk()) << closed.getErrorMessage();
                const auto back = readWav (file);
                ASSERT_TRUE (back.has_value());
                ASSERT_EQ (back->getNumSamples(), frames);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < frames; ++i)
                        ASSERT_EQ (back->getSample (c, i), audio.getSample (c, i)) << c << " " << i;

                return;
            }

            // A cut take must report the size error and leave no file under the take's path.
            EXPECT_TRUE (closed.getErrorMessage().contains (fileTooLarge)) << closed.getErrorMessage();
            EXPECT_FALSE (file.exists()) << "nothing damaged stays under the take's name";
        });
        EXPECT_EQ (ended, 0) << cut.where;
    }
}

} // namespace tessaroon
