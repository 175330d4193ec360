// The presets group: its folder is made writable for its owner only, never through a link.

#include "FixtureProcessor.h"
#include "TestSupport.h"

#include <sys/stat.h>

using namespace PluginParameters;
using namespace tessaroon::test;

namespace
{
    // Uses lstat so a symbolic link reports its own mode, not its target's; masking with 07777
    // drops the file-type bits so the result compares directly with octal modes such as 0644.
    mode_t modeOf (const juce::File& f)
    {
        struct stat info {};
        ::lstat (f.getFullPathName().toRawUTF8(), &info);
        return info.st_mode & 07777;
    }

    void chmodTo (const juce::File& f, mode_t mode)
    {
        ::chmod (f.getFullPathName().toRawUTF8(), mode);
    }
}

TEST (Presets, makesAReadOnlySettingsFileWritableForItsOwnerOnly)
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto folder = documents.getChildFile ("Tessaroon/Plugin");
    const auto settings = folder.getChildFile ("DefaultSettings.xml");
    ASSERT_TRUE (folder.createDirectory());
    settings.replaceWithText ("<Tessaroon/>");

    const auto outside = documents.getChildFile ("outside.xml");
    outside.replaceWithText ("<Other/>");
    // Puts link.xml inside the presets folder, pointing at a file outside it, so the test can see
    // whether Presets changes modes through the link.
    ASSERT_TRUE (outside.createSymbolicLink (folder.getChildFile ("link.xml"), true));

    chmodTo (settings, 0444);
    chmodTo (outside, 0444);
    // Everything starts read-only: the settings file and the link's target at 0444, the folder at
    // 0555.
    chmodTo (folder, 0555);

    // Constructing Presets is the step expected to change the modes checked below.
    Presets presets (folder, "xml");

    EXPECT_EQ (presets.getFolder(), folder);
    EXPECT_EQ (presets.name, "Presets");
    EXPECT_EQ (presets.defaultName, "NewPreset");
    EXPECT_EQ (modeOf (settings), 0644u);
    EXPECT_EQ (modeOf (folder), 0755u);
    EXPECT_EQ (modeOf (outside), 0444u) << "a linked file is not touched";

    FixtureProcessor p;
    p.recBars = 3;
    EXPECT_TRUE (p.saveToFile (settings, true, {}, XmlMode::preset)) << "saving the defaults over it succeeds";
    // Makes the linked file owner-writable again once the checks are done.
    chmodTo (outside, 0644);
}

TEST (Presets, addsNothingToTheTree)
{
    // The folder is never created here; addParameters must still add no parameters and no child
    // groups.
    Presets presets (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("none"), "xml");
    presets.addParameters();

    EXPECT_TRUE (presets.params.isEmpty());
    EXPECT_TRUE (presets.childGroups.isEmpty());
}
