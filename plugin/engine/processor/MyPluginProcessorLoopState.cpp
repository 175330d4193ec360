// The project's loop in the state: which loop a save names and carries (the current slot's record,
// or what a state gave while it stands), the loop's name for the editor, the default settings
// that carry no loop, and the player's reload from a state.

#include "engine/processor/MyPluginProcessor.h"

#include "engine/processor/AudioThreadScope.h"
#include "engine/player/LoopFiles.h"
#include "engine/files/MemoryBlockText.h"
#include "engine/processor/PlayerJobs.h"

#include <array>
#include <limits>
#include <optional>

using namespace PluginParameters;

namespace tessaroon
{

juce::String MyPluginProcessor::getPlayerFileName()
{
    const juce::ScopedLock state (stateLock);

    if (const auto loop = projectLoop (false))
        return playerFileNameFor (loop->source);

    const juce::ScopedLock sl (stringLock);
    return playerFileName;
}

void MyPluginProcessor::setPlayerFileContent (const juce::String& content)
{
    const juce::ScopedLock sl (stringLock);
    playerFileContent = content;
}

size_t MyPluginProcessor::embedLimitInBytes() const noexcept
{
    constexpr auto most = std::numeric_limits<size_t>::max() / 1024;
    return savePlayerThreshold <= 0 ? 0 : static_cast<size_t> (juce::jmin<juce::uint64> (static_cast<juce::uint64> (savePlayerThreshold), most)) * 1024;
}

void MyPluginProcessor::saveToXml (juce::XmlElement* parentElement, bool ownElement, bool recursive, int mode)
{
    const juce::ScopedLock state (stateLock);

    // The default settings and the program's state carry no loop: theirs is not read.
    if (getParam (playerFileContentIndex)->savesIn (mode))
    {
        if (const auto loop = projectLoop (true))
        {
            const juce::ScopedLock sl (stringLock);
            playerFileName = playerFileNameFor (loop->source);
            playerFileContent = loop->text;
        }
    }

    const juce::ScopedLock sl (stringLock);
    PluginProcessor::saveToXml (parentElement, ownElement, recursive, mode);
}

std::optional<MyPluginProcessor::LoopRecord> MyPluginProcessor::projectLoop (bool withText)
{
    // The audio thread switches slots without stateLock: what counts is the record of a slot that
    // is still current once its text is read.
    for (;;)
    {
        const int slot = currentPlayer;
        const SlotMark mark = slotMarks[static_cast<size_t> (slot)];

        if (stateGaveLoop && mark.stamp != stateStamp)
            return std::nullopt;

        LoopRecord loop;

        if (mark.holdsLoop)
            loop = { slotRecords[static_cast<size_t> (slot)].source, withText ? loopText (slot) : juce::String() };

        if (slot == currentPlayer)
            return loop;
    }
}

juce::String MyPluginProcessor::loopText (int slot)
{
    // A state's own text stays as it came; a working copy is read as it is now, and one that
    // cannot be read leaves the text last read for the same loop.
    auto& record = slotRecords[static_cast<size_t> (slot)];

    if (record.textFromState)
        return record.text;

    juce::FileInputStream in (playerFile (slot));
    juce::MemoryBlock bytes;
    const bool fits = in.openedOk() && static_cast<juce::uint64> (in.getTotalLength()) < embedLimitInBytes();

    if (fits)
        in.readIntoMemoryBlock (bytes);

    if (in.failedToOpen() || in.getStatus().failed())
    {
        const auto message = "its working copy could not be read: " + in.getStatus().getErrorMessage();
        juce::Logger::writeToLog ("State: the loop's audio is not stored: " + message);
        setStatusText ("Loop audio not stored in the project: " + message);
    }
    else
    {
        record.text = fits ? bytes.toBase64Encoding() : juce::String();
    }

    return record.text;
}

void MyPluginProcessor::loopSavedAs (const juce::File& file, LoopStamp stamp)
{
    // The loop that plays is in that file now; the save holds `lock`, so it still plays.
    const juce::ScopedLock sl (stateLock);
    const auto slot = static_cast<size_t> (currentPlayer.load());
    slotRecords[slot].source = file;

    if (! isOvertaken (stamp))
        slotMarks[slot] = { stamp, true };

    notifyParam (playerFileNameIndex, false);
}

juce::Result MyPluginProcessor::saveDefaultSettings()
{
    jassert (! AudioThreadScope::isActive());
    // The defaults describe a fresh instance: no loop comes with them.
    const std::array<Param*, 2> playerFields { getParam (playerFileNameIndex).get(), getParam (playerFileContentIndex).get() };

    for (auto* field : playerFields)
        field->saveInPreset = false;

    const auto file = defaultSettingsFile();
    const auto saved = saveToFile (file, true, {}, XmlMode::preset);

    for (auto* field : playerFields)
        field->saveInPreset = true;

    if (saved.wasOk())
        return saved;

    const auto message = "The default settings could not be saved to " + file.getFullPathName() + ": " + saved.getErrorMessage();
    juce::Logger::writeToLog ("Tessaroon: " + message);
    setStatusText (message);
    return juce::Result::fail (message);
}

void MyPluginProcessor::requestPlayerReload()
{
    // The loads, switches and clears begun before this state are overtaken by it.
    ++stateStamp;
    playerSwitchPending = clearPlayerPending = false;

    {
        const juce::ScopedLock sl (stringLock);
        stateGaveLoop = playerFileName.isNotEmpty() || playerFileContent.isNotEmpty();
    }

    // A state without a loop leaves the player as it is. Set before the check, as prepareToPlay
    // sets the rate before it looks at the flag: one of the two queues the reload.
    stateReloadPending = stateGaveLoop;

    if (stateGaveLoop && isLoadPrepared())
        queueJob (new ReloadPlayerFromState (*this));
}

void MyPluginProcessor::reloadPlayerFromState()
{
    jassert (! AudioThreadScope::isActive());

    if (! isLoadPrepared())
        return;

    LoopStamp stamp = 0;
    juce::String name, content;
    int bars = 0;

    {
        // What the latest bulk change set, taken together with its stamp. A state restored
        // before the first prepareToPlay (VST3 hosts do that) loads once the rate is known; of
        // several queued reloads the first does the work.
        const juce::ScopedLock sl (stateLock);

        if (! stateReloadPending.exchange (false))
            return;

        stamp = stateStamp;
        bars = playBars;
        const juce::ScopedLock text (stringLock);
        name = playerFileName;
        content = playerFileContent;
    }

    juce::File source (juce::File::isAbsolutePath (name) ? name : juce::String());

    // Text whose declared size does not match it, or that exceeds the limit, counts as none.
    juce::MemoryBlock bytes;
    const bool carried = content.isNotEmpty() && decodeMemoryBlockText (content, bytes, embedLimitInBytes());

    if (! carried && ! source.existsAsFile())
    {
        // Nothing to load: the player keeps what it holds, and the state keeps what it named
        // (a drive not mounted now may be there next time).
        loadFailed (name.isNotEmpty() ? name : juce::String ("The loop in the state"),
                    juce::Result::fail (content.isNotEmpty() ? "the audio text in the state is damaged" : "the file does not exist"));
        return;
    }

    loadStamped (source, carried ? std::make_unique<juce::MemoryInputStream> (std::move (bytes)) : nullptr, 0, bars, -1.0,
                 stamp, carried ? content : juce::String());
}

} // namespace tessaroon
