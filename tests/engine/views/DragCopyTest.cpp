/*
 * Checks how DragCopy hands out dragged audio copies. A drag item is a file URI that a receiver
 * decodes back to the copy's path. A copy cut short by a file-size limit is neither offered nor
 * left behind, and it reports one failure. Over repeated presses, copies in a user-chosen folder
 * stay, while copies in the working folder are replaced. A press leaves a copy only when it is
 * dragged out, and it offers that copy again while the audio version is unchanged.
 */
#include "FakeWaveformHost.h"
#include "FileSizeLimit.h"
#include "RecorderRig.h"
#include "files/EntrySnapshot.h"

#include <engine/views/DragCopy.h>

#include <gtest/gtest.h>

using namespace tessaroon::test;

namespace tessaroon
{
namespace
{

/** What a JUCE program on the other end of an X11 drop makes of one line of the text/uri-list
    (juce_linux_X11_DragAndDrop.cpp); file managers decode the URI the same way. */
juce::String receivedPath (const juce::String& uriListLine)
{
    return juce::URL::removeEscapeChars (uriListLine.replace ("+", "%2B").replace ("file://", {}, true));
}

TEST (DragCopy, dragItemIsAFileUriThatDecodesToTheCopysPath)
{
    struct Case
    {
        const char* path;
        const char* uri;
    };

    // Spaces become %20 and a literal percent becomes %25, so a name already holding "%20" comes
    // out as "%2520". A plus becomes %2B, and each UTF-8 byte of a non-ASCII name becomes %XX,
    // while parentheses and hyphens pass unchanged.
    const Case cases[] {
        { "/tmp/Drop Here/loop(1)-120.wav", "file:///tmp/Drop%20Here/loop(1)-120.wav" },
        { "/tmp/100% take/a%20b.wav", "file:///tmp/100%25%20take/a%2520b.wav" },
        { "/tmp/bass+keys/x.wav", "file:///tmp/bass%2Bkeys/x.wav" },
        { "/tmp/K\xc3\xa4se/t.wav", "file:///tmp/K%C3%A4se/t.wav" },
    };

    for (const auto& c : cases)
    {
        // The paths are UTF-8 bytes, so they are read as UTF-8 rather than as the platform's
        // narrow encoding.
        const juce::File file (juce::String::fromUTF8 (c.path));
        const auto item = dragItemFor (file);
        EXPECT_EQ (item, c.uri) << c.path;
        // The round trip must give back exactly the copy's full path, not just a similar one.
        EXPECT_EQ (receivedPath (item), file.getFullPathName()) << c.path;
    }
}

TEST (DragCopy, aCopyCutShortByAFullDiskIsNotOfferedAndSaysWhy)
{
    constexpr int frames = 48000;
    const auto source = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("take.wav");
    ASSERT_TRUE (writeWav (source, 2, frames, 48000.0));
    const auto header = wavHeaderBytes (2, 32, 48000.0);
    // Two channels of 32-bit samples take 8 bytes a frame, so the full copy is the header plus
    // 48000 × 8 = 384000 bytes.
    const auto total = header + frames * 2 * 4;

    // Each cut gives a size limit and whether the whole file still fits under it, and cut.where
    // labels the failure.
    for (const auto& cut : cutsOf (header, total))
    {
        // The test expects the body to end with 0.
        const auto ended = runInChildProcess ([&]
        {
            FakeWaveformHost host;
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            limitFileSize (cut.limit);

            DragCopy copy;
            copy.update (host, WaveformHost::DragSource { source, 1, 120.0, frames }, formats);

            if (cut.fits)
            {
                EXPECT_TRUE (host.failures.isEmpty()) << host.failures.joinIntoString ("\n");
                EXPECT_EQ (copy.getFile().getSize(), total);
                const auto audio = readWav (copy.getFile());
                ASSERT_TRUE (audio.has_value());
                EXPECT_EQ (audio->getNumSamples(), frames);
                return;
            }

            // Past a cut, getFile returns an empty File and the drag-and-drop root is empty. There
            // is exactly one failure, naming the source and ending with the too-large reason.
            EXPECT_EQ (copy.getFile(), juce::File()) << "no damaged copy is offered";
            EXPECT_EQ (filesBelow (FakeWaveformHost::dragAndDropRoot()), "");
            ASSERT_EQ (host.failures.size(), 1);
            EXPECT_TRUE (host.failures[0].startsWith ("could not copy " + source.getFullPathName() + " to ")) << host.failures[0];
            EXPECT_TRUE (host.failures[0].endsWith (fileTooLarge)) << host.failures[0];
        });
        EXPECT_EQ (ended, 0) << cut.where;
    }
}

/** One mouse press on a view: pressed, offered a copy, dragged or not, released. */
juce::File press (DragCopy& copy, FakeWaveformHost& host, const WaveformHost::DragSource& source, juce::AudioFormatManager& formats,
                  bool drag)
{
    // A press runs in this order: pressStarted, update, take the offered file, hand out when
    // dragged, then pressEnded. The returned file is the one offered before pressEnded.
    copy.pressStarted();
    copy.update (host, source, formats);
    const auto offered = copy.getFile();

    if (drag)
    {
        // A drag must receive a non-empty item from handOut.
        EXPECT_TRUE (copy.handOut().isNotEmpty());
    }

    copy.pressEnded();
    return offered;
}

TEST (DragCopy, copiesInAChosenFolderStayWhileTheWorkingFoldersAreReplacedByTheNextPress)
{
    // A host may use a dropped file where it lies: a copy dragged into a folder the user chose is
    // never deleted. One in the working folder goes with the instance anyway and is replaced.
    struct Case
    {
        const char* name;
        bool chosen;
        bool secondFails;
        bool firstStays;
    };

    const Case cases[] {
        { "chosen, pressed twice", true, false, true },
        { "chosen, a failed copy after a good one", true, true, true },
        { "working folder, pressed twice", false, false, false },
        { "working folder, a failed copy after a good one", false, true, false },
    };

    const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto good = temporary.getChildFile ("take.wav");
    const auto broken = temporary.getChildFile ("broken.wav");
    ASSERT_TRUE (writeWav (good, 2, 4800, 48000.0));
    ASSERT_TRUE (broken.replaceWithText ("not audio"));

    for (const auto& c : cases)
    {
        FakeWaveformHost host;
        // Each case gets its own chosen folder, named after it. An empty File leaves the copy in
        // the working folder.
        host.chosenFolder = c.chosen ? temporary.getChildFile ("Drops").getChildFile (c.name) : juce::File();
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        DragCopy copy;

        // The fifth field is the audio version, so the second press below, with version 2, counts
        // as other audio.
        const auto first = press (copy, host, { good, 1, 120.0, 4800, 1 }, formats, true);
        juce::MemoryBlock before;
        ASSERT_TRUE (first.loadFileAsData (before)) << c.name;

        // The next take: other audio.
        copy.pressStarted();
        copy.update (host, WaveformHost::DragSource { c.secondFails ? broken : good, 1, 120.0, 4800, 2 }, formats);

        EXPECT_EQ (copy.getFile().existsAsFile(), ! c.secondFails) << c.name;
        // Whether it succeeds or fails, the second copy never goes into the first copy's folder.
        EXPECT_NE (copy.getFile().getParentDirectory(), first.getParentDirectory()) << c.name;
        EXPECT_EQ (host.failures.size(), c.secondFails ? 1 : 0) << c.name;
        // The first copy's folder survives only in a chosen folder.
        EXPECT_EQ (first.getParentDirectory().exists(), c.firstStays) << c.name;

        if (c.firstStays)
        {
            juce::MemoryBlock after;
            ASSERT_TRUE (first.loadFileAsData (after)) << c.name;
            EXPECT_TRUE (after == before) << c.name;
            const auto root = first.getParentDirectory().getParentDirectory();
            // Only the first copy is listed if the second failed, otherwise both are listed, as
            // relative paths joined by ", ".
            const auto expected = c.secondFails ? first.getRelativePathFrom (root)
                                                : first.getRelativePathFrom (root) + ", " + copy.getFile().getRelativePathFrom (root);
            EXPECT_EQ (filesBelow (root), expected) << c.name << ": a failed copy leaves nothing";
        }
    }
}

TEST (DragCopy, pressesLeaveOnlyTheCopiesDraggedOutAndOfferThemAgainForTheSameAudio)
{
    struct Press
    {
        int version;      ///< which audio: the same number for the same take or loop
        bool drag;
        int offers;       ///< the press whose copy this press offers (itself when it made one)
        bool deleteFirst = false; ///< the user deletes the first press's copy (its folder) before this press
    };

    struct Case
    {
        const char* name;
        bool chosen;
        std::vector<Press> presses;
        std::vector<int> left; ///< the presses whose copies are left at the end
    };

    const Case cases[] {
        { "chosen: a press without a drag", true, { { 1, false, 0 } }, {} },
        { "chosen: a dragged copy", true, { { 1, true, 0 } }, { 0 } },
        { "chosen: the same audio pressed again after a drag", true, { { 1, true, 0 }, { 1, false, 0 }, { 1, true, 0 } }, { 0 } },
        { "chosen: the same audio pressed twice, never dragged", true, { { 1, false, 0 }, { 1, false, 1 } }, {} },
        { "chosen: other audio after a drag", true, { { 1, true, 0 }, { 2, false, 1 } }, { 0 } },
        { "chosen: other audio, both dragged", true, { { 1, true, 0 }, { 2, true, 1 } }, { 0, 1 } },
        { "chosen: the dragged copy deleted, the same audio again", true, { { 1, true, 0 }, { 1, true, 1, true } }, { 1 } },
        { "working folder: a press without a drag", false, { { 1, false, 0 } }, {} },
        { "working folder: the same audio pressed again after a drag", false, { { 1, true, 0 }, { 1, false, 0 } }, { 0 } },
        { "working folder: other audio after a drag", false, { { 1, true, 0 }, { 2, true, 1 } }, { 1 } },
    };

    const auto temporary = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto audio = temporary.getChildFile ("take.wav");
    ASSERT_TRUE (writeWav (audio, 2, 4800, 48000.0));
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const auto& c : cases)
    {
        FakeWaveformHost host;
        host.chosenFolder = c.chosen ? temporary.getChildFile ("Drops").getChildFile (c.name) : juce::File();
        // The root is the parent of the drag-and-drop folder. Clearing it lets each case count
        // only its own entries.
        const auto root = host.getDragAndDropFolder().folder.getParentDirectory();
        root.deleteRecursively(); // the working folder's, left by the case before
        std::vector<juce::File> offered;
        std::vector<juce::StringArray> made; // the copies' entries (folder and file), by press
        DragCopy copy;

        for (const auto& p : c.presses)
        {
            if (p.deleteFirst)
            {
                // Deleting the first copy's folder forces the same audio to get a fresh copy
                // instead of being offered the deleted one.
                ASSERT_TRUE (offered.front().getParentDirectory().deleteRecursively()) << c.name;
            }

            const auto before = entriesBelow (root);
            offered.push_back (press (copy, host, { audio, 1, 120.0, 4800, p.version }, formats, p.drag));
            const auto index = offered.size() - 1;

            ASSERT_TRUE (offered.back().getFullPathName().isNotEmpty()) << c.name << ", press " << index;
            // A press offers the file of the press named by offers. For example, in "other audio
            // after a drag", press 1 with offers 1 makes its own copy.
            EXPECT_EQ (offered.back(), offered[static_cast<size_t> (p.offers)]) << c.name << ", press " << index;
            // The entries change only when this press makes a new copy and drags it out. An
            // undragged press, or one re-offering an earlier copy, leaves the listing as it was.
            EXPECT_EQ (entriesBelow (root) == before, ! p.drag || p.offers != static_cast<int> (index))
                << c.name << ", press " << index << ": only a new copy dragged out is left by a press";
            // Each press records its copy's folder and file relative to the root, so the expected
            // leftovers can be built from press indices.
            made.push_back ({ offered.back().getParentDirectory().getRelativePathFrom (root), offered.back().getRelativePathFrom (root) });
        }

        juce::StringArray left;

        for (const auto index : c.left)
            left.addArray (made[static_cast<size_t> (index)]);

        // The expected entries are sorted case-sensitively before being joined and compared with
        // the listing.
        left.sort (false);
        EXPECT_EQ (entriesBelow (root), left.joinIntoString (", ")) << c.name;
        // No case in this table may report a copy failure.
        EXPECT_TRUE (host.failures.isEmpty()) << host.failures.joinIntoString ("\n");
    }
}

} // namespace
} // namespace tessaroon
