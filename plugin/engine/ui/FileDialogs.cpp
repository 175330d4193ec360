/*
 * Opens file and folder choosers asynchronously through JUCE. A maker held in one function-local
 * static is consulted first by create(), so tests can substitute their own FileDialogs subclass.
 */
#include "engine/ui/FileDialogs.h"

namespace tessaroon
{

namespace
{
    FileDialogs::Maker& installedMaker()
    {
        static FileDialogs::Maker maker;
        return maker;
    }
}

std::unique_ptr<FileDialogs> FileDialogs::create()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto& maker = installedMaker())
        return maker();

    // Reached when the installed maker is empty, since a std::function without a target tests
    // false.
    return std::make_unique<FileDialogs>();
}

void FileDialogs::setMaker (Maker maker)
{
    JUCE_ASSERT_MESSAGE_THREAD
    installedMaker() = std::move (maker);
}

void FileDialogs::chooseFileToOpen (const juce::String& title, const juce::File& start,
                                    const juce::String& patterns, Callback callback)
{
    launch (title, start, patterns,
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
            std::move (callback));
}

void FileDialogs::chooseFolder (const juce::String& title, const juce::File& start, Callback callback)
{
    // The pattern "*" filters nothing here; the flags ask for directories rather than files.
    launch (title, start, "*",
            juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
            std::move (callback));
}

void FileDialogs::launch (const juce::String& title, const juce::File& start, const juce::String& patterns,
                          int flags, Callback callback)
{
    // A new chooser replaces one still open; the old one's callback then never runs. The
    // chooser lives in this object, so deleting the owner closes it.
    chooser = std::make_unique<juce::FileChooser> (title, start, patterns, true, false);
    // The callback is moved into the lambda and receives FileChooser::getResult(), an empty File
    // when the user cancelled.
    chooser->launchAsync (flags, [done = std::move (callback)] (const juce::FileChooser& fc)
                          { done (fc.getResult()); });
}

} // namespace tessaroon
