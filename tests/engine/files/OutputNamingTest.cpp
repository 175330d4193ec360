/*
 * Tests how output names are built from naming settings and claimed on disk. relativeName composes
 * a name the way a saver would: NamingSettings gives the folder, prefix and suffix, and
 * findFreeOutputFile picks a free name without creating it. claimOutputFile instead creates the
 * file, so later claims and other threads see it as taken, and giveBack undoes only what the claim
 * made. Other tests cover tempo text, byte-based shortening, turning tags into one path component
 * and resolving the chosen output folder. Cases that exhaust file descriptors run in a child
 * process.
 */
#include "FileSizeLimit.h"

#include <engine/files/OutputNaming.h>

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <thread>
#include <vector>

namespace tessaroon
{

namespace
{
    juce::File outputRoot()
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("out");
    }

    /** What the naming gives for one set of settings: the folder below the root and the name. */
    juce::String relativeName (const NamingSettings& settings, int bars, double bpm, double currentBpm)
    {
        // folderFor takes the current tempo first and the take's tempo second; every call in this
        // file passes the same value for both.
        const auto folder = settings.folderFor (currentBpm, bpm);
        // overwrite is false, so an existing entry of a name is skipped rather than reused.
        const auto file = findFreeOutputFile (folder, settings.prefix(), settings.suffix (bars, bpm),
                                              Numbering::plainThenFrom002, false);
        // The result is relative to outputFolder, so the expected strings include any content or
        // tempo folders.
        return file.getRelativePathFrom (settings.outputFolder);
    }
}

TEST (TempoText, sixSignificantDigitsPaddedToThree)
{
    const std::pair<double, const char*> cases[] {
        { 120.0, "120" }, { 128.5, "128.5" }, { 99.9999, "99.9999" }, { 99.99999, "100" },
        { 95.0, "095" }, { 1000.0, "1000" }, { 0.0, "000" }, { 60.25, "60.25" }, { 9.5, "9.5" }, { 5.0, "005" },
    };

    for (const auto& [bpm, text] : cases)
        EXPECT_EQ (tempoText (bpm), text) << bpm;
}

TEST (TempoText, ignoresTheLocale)
{
    // Passing nullptr only queries setlocale, so the current locale's name is kept and restored at
    // the end.
    const juce::String previous (std::setlocale (LC_ALL, nullptr));

    // If neither locale can be set, nothing differs from the default and the test is skipped. A
    // failed setlocale changes nothing, so no restore is needed on that path.
    if (std::setlocale (LC_ALL, "de_DE.UTF-8") == nullptr && std::setlocale (LC_NUMERIC, "C.UTF-8") == nullptr)
        GTEST_SKIP() << "no other locale installed";

    EXPECT_EQ (tempoText (128.5), "128.5");
    // EXPECT_EQ does not leave the test, so the locale is put back even when the text is wrong.
    std::setlocale (LC_ALL, previous.toRawUTF8());
}

// Each row sets the five switches in the order contentPrefixOn, contentFolderOn, bpmFolderOn,
// addBars, bpmSuffixOn. All other NamingSettings fields keep their defaults.
TEST (OutputNaming, followsTheNamingTable)
{
    struct Case
    {
        const char* what;
        juce::String content;
        bool contentPrefixOn, contentFolderOn, bpmFolderOn, addBars, bpmSuffixOn;
        int bars;
        double bpm;
        const char* expected;
    };

    // A negative tempo counts as none, so the tempo folder and suffix are left out but the bars
    // stay (loop(4).wav). A tempo of 0 is real and gives 000. An empty content tag adds neither
    // prefix nor folder, even with both switched on.
    const Case cases[] {
        { "defaults", "", true, false, false, true, true, 4, 120.0, "loop(4)-120.wav" },
        { "content tag", "bass", true, false, false, true, true, 4, 120.0, "bass-loop(4)-120.wav" },
        { "content and tempo folders", "bass", true, true, true, true, true, 8, 95.0, "bass/095/bass-loop(8)-095.wav" },
        { "prefix off", "beats", false, false, false, true, true, 2, 128.5, "loop(2)-128.5.wav" },
        { "no bars, no tempo", "", true, false, false, false, false, 4, 120.0, "loop.wav" },
        { "tempo not set", "", true, false, true, true, true, 4, -1.0, "loop(4).wav" },
        { "tempo 0 is a tempo", "", true, false, true, true, true, 1, 0.0, "000/loop(1)-000.wav" },
        { "empty tag adds no folder", "", true, true, false, true, true, 4, 120.0, "loop(4)-120.wav" },
        { "tempo 1000", "", true, false, false, true, true, 4, 1000.0, "loop(4)-1000.wav" },
    };

    for (const auto& c : cases)
    {
        NamingSettings settings;
        settings.outputFolder = outputRoot();
        settings.content = c.content;
        settings.contentPrefixOn = c.contentPrefixOn;
        settings.contentFolderOn = c.contentFolderOn;
        settings.bpmFolderOn = c.bpmFolderOn;
        settings.addBars = c.addBars;
        settings.bpmSuffixOn = c.bpmSuffixOn;

        EXPECT_EQ (relativeName (settings, c.bars, c.bpm, c.bpm), c.expected) << c.what;
    }
}

