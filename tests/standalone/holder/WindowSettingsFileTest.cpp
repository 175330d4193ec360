// "WindowSettings.xml": written whole or not at all, and read only when it is a small regular
// file with the expected root.

#include <standalone/holder/WindowSettingsFile.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace WindowSettingsFile = tessaroon::standalone::WindowSettingsFile;

namespace
{
    // A minimal document with the root every read below expects, so each test can tell which write
    // a read saw by its windowX value.
    juce::XmlElement document (int windowX)
    {
        juce::XmlElement root ("TessaroonStandalone");
        root.setAttribute ("windowX", windowX);
        return root;
    }
}

TEST (WindowSettingsFile, livesInTheProgramsSettingsFolder)
{
    // The file sits at a fixed path below the user's documents folder, so every test here works on
    // that one file and its folder.
    EXPECT_EQ (WindowSettingsFile::location(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                                   .getChildFile ("Tessaroon/Standalone/WindowSettings.xml"));
}

TEST (WindowSettingsFile, writesAUtf8DocumentAndReadsItBack)
{
    const auto file = WindowSettingsFile::location();
    // write must create the missing folders itself.
    ASSERT_TRUE (WindowSettingsFile::write (document (100), file).wasOk()) << "the folder is created";

    EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const auto read = WindowSettingsFile::read (file, "TessaroonStandalone");
    ASSERT_NE (read.xml, nullptr);
    EXPECT_EQ (read.xml->getIntAttribute ("windowX"), 100);
    // Exactly one file in the folder shows the write left nothing beside the target.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "no temporary is left";
}

TEST (WindowSettingsFile, aFailedWriteKeepsTheOldFileAndLeavesNoTemporary)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into any folder";

    const auto file = WindowSettingsFile::location();
    ASSERT_TRUE (WindowSettingsFile::write (document (1), file).wasOk());
    const auto folder = file.getParentDirectory();
    // Mode 0500 leaves the folder readable and searchable but not writable, so no file can be
    // created in it and the second write must fail.
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0500), 0);

    const auto result = WindowSettingsFile::write (document (2), file);
    ::chmod (folder.getFullPathName().toRawUTF8(), 0700);

    EXPECT_TRUE (result.failed());
    // The read still gives windowX 1: the failed write left the existing file as it was.
    EXPECT_EQ (WindowSettingsFile::read (file, "TessaroonStandalone").xml->getIntAttribute ("windowX"), 1);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}

TEST (WindowSettingsFile, aWriteThatCannotReplaceTheTargetLeavesNoTemporary)
{
    // Even root cannot rename a file over a folder that holds something.
    const auto target = WindowSettingsFile::location();
    // create() also makes the folders above it, turning the target path into a folder that holds a
    // file, which the write cannot replace.
    ASSERT_TRUE (target.getChildFile ("kept.txt").create());

    EXPECT_TRUE (WindowSettingsFile::write (document (2), target).failed());
    EXPECT_TRUE (target.getChildFile ("kept.txt").existsAsFile());
    // findFiles counts only files, so zero means no temporary stayed beside the folder at the
    // target.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 0);
}

TEST (WindowSettingsFile, aReplacedFileIsNeverSeenHalfWritten)
{
    const auto file = WindowSettingsFile::location();
    ASSERT_TRUE (WindowSettingsFile::write (document (1), file).wasOk());

    // A reader that keeps the old file open still reads the old document whole: the new one
    // arrives by a rename, not by writing into the old file.
    juce::FileInputStream oldReader (file);
    ASSERT_TRUE (oldReader.openedOk());
    ASSERT_TRUE (WindowSettingsFile::write (document (2), file).wasOk());

    EXPECT_EQ (juce::parseXML (oldReader.readEntireStreamAsString())->getIntAttribute ("windowX"), 1);
    // A fresh read sees the new document.
    EXPECT_EQ (WindowSettingsFile::read (file, "TessaroonStandalone").xml->getIntAttribute ("windowX"), 2);
}

TEST (WindowSettingsFile, ignoresWhatIsNotItsOwnSmallDocument)
{
    const auto file = WindowSettingsFile::location();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    // Pairs a label for failure messages with a step that puts the path into one unwanted state.
    struct Case
    {
        const char* what;
        std::function<void()> make;
    };

    const Case cases[] {
        { "missing", [&] { file.deleteFile(); } },
        { "empty", [&] { file.replaceWithText (""); } },
        { "garbage", [&] { file.replaceWithText ("\x01\x02 not xml <<<"); } },
        { "foreign root", [&] { file.replaceWithText (R"(<Tessaroon windowX="5"/>)"); } },
        { "over 1 MiB", [&] {
              // The padding alone is 2 MiB, twice the limit the label names, while root and
              // attribute are valid, so only the size should make the read refuse it.
              file.replaceWithText (R"(<TessaroonStandalone windowX="5" pad=")" + juce::String::repeatedString ("x", 2 * 1024 * 1024)
                                    + R"("/>)"); } },
        { "a folder", [&] { file.deleteFile(); file.createDirectory(); } },
        { "a FIFO", [&] { file.deleteRecursively(); ::mkfifo (file.getFullPathName().toRawUTF8(), 0600); } },
    };

    // The cases run in order on the same path, so each step first undoes what the one before left,
    // as the FIFO case removes the folder recursively.
    for (const auto& c : cases)
    {
        c.make();
        // Every case must yield a null xml, whatever the cause.
        EXPECT_EQ (WindowSettingsFile::read (file, "TessaroonStandalone").xml, nullptr) << c.what;
    }
}
