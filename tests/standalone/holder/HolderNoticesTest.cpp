// What the holder tells the musician before the program's window opens reaches the status line
// of the editor the window then makes, as well as the log.

#include "holder/FakeAudioDevice.h"

#include <editor/EditorFactory.h>
#include <editor/MyPluginUi.h>
#include <standalone/holder/StandalonePluginHolder.h>
#include <standalone/holder/WindowSettingsFile.h>

#include <Renders.h>
#include <TestSupport.h>

#include <gtest/gtest.h>

using namespace tessaroon;
using namespace tessaroon::test;
using standalone::StandalonePluginHolder;

// Each case makes WindowSettings.xml unreadable, and in the second case DefaultSettings.xml too.
// It then checks that the holder logs the window notice and that only the first editor made shows
// it on its status line, led by the defaults notice when both files fail.
TEST (HolderNotices, aWindowSettingsFileThatCannotBeReadIsLoggedAndToldByTheFirstEditor)
{
    const auto windowSettings = standalone::WindowSettingsFile::location();
    const auto defaults = MyPluginProcessor::settingsFolder (MyPluginProcessor::Deployment::program).getChildFile ("DefaultSettings.xml");
    const juce::String windowTold ("The window settings were not loaded, the defaults apply: " + windowSettings.getFullPathName());
    const juce::String defaultsTold ("The default settings were not loaded: " + defaults.getFullPathName());

    struct Case
    {
        const char* what;
        bool defaultsUnreadable;
        juce::String told; ///< how the first editor's status line begins
    };

    const Case cases[] {
        { "the window settings alone", false, windowTold },
        { "the default settings too", true, defaultsTold },
    };

    installEditorFactory();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        for (const auto& file : { windowSettings, defaults })
        {
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            // The window settings always get text that is not XML; the defaults get it only when
            // the case asks, otherwise a bare root element.
            ASSERT_TRUE (file.replaceWithText (file == windowSettings || c.defaultsUnreadable ? "\x01\x02 not xml <<<" : "<Tessaroon/>"));
        }

        // The logger exists before the holder, so notices written while the holder is being built
        // are captured.
        CapturingLogger log;
        StandalonePluginHolder holder (oneFakeCard());
        auto& plugin = holder.getHost().getPlugin();
        EXPECT_TRUE (log.messages.joinIntoString ("\n").contains (windowTold)) << log.messages.joinIntoString ("\n");

        // The window makes its editor once the holder is there.
        for (const bool first : { true, false })
        {
            std::unique_ptr<MyPluginUi> editor (dynamic_cast<MyPluginUi*> (plugin.createEditorIfNeeded()));
            ASSERT_NE (editor, nullptr);
            // One timer tick is run by hand, so whatever the editor does on its timer has happened
            // before the status line is read.
            editor->timerCallback();
            const auto& line = editor->getStatusLine();
            // The second editor, made after the first is gone, has its status line hidden: the
            // notice is told once.
            EXPECT_EQ (line.isVisible(), first);

            if (first)
            {
                editor->setSize (840, 594);
                writeRender (*editor, juce::File (TESSAROON_RENDER_FOLDER), juce::String ("first-editor-tells-") + c.what);
                // When both files fail, the line starts with the defaults notice and still
                // contains the window notice, so both reach the musician together.
                EXPECT_TRUE (line.getText().startsWith (c.told)) << line.getText();
                EXPECT_TRUE (line.getText().contains (windowTold)) << line.getText();
            }

            // The plug-in is told of the deletion before the unique_ptr deletes the editor, so the
            // next createEditorIfNeeded makes a new editor instead of returning this one.
            plugin.editorBeingDeleted (editor.get());
        }
    }
}