// With default settings the plain name is loop(4)-120.wav. Each taken name, whether file or
// folder, moves the choice on: plain, then 002, then 003.
TEST (OutputNaming, numbersFrom002WhenThePlainNameIsTaken)
{
    NamingSettings settings;
    settings.outputFolder = outputRoot();
    ASSERT_TRUE (outputRoot().createDirectory());

    const auto next = [&] { return relativeName (settings, 4, 120.0, 120.0); };

    // create() makes an empty file, which is enough for the name to count as taken.
    ASSERT_TRUE (outputRoot().getChildFile ("loop(4)-120.wav").create());
    EXPECT_EQ (next(), "loop002(4)-120.wav");

    // A folder of that name takes the name as well.
    ASSERT_TRUE (outputRoot().getChildFile ("loop002(4)-120.wav").createDirectory());
    EXPECT_EQ (next(), "loop003(4)-120.wav");

    // Turning off bars and tempo changes the suffix, so the search starts again from the plain
    // loop.wav.
    settings.addBars = settings.bpmSuffixOn = false;
    ASSERT_TRUE (outputRoot().getChildFile ("loop.wav").create());
    EXPECT_EQ (relativeName (settings, 4, 120.0, 120.0), "loop002.wav");

    // With overwrite the plain name is used although it exists.
    EXPECT_EQ (findFreeOutputFile (outputRoot(), "loop", "(4)-120.wav", Numbering::plainThenFrom002, true),
               outputRoot().getChildFile ("loop(4)-120.wav"));
}

// The folder new/folder does not exist yet; the first claim has to make it in order to create its
// file there.
TEST (OutputNaming, claimingGivesEverySaverItsOwnName)
{
    const auto folder = outputRoot().getChildFile ("new").getChildFile ("folder");

    // Claiming creates the file, so the second claim finds the first one's file and moves on to
    // 002.
    const auto first = claimOutputFile (folder, "loop", "(4)-120.wav", Numbering::plainThenFrom002, false).file;
    const auto second = claimOutputFile (folder, "loop", "(4)-120.wav", Numbering::plainThenFrom002, false).file;
    EXPECT_EQ (first.getFileName(), "loop(4)-120.wav");
    EXPECT_EQ (second.getFileName(), "loop002(4)-120.wav");
    EXPECT_TRUE (first.existsAsFile());
    EXPECT_TRUE (second.existsAsFile());

    // alwaysFrom000 never uses the plain name: it starts at 000 even though loop(4)-120.wav
    // already exists.
    const auto take0 = claimOutputFile (folder, "loop", "(4)-120.wav", Numbering::alwaysFrom000, false).file;
    const auto take1 = claimOutputFile (folder, "loop", "(4)-120.wav", Numbering::alwaysFrom000, false).file;
    EXPECT_EQ (take0.getFileName(), "loop000(4)-120.wav");
    EXPECT_EQ (take1.getFileName(), "loop001(4)-120.wav");
}

