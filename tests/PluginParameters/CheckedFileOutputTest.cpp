// The file stream that accounts for every byte, and the writes that replace a file only once
// every byte is on disk.

#include "FileSizeLimit.h"

#include <CheckedFileOutput.h>

#include <gtest/gtest.h>

using namespace tessaroon::test;

namespace PluginParameters
{

namespace
{
    juce::File checkedFolder()
    {
        // Every test here writes below this subfolder of the system temp folder.
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("checked");
    }

    /** Writes the way a WAV writer does: a header of small pieces, data in pieces smaller and
        larger than the stream's buffer, then the header again. Returns the file's length. */
    juce::int64 writeLikeAWavWriter (juce::OutputStream& out)
    {
        // Eleven ints make 44 bytes. With the 300 zero bytes after them, the header returned is
        // 344.
        for (int i = 0; i < 11; ++i)
            out.writeInt (i);

        out.writeRepeatedByte (0, 300);
        const auto header = out.getPosition();
        juce::MemoryBlock data (100000);

        for (size_t i = 0; i < data.getSize(); ++i)
            data[i] = static_cast<char> (i * 7);

        // The pieces are 1000, 100000 and 5 bytes, so the data ends at 344 + 101005 = 101349.
        out.write (data.getData(), 1000);
        out.write (data.getData(), data.getSize());
        out.write (data.getData(), 5);
        const auto end = out.getPosition();

        // Rewriting the header and then seeking back to the end exercises position changes after
        // bytes have been buffered.
        out.setPosition (0);

        for (int i = 0; i < 11; ++i)
            out.writeInt (-i);

        out.setPosition (end);
        return header;
    }
}

TEST (CheckedFileOutput, aFileCutAnywhereFailsWithTheOsReasonAndOneThatFitsIsWhole)
{
    const auto file = checkedFolder().getChildFile ("stream.bin");
    checkedFolder().createDirectory();
    juce::int64 header = 0, total = 0;

    {
        CheckedFileOutput::Record record;
        // A buffer of 32768 lies between the 1000-byte and 100000-byte pieces, so both the
        // buffered path and the direct path run.
        CheckedFileOutput out (file, record, 32768);
        header = writeLikeAWavWriter (out);
        ASSERT_TRUE (out.close().wasOk()) << out.getStatus().getErrorMessage();
        // The record outlives the stream and holds the length it accounted for once closed.
        total = record.length;
    }

    const auto written = bytesOf (file);
    ASSERT_EQ (static_cast<juce::int64> (written.getSize()), total);

    // Each cut caps the file size inside a child process, so the limit never applies to the test
    // process itself.
    for (const auto& cut : cutsOf (header, total))
    {
        const auto ended = runInChildProcess ([&]
        {
            limitFileSize (cut.limit);
            const auto limited = checkedFolder().getChildFile ("limited.bin");
            CheckedFileOutput::Record record;
            juce::Result closed = juce::Result::ok();

            {
                CheckedFileOutput out (limited, record, 32768);
                writeLikeAWavWriter (out);
                closed = out.close();
            }

            // A limit the whole file fits under must give a byte-identical file.
            if (cut.fits)
            {
                EXPECT_TRUE (closed.wasOk()) << closed.getErrorMessage();
                EXPECT_EQ (bytesOf (limited), written);
                return;
            }

            // A cut file must fail on close with a message naming the file and the size reason.
            // The record must hold that same message.
            EXPECT_TRUE (closed.failed());
            EXPECT_TRUE (closed.getErrorMessage().contains (limited.getFullPathName()));
            EXPECT_TRUE (closed.getErrorMessage().contains (fileTooLarge)) << closed.getErrorMessage();
            EXPECT_EQ (record.result.getErrorMessage(), closed.getErrorMessage());
        });
        EXPECT_EQ (ended, 0) << cut.where;
    }
}

TEST (CheckedFileOutput, replacesWhatTheFileHeldAndSaysWhyAFileCannotBeOpened)
{
    const auto file = checkedFolder().getChildFile ("old.bin");
    checkedFolder().createDirectory();
    // The old content is 3000 bytes, far longer than the new text, so a leftover tail would show.
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("old", 1000)));

    CheckedFileOutput::Record record;

    {
        CheckedFileOutput out (file, record);
        out.writeText ("new", false, false, nullptr);
    }

    EXPECT_TRUE (record.result.wasOk()) << record.result.getErrorMessage();
    EXPECT_EQ (file.loadFileAsString(), "new");

    // A plain file where the folder should be.
    const auto blocked = checkedFolder().getChildFile ("old.bin").getChildFile ("x.bin");
    // old.bin is a plain file, so no folder can exist under it and opening fails.
    CheckedFileOutput out (blocked, record);
    EXPECT_FALSE (out.write ("x", 1));
    // The open error is deferred: the write reports false, and close gives "cannot open <path>: "
    // followed by the reason.
    EXPECT_TRUE (out.close().getErrorMessage().startsWith ("cannot open " + blocked.getFullPathName() + ": "))
        << record.result.getErrorMessage();
}