TEST (OutputNaming, aNameThatCannotBeCreatedIsNotClaimedAndSaysWhy)
{
    // Out of file descriptors, creating a name fails before the name is looked at: the earlier
    // file of that name must not come back as claimed.
    struct Case
    {
        const char* existing;
        Numbering numbering;
        bool overwrite;
    };

    for (const auto& c : { Case { "loop000(4)-120.wav", Numbering::alwaysFrom000, false },
                           Case { "loop(4)-120.wav", Numbering::plainThenFrom002, false },
                           Case { "loop(4)-120.wav", Numbering::alwaysFrom000, true } })
    {
        // Each case runs in its own child process, so using up descriptors cannot affect the test
        // runner or the later cases.
        const auto ended = runInChildProcess ([&c]
        {
            const auto earlier = outputRoot().getChildFile (c.existing);
            // The root is wiped and remade so the file named by c.existing is its only entry.
            outputRoot().deleteRecursively(); // an earlier case's
            ASSERT_TRUE (outputRoot().createDirectory());
            ASSERT_TRUE (earlier.replaceWithText ("an earlier take"));

            const auto claim = [&c]
            {
                // usedUp lives only as long as this lambda, so it ends before giveBack and the
                // file reads below.
                const test::DescriptorsUsedUp usedUp;
                return claimOutputFile (outputRoot(), "loop", "(4)-120.wav", c.numbering, c.overwrite);
            }();

            // The claim still names the earlier file's path, but made is nothing, so giveBack must
            // leave that file alone.
            EXPECT_EQ (claim.file, earlier);
            EXPECT_EQ (claim.made, OutputClaim::Made::nothing);

            // Without overwrite, a failed create is an error carrying the errno text. With
            // overwrite no file is created, so the result has no message.
            const juce::String why (c.overwrite ? "" : "the name cannot be claimed: Too many open files");
            EXPECT_EQ (claim.result.getErrorMessage(), why) << "with overwrite nothing is claimed, so nothing fails";

            claim.giveBack();
            EXPECT_EQ (earlier.loadFileAsString(), "an earlier take");
            // The root must still hold only the earlier file, with nothing added or left behind.
            EXPECT_EQ (test::filesBelow (outputRoot()), juce::String (c.existing));
        });
        EXPECT_EQ (ended, 0) << c.existing;
    }
}

TEST (OutputNaming, aClaimInAFolderThatCannotBeMadeSaysWhy)
{
    const auto blocked = outputRoot().getChildFile ("blocked");
    ASSERT_TRUE (outputRoot().createDirectory());
    ASSERT_TRUE (blocked.replaceWithText ("a file where the folder should be"));

    // A file stands where the folder would go, so the folder cannot be made; the claim still
    // reports the path it would have used.
    const auto claim = claimOutputFile (blocked, "loop", "(4)-120.wav", Numbering::alwaysFrom000, false);

    EXPECT_EQ (claim.file, blocked.getChildFile ("loop000(4)-120.wav"));
    EXPECT_EQ (claim.made, OutputClaim::Made::nothing);
    // The message gives the folder's full path and the errno text, and the blocking file's content
    // is untouched.
    EXPECT_EQ (claim.result.getErrorMessage(), "its folder " + blocked.getFullPathName() + " cannot be made: File exists");
    EXPECT_EQ (blocked.loadFileAsString(), "a file where the folder should be");
}

TEST (OutputNaming, givingANameBackDeletesOnlyTheEmptyFileTheClaimMade)
{
    struct Case
    {
        const char* name;
        bool overwrite;
        const char* writtenMeanwhile; ///< nullptr: nothing
        bool left;
    };

    // left tells whether a file remains after giveBack. Only an empty file that the claim itself
    // made is deleted. A file the claim did not make stays, even if empty, and so does one written
    // to since the claim.
    for (const auto& c : { Case { "claimed, still empty", false, nullptr, false },
                           Case { "claimed, written into meanwhile", false, "someone's audio", true },
                           Case { "overwrite, an empty file of the user's", true, "", true },
                           Case { "overwrite, the user's audio", true, "the user's audio", true } })
    {
        const auto folder = outputRoot().getChildFile (c.name);
        ASSERT_TRUE (folder.createDirectory());

        if (c.overwrite)
        {
            // The user's file exists before the claim, so with overwrite the claim makes nothing.
            ASSERT_TRUE (folder.getChildFile ("loop(4)-120.wav").replaceWithText (c.writtenMeanwhile)) << c.name;
        }

        const auto claim = claimOutputFile (folder, "loop", "(4)-120.wav", Numbering::plainThenFrom002, c.overwrite);
        ASSERT_TRUE (claim.result.wasOk()) << c.name;
        EXPECT_EQ (claim.made, c.overwrite ? OutputClaim::Made::nothing : OutputClaim::Made::emptyFile) << c.name;

        // Writes into the claimed file, as a recording would, before the name is given back.
        if (! c.overwrite && c.writtenMeanwhile != nullptr)
        {
            ASSERT_TRUE (claim.file.replaceWithText (c.writtenMeanwhile)) << c.name;
        }

        claim.giveBack();

        EXPECT_EQ (claim.file.existsAsFile(), c.left) << c.name;
    }
}

TEST (OutputNaming, aTagAndNameTooLongForTheFileSystemAreShortenedToFitAndStillClaimed)
{
    struct Case
    {
        const char* what;
        juce::String tag;
    };

    const auto cjk = juce::String::charToString (static_cast<juce::juce_wchar> (0x97F3)); // three bytes in UTF-8

    // The CJK tag is 200 characters but 600 bytes, so only a length counted in bytes shows how
    // long it is.
    for (const auto& c : { Case { "300 ASCII", juce::String::repeatedString ("a", 300) },
                           Case { "200 CJK", juce::String::repeatedString (cjk, 200) } })
    {
        NamingSettings settings;
        settings.outputFolder = outputRoot().getChildFile (c.what);
        settings.content = c.tag;
        settings.contentFolderOn = true;
        // The tag serves as both the content and the file name, so it appears in the folder, the
        // prefix and the name. The name has to be shortened while the number, bars and tempo are
        // kept.
        settings.fileName = c.tag;

        const auto folder = settings.folderFor (120.0, 120.0);
        const auto file = claimOutputFile (folder, settings.prefix(), settings.suffix (4, 120.0), Numbering::alwaysFrom000, false).file;
        const auto name = file.getFileName();

        EXPECT_TRUE (file.existsAsFile()) << c.what;
        EXPECT_LE (name.getNumBytesAsUTF8(), static_cast<size_t> (maxNameBytes)) << c.what;
        EXPECT_LE (folder.getFileName().getNumBytesAsUTF8(), static_cast<size_t> (maxNameBytes)) << c.what;
        EXPECT_TRUE (name.endsWith ("000(4)-120.wav")) << c.what << ": the number, bars and tempo stay";
        EXPECT_TRUE (name.startsWith (c.tag.substring (0, 20))) << c.what;
        // Decoding the raw UTF-8 back gives the same string only if no multibyte sequence was
        // split at the cut.
        EXPECT_EQ (juce::String::fromUTF8 (name.toRawUTF8()), name) << c.what << ": no character is cut in half";
    }
}

// Cuts count bytes and fall back to the last whole character. Two three-byte characters take 6
// bytes, so a limit of 5 keeps one and a limit of 6 keeps both; 'a' plus one such character (4
// bytes) under a limit of 3 keeps only 'a'.
TEST (OutputNaming, shorteningCountsBytesAndNeverCutsACharacter)
{
    const auto cjk = juce::String::charToString (static_cast<juce::juce_wchar> (0x97F3));
    EXPECT_EQ (truncatedToBytes ("abcdef", 4), "abcd");
    EXPECT_EQ (truncatedToBytes (cjk + cjk, 5), cjk);
    EXPECT_EQ (truncatedToBytes (cjk + cjk, 6), cjk + cjk);
    EXPECT_EQ (truncatedToBytes ("a" + cjk, 3), "a");
    EXPECT_EQ (truncatedToBytes ("abc", 0), "");
}

TEST (OutputNaming, claimsRaceFreeAcrossThreads)
{
    const auto folder = outputRoot();
    constexpr int perThread = 25;
    // Each thread appends only to its own array, so the arrays need no locking; they are merged
    // after join.
    std::array<juce::Array<juce::File>, 4> claimed;
    std::vector<std::thread> threads;

    for (auto& list : claimed)
        threads.emplace_back ([&list, folder]
        {
            for (int i = 0; i < perThread; ++i)
                list.add (claimOutputFile (folder, "loop", ".wav", Numbering::alwaysFrom000, false).file);
        });

    for (auto& t : threads)
        t.join();

    juce::StringArray names;

    for (const auto& list : claimed)
        for (const auto& f : list)
            names.addIfNotAlreadyThere (f.getFileName());

    // addIfNotAlreadyThere drops duplicates, so 4 × 25 = 100 distinct names means no two claims
    // got the same file.
    EXPECT_EQ (names.size(), perThread * static_cast<int> (claimed.size()));
}