TEST (CheckedFileOutput, aCopyCutAnywhereLeavesTheTargetAsItWasAndNoPartialFile)
{
    const auto source = checkedFolder().getChildFile ("source.bin");
    const auto target = checkedFolder().getChildFile ("out").getChildFile ("target.bin");
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    juce::int64 header = 0;

    {
        juce::FileOutputStream out (source);
        ASSERT_TRUE (out.openedOk());
        header = writeLikeAWavWriter (out);
    }

    const auto total = source.getSize();

    for (const auto& cut : cutsOf (header, total))
    {
        // Restored before every cut, so each child starts from the same earlier content.
        ASSERT_TRUE (target.replaceWithText ("the file saved before"));

        const auto ended = runInChildProcess ([&]
        {
            limitFileSize (cut.limit);
            const auto copied = copyFileReplacing (source, target);
            // Only target.bin may be in the folder, whether the copy fits or not, so no partial or
            // temporary file is left.
            EXPECT_EQ (filesBelow (target.getParentDirectory()), "target.bin");

            if (cut.fits)
            {
                EXPECT_TRUE (copied.wasOk()) << copied.getErrorMessage();
                EXPECT_EQ (bytesOf (target), bytesOf (source));
                return;
            }

            EXPECT_TRUE (copied.getErrorMessage().contains (fileTooLarge)) << copied.getErrorMessage();
            EXPECT_EQ (target.loadFileAsString(), "the file saved before");
        });
        EXPECT_EQ (ended, 0) << cut.where;
    }

    // A missing source fails with a message that begins "cannot read ".
    const auto missing = copyFileReplacing (checkedFolder().getChildFile ("none.bin"), target);
    EXPECT_TRUE (missing.getErrorMessage().startsWith ("cannot read ")) << missing.getErrorMessage();
}

TEST (CheckedFileOutput, aWriteThatFailsByItselfLeavesTheTargetAsItWas)
{
    const auto target = checkedFolder().getChildFile ("target.txt");
    ASSERT_TRUE (checkedFolder().createDirectory());
    ASSERT_TRUE (target.replaceWithText ("before"));

    // The writer function fails after writing part of its text. Its own message must come back
    // unchanged, and neither the target nor any leftover file may be touched.
    const auto written = writeFileReplacing (target, [] (juce::OutputStream& out)
    {
        out.writeText ("half", false, false, nullptr);
        return juce::Result::fail ("the content ran out");
    });

    EXPECT_EQ (written.getErrorMessage(), "the content ran out");
    EXPECT_EQ (target.loadFileAsString(), "before");
    EXPECT_EQ (filesBelow (checkedFolder()), "target.txt");
}

} // namespace PluginParameters