TEST (OutputNaming, tagsAndNamesStayOnePathComponent)
{
    // Slashes and backslashes are removed and surrounding spaces trimmed. Leading dots and spaces
    // are stripped, so no result is hidden or a parent reference, while dots inside or at the end
    // stay, as in a.b.
    const std::pair<const char*, const char*> cases[] {
        { "../../x", "x" }, { "/x", "x" }, { "..", "" }, { ".", "" }, { "a\\b", "ab" }, { " bass ", "bass" },
        { "keys", "keys" }, { ".hidden", "hidden" }, { ". . .x", "x" }, { " .x", "x" }, { "a.b.", "a.b." },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (legalPathComponent (text), expected) << text;

    NamingSettings settings;
    settings.outputFolder = outputRoot();
    settings.content = "../../escape";
    settings.contentFolderOn = true;
    // A file name shaped like an absolute path must still become one component inside the content
    // folder.
    settings.fileName = "/etc/passwd";

    const auto file = findFreeOutputFile (settings.folderFor (120.0, 120.0), settings.prefix(), settings.suffix (4, 120.0),
                                          Numbering::plainThenFrom002, false);
    EXPECT_TRUE (file.isAChildOf (outputRoot())) << file.getFullPathName();
    // Two levels up is the root, so the content folder is the only level between, and
    // '../../escape' became a single folder name.
    EXPECT_EQ (file.getParentDirectory().getParentDirectory(), outputRoot());
}

TEST (OutputNaming, aTagOrNameStartingWithADotMakesNoHiddenFileOrFolder)
{
    struct Case
    {
        const char* content;
        const char* fileName;
        bool contentFolderOn;
        const char* expected; // the take saver's first name, below the output folder
    };

    // Leading dots are removed from tag and name alike, and the name replaces loop. When both
    // become empty, as '..' and '...' do, only the number, bars and tempo remain and no content
    // folder is made.
    const Case cases[] {
        { "", ".hidden", false, "hidden000(2)-240.wav" },
        { ".bass", "loop", false, "bass-loop000(2)-240.wav" },
        { ".bass", ".loop", true, "bass/bass-loop000(2)-240.wav" },
        { "..", "...", true, "000(2)-240.wav" },
    };

    for (const auto& c : cases)
    {
        NamingSettings settings;
        settings.outputFolder = outputRoot();
        settings.content = c.content;
        settings.fileName = c.fileName;
        settings.contentFolderOn = c.contentFolderOn;

        const auto file = claimOutputFile (settings.folderFor (240.0, 240.0), settings.prefix(), settings.suffix (2, 240.0),
                                           Numbering::alwaysFrom000, false).file;
        EXPECT_EQ (file.getRelativePathFrom (outputRoot()), c.expected) << c.content << " " << c.fileName;
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
    }
}

TEST (OutputNaming, outputFolderFallsBackWhenNotAbsolute)
{
    const auto fallback = outputRoot();
    // Only an absolute path is accepted; empty or relative text gives the fallback.
    EXPECT_EQ (resolveOutputFolder ("", fallback), fallback);
    EXPECT_EQ (resolveOutputFolder ("relative/folder", fallback), fallback);
    EXPECT_EQ (resolveOutputFolder ("/abs/folder", fallback), juce::File ("/abs/folder"));
}

TEST (OutputNaming, aChosenFolderWhoseNameEndsInASpaceIsTheFolderChosen)
{
    const auto fallback = outputRoot();
    const auto base = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto spaced = base.getChildFile ("takes ");
    const auto plain = base.getChildFile ("takes");
    ASSERT_TRUE (spaced.createDirectory());
    ASSERT_TRUE (plain.createDirectory());

    struct Case
    {
        juce::String text;
        juce::File folder;
    };

    // A trailing space is kept when a folder of exactly that name exists. Otherwise surrounding
    // spaces are trimmed, so 'new ' resolves to new even though new does not exist.
    const Case cases[] {
        { spaced.getFullPathName(), spaced },
        { plain.getFullPathName(), plain },
        // Stray spaces around a folder that does not exist as written still go.
        { " " + plain.getFullPathName() + "  ", plain },
        { base.getChildFile ("new ").getFullPathName(), base.getChildFile ("new") },
    };

    for (const auto& c : cases)
        EXPECT_EQ (resolveOutputFolder (c.text, fallback).getFullPathName(), c.folder.getFullPathName()) << "'" << c.text << "'";
}

} // namespace tessaroon
