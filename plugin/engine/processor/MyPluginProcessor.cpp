// The processor object: construction and teardown, the parameter registry, the settings files,
// the reactions to parameter changes and the output naming. The audio side is in
// MyPluginProcessorAudio.cpp.

#include "engine/processor/MyPluginProcessor.h"

#include "engine/files/GuardedStringParam.h"
#include "engine/processor/AudioThreadScope.h"
#include "engine/processor/PlayerJobs.h"
#include "engine/timing/TempoLatch.h"

#include <CheckedFileOutput.h>
#include <EngineData.h>

#include <limits>
#include <utility>

using namespace PluginParameters;

namespace tessaroon
{

namespace
{
    using P = MyPluginProcessor;

    const juce::String defaultSettingsName { "DefaultSettings.xml" };

    /** Registry indices of the parameters whose change sets other parameters. */
    bool isMetaRegistryIndex (int index)
    {
        switch (index)
        {
            case P::playBarsIndex: case P::playUndoIndex: case P::playRedoIndex: case P::recBarsIndex:
            case P::rec1SaveIndex: case P::rec2SaveIndex: case P::rec1LoadToPlayIndex: case P::rec2LoadToPlayIndex:
            case P::clearPlayerIndex: case P::autoSaveOnStopIndex:
                return true;

            default:
                return index >= P::recBars1Index && index <= P::recBars16Index;
        }
    }

    /** The bar counts of the one-touch take-length switches recBars1 … recBars16. */
    constexpr int recBarsChoices[] { 1, 2, 3, 4, 6, 8, 12, 16 };
    /** Loop shifts in bars of playMinus4Bars … playPlus4Bars, then in beats of playMinus3Beats … playPlus3Beats. */
    constexpr int barShifts[] { -4, -3, -2, -1, 1, 2, 3, 4 };
    constexpr int beatShifts[] { -3, -2, -1, 1, 2, 3 };

    /** A parameter that output names follow, its variable and the copy jobs read. */
    struct NamingSwitch
    {
        int index;
        bool MyPluginProcessor::* value;
        std::atomic<bool> MyPluginProcessor::NamingSwitchCopies::* copy;
    };

    using C = MyPluginProcessor::NamingSwitchCopies;

    constexpr NamingSwitch namingSwitches[] {
        { P::contentFolderOnIndex, &P::contentFolderOn, &C::contentFolderOn },
        { P::bpmFolderOnIndex, &P::bpmFolderOn, &C::bpmFolderOn },
        { P::contentPrefixOnIndex, &P::contentPrefixOn, &C::contentPrefixOn },
        { P::addBarsIndex, &P::addBars, &C::addBars },
        { P::bpmSuffixOnIndex, &P::bpmSuffixOn, &C::bpmSuffixOn },
        { P::overwriteIndex, &P::overwrite, &C::overwrite },
        { P::autoSaveOnEndIndex, &P::autoSaveOnEnd, &C::autoSaveOnEnd },
        { P::autoSaveOnStopIndex, &P::autoSaveOnStop, &C::autoSaveOnStop },
        { P::rec1SaveIndex, &P::rec1Save, &C::rec1Save },
    };
}

//==============================================================================
juce::AudioProcessor::BusesProperties MyPluginProcessor::busLayout()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Outputs 3/4", juce::AudioChannelSet::stereo(), false);
}

MyPluginProcessor::MyPluginProcessor (bool initialise, Deployment where)
    : PluginProcessor ("Tessaroon", busLayout()),
      deployment (where),
      presets (settingsFolder (where), "xml")
{
    outputFolder = defaultOutputFolder().getFullPathName();

    migrateOldSettingsFolder();

    // The minimal look goes on OK and Cancel only; the panel and the settings page get the
    // plug-in look wherever they are shown, and the dialog's message keeps its viewer's look.
    dialog.setButtonLookAndFeel (&minimalFeel);
    dialog.menuLookAndFeel = &minimalFeel;
    midiControlComponent.setLookAndFeel (&lookAndFeel);
    settingsComponent.setLookAndFeel (&lookAndFeel);
    playerFileChanged = true;

    const char* const tags[] { "beats", "bass", "keys", "guitar", "brass", "instru", "fx" };
    std::copy (std::begin (tags), std::end (tags), contentPrefixes.begin());

    formatManager.registerBasicFormats();
    click = std::make_unique<Click> (formatManager, jobPool, EngineData::WoodBlockClick_wav, EngineData::WoodBlockClick_wavSize);

    // The views exist before the default settings load: its bulk apply sets their ranges.
    setUpViews();

    if (initialise)
    {
        PluginProcessor::initialise();
        loadDefaultSettings();
    }

    if (const auto folder = latchedOutputFolder(); folder != juce::File())
        addFileDefaultFolder = folder.getFullPathName();

    startModeTexts = { "Start with next host beat", "Start with next host bar", "Manual" };
    inputModeTexts = { "Auto", "Select Left Channel", "Select Right Channel" };
    // The page knows its processor from the start, so it follows changes whether or not a view
    // has shown it yet; a view gives it the processor again before showing it. A processor that
    // is not initialised has no parameters yet: its owner does this once it has registered them.
    if (initialise)
        settingsComponent.setProcessor (this);

    resolveOutputFolder (outputFolder, defaultOutputFolder()).createDirectory();

    working = std::make_unique<WorkingFolder> (juce::File::getSpecialLocation (juce::File::tempDirectory));
    workingFolder = working->getFolder();

    // The instance goes on without one: every take, load and copy then fails and says so.
    if (const auto trouble = workingFolderTrouble(); trouble.isNotEmpty())
    {
        juce::Logger::writeToLog (trouble);
        setStatusText (trouble);
    }

    takeCycle.setTakeFiles (working->recorderFile (0), working->recorderFile (1));

    for (size_t i = 0; i < recordingThumbnails.size(); ++i)
        recordingThumbnails[i].setTake (working->recorderFile (static_cast<int> (i)), recordingThumbnails[i].getDisplayEnd());

    latchSettings();
    updateOutputFile();
    mailbox.start();
}

MyPluginProcessor::~MyPluginProcessor()
{
    // A host may delete the plug-in in the middle of a run (an LV2 host never tells it of a
    // deactivation): its takes end as at a stop, and their saves are among those that finish.
    if (prepared)
        takeCycle.runEnded (takeOptions(), takeRunning, autoSaveOnStop);

    // Requests already made become jobs; nothing new is queued after them. A running load is
    // asked to stop at once and queued ones are dropped, while the takes that ended are closed
    // and saved on their own lane: however long either takes, it never waits for the other.
    // The players and the working folder outlive every job that could touch them.
    mailbox.stop();
    mailbox.deliverNow();
    jobPool.close();
    takeLane.close();
    takeCycle.shutdown(); // completes the takes whose saves wait for them
    takeLane.finish();
    jobPool.finish();
    click.reset();
    loopPlayback.release();
    working.reset();

    // An LV2 host deletes the plug-in on its own thread while the plug-in's message thread
    // delivers repaints and updates to these components: that thread waits from here until the
    // last member is gone. Taken only now: the jobs above may need the message thread to end.
    teardownLock.emplace();

    // The dialog outlives its contents (members destroyed in reverse order): it lets go first.
    dialog.detachContent();
    dialog.setButtonLookAndFeel (nullptr);
    dialog.menuLookAndFeel = nullptr;
    midiControlComponent.setLookAndFeel (nullptr);
}

void MyPluginProcessor::setUpViews()
{
    for (int i = 0; i < 2; ++i)
    {
        auto& playingView = playingThumbnails[static_cast<size_t> (i)];
        playingView = std::make_unique<PlayingThumbnail> (formatManager);
        playingView->setHost (this, i);
        recordingThumbnails[static_cast<size_t> (i)].setHost (this, i);
    }
}

juce::String MyPluginProcessor::workingFolderTrouble() const
{
    const auto& status = working->getStatus();
    return status.wasOk() ? juce::String() : "Working folder not ready: " + status.getErrorMessage();
}

void MyPluginProcessor::migrateOldSettingsFolder()
{
    const auto oldFolder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Tessaroon Presets");
    const auto oldFile = oldFolder.getChildFile (defaultSettingsName);

    if (! oldFile.existsAsFile())
        return;

    documentsFolder().createDirectory();

    // Anything else the user keeps in the old folder stays where it is.
    if (oldFile.moveFileTo (documentsFolder().getChildFile (defaultSettingsName))
        && oldFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
        oldFolder.deleteFile();
}

//==============================================================================
juce::File MyPluginProcessor::documentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Tessaroon");
}

juce::File MyPluginProcessor::settingsFolder (Deployment where)
{
    return documentsFolder().getChildFile (where == Deployment::program ? "Standalone" : "Plugin");
}

juce::File MyPluginProcessor::defaultSettingsFile() const
{
    return presets.getFolder().getChildFile (defaultSettingsName);
}

juce::File MyPluginProcessor::defaultOutputFolder()
{
    return documentsFolder().getChildFile ("Recordings");
}

//==============================================================================
void MyPluginProcessor::addParameters()
{
    // The program keeps its window's size in the range its window settings hold.
    const int maxUiSize = runsInProgram() ? 32767 : std::numeric_limits<int>::max();
    constexpr auto all = SaveType::all;

    addIntParam (lastUIWidthIndex, "lastUIWidth", false, all, &lastUIWidth, 0, maxUiSize);
    addIntParam (lastUIHeightIndex, "lastUIHeight", false, all, &lastUIHeight, 0, maxUiSize);
    addIntParam (playBarsIndex, "playBars", true, all, &playBars, 0, maxBarCount);
    addBoolParam (playMuteIndex, "playMute", true, all, &playMute);
    addFloatParam<LogWith0Map<float>> (playGainIndex, "playGain", true, all, &playGain, 0.001f, 8.0f);
    addBoolParam (sendToRecIndex, "sendToRec", true, all, &sendToRec);
    addSwitchParam (playSaveIndex, "playSave", true);
    addSwitchParam (playUndoIndex, "playUndo", true);
    addSwitchParam (playRedoIndex, "playRedo", true);
    addIntParam (recBarsIndex, "recBars", true, all, &recBars, 0, maxBarCount);
    addBoolParam (recMuteIndex, "recMute", true, all, &recMute);
    addFloatParam<LogWith0Map<float>> (recGainIndex, "recGain", true, all, &recGain, 0.001f, 8.0f);
    addBoolParam (rec1SaveIndex, "rec1Save", true, all, &rec1Save);
    addBoolParam (rec2SaveIndex, "rec2Save", true, all, &rec2Save);
    addBoolParam (rec1LoadToPlayIndex, "rec1LoadToPlay", true, all, &rec1LoadToPlay);
    addBoolParam (rec2LoadToPlayIndex, "rec2LoadToPlay", true, all, &rec2LoadToPlay);
    addSwitchParam (clearPlayerIndex, "clearPlayer", true);
    addIntParam<signed char> (endModeIndex, "endMode", false, all, &endMode, 0, 20);
    addBoolParam (ignore1AutoSaveIndex, "ignore1AutoSave", true, all, &ignore1AutoSave);
    addBoolParam (autoSaveOnStopIndex, "autoSaveOnStop", true, all, &autoSaveOnStop);
    addBoolParam (autoLoadIndex, "autoLoad", true, all, &autoLoad);
    addBoolParam (autoSaveOnEndIndex, "autoSaveOnEnd", true, all, &autoSaveOnEnd);
    addBoolParam (overwriteIndex, "overwrite", true, all, &overwrite);
    addBoolParam (bpmFolderOnIndex, "bpmFolderOn", true, all, &bpmFolderOn);
    addBoolParam (contentFolderOnIndex, "contentFolderOn", true, all, &contentFolderOn);
    addBoolParam (bpmSuffixOnIndex, "bpmSuffixOn", true, all, &bpmSuffixOn);
    addBoolParam (contentPrefixOnIndex, "contentPrefixOn", true, all, &contentPrefixOn);
    addBoolParam (addBarsIndex, "addBars", true, all, &addBars);
    // Jobs build output names from these while a state load may replace them.
    addParam (outputFolderIndex, std::make_shared<GuardedStringParam> ("outputFolder", all, &outputFolder, stringLock), true);
    addStringParam (dragAndDropFolderIndex, "dragAndDropFolder", false, all, &dragAndDropFolder);
    addParam (contentIndex, std::make_shared<GuardedStringParam> ("content", SaveType::stateOnly, &content, stringLock), true);
    addParam (fileNameIndex, std::make_shared<GuardedStringParam> ("fileName", all, &fileName, stringLock), true);
    addStringParam (addFileDefaultFolderIndex, "addFileDefaultFolder", false, all, &addFileDefaultFolder);
    // Jobs read the player's file name and audio: every write holds stringLock.
    addParam (playerFileNameIndex, std::make_shared<GuardedStringParam> ("playerFileName", all, &playerFileName, stringLock), true);
    addParam (playerFileContentIndex, std::make_shared<GuardedStringParam> ("playerFileContent", all, &playerFileContent, stringLock), true);
    addIntParam<long long> (savePlayerThresholdIndex, "savePlayerThreshold", false, all, &savePlayerThreshold, 0,
                            std::numeric_limits<long long>::max());
    addBoolParam (playTo34Index, "playTo34", true, all, &playTo34);
    addBoolParam (inputTo34Index, "inputTo34", true, all, &inputTo34);
    addIntParam (bitDepthIndex, "bitDepth", false, all, &bitDepth, 1, 256);
    addFloatParam<LogWith0Map<double>> (silenceThresholdIndex, "silenceThreshold", true, all, &silenceThreshold, 0.000001, 1.0);
    addBoolParam (crossFadeOnIndex, "crossFadeOn", false, all, &crossFadeOn);
    addFloatParam<IdentityMap<double>> (crossFadeLengthInSecIndex, "crossFadeLengthInSec", false, all,
                                        &crossFadeLengthInSec, 0.0, 0.5);

    for (int i = 0; i < static_cast<int> (std::size (recBarsChoices)); ++i)
        addSwitchParam (recBars1Index + i, "recBars" + juce::String (recBarsChoices[i]), true);

    for (int i = 0; i < static_cast<int> (std::size (barShifts)); ++i)
        addSwitchParam (playMinus4BarsIndex + i, (barShifts[i] < 0 ? "playMinus" : "playPlus")
                                                     + juce::String (std::abs (barShifts[i])) + "Bars", true);

    for (int i = 0; i < static_cast<int> (std::size (beatShifts)); ++i)
        addSwitchParam (playMinus3BeatsIndex + i, (beatShifts[i] < 0 ? "playMinus" : "playPlus")
                                                      + juce::String (std::abs (beatShifts[i])) + "Beats", true);

    addIntParam<signed char> (startModeIndex, "startMode", true, all, &startMode, 0, 20);
    addBoolParam (startButtonIndex, "startButton", true, all, &startButton);
    addBoolParam (recResetIndex, "recReset", true, all, &recReset);
    addIntParam<signed char> (inputModeIndex, "inputMode", true, all, &inputMode, 0, 20);
    addBoolParam (bpmSyncIndex, "bpmSync", false, all, &bpmSync);
    addFloatParam<IdentityMap<double>> (bpmIndex, "bpm", false, all, &bpm, -1.0, 1000.0);
    addIntParam (timeSigNumIndex, "timeSigNum", false, all, &timeSigNum, -1, 1000);
    addIntParam (timeSigDenIndex, "timeSigDen", false, all, &timeSigDen, -1, 1000);
    addSwitchParam (playPrevIndex, "playPrev", true);
    addSwitchParam (playNextIndex, "playNext", true);

    addStringParamArray (contentPrefixArrayIndex, "contentPrefixArray", false, all, contentPrefixes.data(), nullptr,
                         numContentPrefixes, false);
    addParamGroup (clickIndex, click.get());
}

bool MyPluginProcessor::isMetaParameterAt (int hostIndex) const
{
    if (! juce::isPositiveAndBelow (hostIndex, automatableGroups.size()) || automatableGroups[hostIndex] != this)
        return false;

    return isMetaRegistryIndex (automatableLocal[hostIndex]);
}

//==============================================================================
void MyPluginProcessor::loadDefaultSettings()
{
    jassert (! AudioThreadScope::isActive());
    const auto file = defaultSettingsFile();

    if (file.existsAsFile())
    {
        if (const auto loaded = loadFromFile (file, XmlMode::preset); loaded.failed())
        {
            tellFirstEditor ("The default settings were not loaded: " + loaded.getErrorMessage());
            return;
        }

        applyLoadedValuesSilently (true);
        return;
    }

    // A file saved in the parent folder (older versions, or by hand) is used from the next start on.
    const auto parentFile = presets.getFolder().getParentDirectory().getChildFile (defaultSettingsName);

    if (parentFile.existsAsFile())
        if (const auto copied = copyFileReplacing (parentFile, file); copied.failed())
            juce::Logger::writeToLog ("Tessaroon: " + parentFile.getFullPathName() + " was not copied for the next start: "
                                      + copied.getErrorMessage());
}

//==============================================================================
void MyPluginProcessor::notifyParam (int index, bool notifyGroup)
{
    getParam (index)->notifyValueChanged (notifyGroup, ChangeSource::program);
}

void MyPluginProcessor::clearToggle (bool& toggle, int index, Notification notification)
{
    if (! toggle)
        return;

    toggle = false;
    // The notification reaches the host and the editor, not parameterChanged.
    copyNamingSwitch (index);

    if (notification == Notification::later)
        notifyParamLater (index);
    else
        notifyParam (index, false);
}

void MyPluginProcessor::notifyParamLater (int index) noexcept
{
    if (! requestJob (JobRequest::of (JobRequest::Kind::notifyParam, index)))
        getParam (index)->changedForUi = true;
}

bool MyPluginProcessor::takeOverLoopBars()
{
    const bool loaded = playerLoaded.exchange (false);

    if (loaded)
    {
        recBars = playBars;
        takeBars = playBars;
        takeBeatCounter = loopBeatCounter;
        refreshOutputFile();
    }

    loopBars = playBars;
    updateLoop();
    return loaded;
}

void MyPluginProcessor::copyNamingSwitch (int paramIndex) noexcept
{
    for (const auto& naming : namingSwitches)
        if (naming.index == paramIndex)
            namingCopies.*naming.copy = this->*naming.value;
}

void MyPluginProcessor::copyNamingSwitches() noexcept
{
    for (const auto& naming : namingSwitches)
        namingCopies.*naming.copy = this->*naming.value;
}

void MyPluginProcessor::parameterChanged (int paramIndex, int /*source*/)
{
    // Before the reactions: the jobs they ask for name by the copies.
    copyNamingSwitch (paramIndex);

    if (reactToPlayerChange (paramIndex))
        return;

    switch (paramIndex)
    {
        case playBarsIndex:
            if (! running && takeOverLoopBars())
                notifyParam (recBarsIndex, false);

            return;

        case recBarsIndex:
            playerLoaded = false;

            if (running)
                return;

            takeBars = recBars;
            refreshOutputFile();
            setRecordingViewRange();
            return;

        case autoLoadIndex:
            autoLoadChanged = true;
            return;

        case autoSaveOnEndIndex: case autoSaveOnStopIndex:
            refreshOutputFile(); // which numbering the next save gets
            return;

        case overwriteIndex: case bpmFolderOnIndex: case contentFolderOnIndex: case bpmSuffixOnIndex:
        case contentPrefixOnIndex: case addBarsIndex: case outputFolderIndex: case contentIndex: case fileNameIndex:
            // Resolving the folder builds paths: the job takes the settings over, then names.
            requestJob (JobRequest::of (JobRequest::Kind::latchNaming));
            return;

        case recResetIndex:
            if (recReset)
                restartTakeAtNextBar = true;
            return;

        case silenceThresholdIndex:
            takeCycle.setSilenceThreshold (silenceThreshold);
            return;

        case bpmIndex:
            if (running)
                return;

            latchBpm();
            takeBars = recBars;
            loopBars = playBars;
            refreshOutputFile();
            setRecordingViewRange();
            updateLoop();
            return;

        case timeSigNumIndex: case timeSigDenIndex:
            if (running)
                return;

            latchTimeSignature();
            updateLoop();
            return;

        default:
            break;
    }

    if (paramIndex >= recBars1Index && paramIndex <= recBars16Index)
    {
        recBars = recBarsChoices[paramIndex - recBars1Index];
        notifyParam (recBarsIndex, true);
    }
    else if (paramIndex >= playMinus4BarsIndex && paramIndex <= playPlus4BarsIndex)
    {
        requestedShift += barShifts[paramIndex - playMinus4BarsIndex] * timeSigNum;
    }
    else if (paramIndex >= playMinus3BeatsIndex && paramIndex <= playPlus3BeatsIndex)
    {
        requestedShift += beatShifts[paramIndex - playMinus3BeatsIndex];
    }
}

void MyPluginProcessor::applyLoadedValues (bool force, bool setChanged, bool recursive)
{
    const juce::ScopedLock sl (stateLock);
    PluginProcessor::applyLoadedValues (force, setChanged, recursive);
}

void MyPluginProcessor::applyLoadedValuesSilently (bool recursive)
{
    const juce::ScopedLock sl (stateLock);
    PluginProcessor::applyLoadedValuesSilently (recursive);
}

void MyPluginProcessor::resetToDefaults (bool force, bool setChanged, bool recursive)
{
    const juce::ScopedLock sl (stateLock);
    PluginProcessor::resetToDefaults (force, setChanged, recursive);
}

void MyPluginProcessor::resetToDefaultsSilently (bool recursive)
{
    const juce::ScopedLock sl (stateLock);
    PluginProcessor::resetToDefaultsSilently (recursive);
}

void MyPluginProcessor::afterBulkChange()
{
    // A host sets states on its own threads: everything that reads files or decodes audio goes
    // to the job pool.
    latchSettings();
    refreshOutputFile();
    requestPlayerReload();
    loopBars = playBars;

    if (canRun (currentBpm, currentTimeSigNum, currentTimeSigDen))
        setPlayingViewRanges (loopSeconds());
}

void MyPluginProcessor::latchSettings()
{
    requestedShift = appliedShift = 0;
    firstAutoSaveSkipped = false;
    latchedStartMode = startMode;
    autoLoadChanged = true;

    takeBars = recBars;
    loopBars = playBars;

    if (isLatchableSignatureValue (timeSigNum) && isLatchableSignatureValue (timeSigDen))
    {
        currentTimeSigNum = timeSigNum;
        currentTimeSigDen = timeSigDen;
    }

    if (isLatchableTempo (bpm))
        currentBpm = bpm;

    copyNamingSwitches();
    latchNamingSettings();
    setRecordingViewRange();
    takeCycle.setSilenceThreshold (silenceThreshold);
}

bool MyPluginProcessor::latchTimeSignature()
{
    if (currentTimeSigNum == timeSigNum && currentTimeSigDen == timeSigDen)
        return false;

    if (! isLatchableSignatureValue (timeSigNum) || ! isLatchableSignatureValue (timeSigDen))
        return false;

    playBars = barsForTimeSignature (playBars, currentTimeSigNum, currentTimeSigDen, timeSigNum, timeSigDen);
    currentTimeSigNum = timeSigNum;
    currentTimeSigDen = timeSigDen;
    notifyParam (playBarsIndex, true);

    // The settings page shows the signature the engine runs in: the host's change marked it
    // when it came, which a refresh may have used up before it was taken over here.
    for (const int index : { timeSigNumIndex, timeSigDenIndex })
        getParam (index)->changedForUi = true;
    return true;
}

bool MyPluginProcessor::latchBpm()
{
    if (currentBpm == bpm || ! isLatchableTempo (bpm))
        return false;

    click->requestTriggersCleared();

    if (! bpmSetByLoad)
    {
        recBars = barsForTempo (recBars, currentBpm, bpm);
        playBars = barsForTempo (playBars, currentBpm, bpm);
        notifyParam (recBarsIndex, false);
        notifyParam (playBarsIndex, false);
    }

    currentBpm = bpm;
    bpmSetByLoad = false;
    return true;
}

TempoGrid MyPluginProcessor::workingGrid() const noexcept
{
    return { currentTimeSigNum, currentTimeSigDen, currentBpm, sampleRate };
}

double MyPluginProcessor::takeSeconds() const noexcept
{
    return workingGrid().secondsForBars (juce::jmax (1, takeBars.load()));
}

double MyPluginProcessor::loopSeconds() const noexcept
{
    return workingGrid().secondsForBars (loopBars);
}

void MyPluginProcessor::setRecordingViewRange()
{
    if (! running && canRun (currentBpm, currentTimeSigNum, currentTimeSigDen))
        recordingThumbnails[0].setDisplayEnd (takeSeconds());
}

void MyPluginProcessor::setPlayingViewRanges (double seconds)
{
    if (! canRun (currentBpm, currentTimeSigNum, currentTimeSigDen))
        return;

    for (auto& view : playingThumbnails)
        if (view != nullptr)
            view->setDisplayRange (juce::jmin (0.0, seconds), juce::jmax (0.0, seconds));
}

//==============================================================================
void MyPluginProcessor::latchNamingSettings()
{
    jassert (! AudioThreadScope::isActive());
    juce::String folderText, contentText;
    {
        const juce::ScopedLock sl (stringLock);
        folderText = outputFolder;
        contentText = content;
    }

    // The folder is resolved outside the lock: it builds paths.
    const auto folder = resolveOutputFolder (folderText, defaultOutputFolder());

    const juce::ScopedLock sl (stringLock);
    effectiveBpmFolderOn = namingCopies.bpmFolderOn;
    effectiveContentFolderOn = namingCopies.contentFolderOn;
    effectiveContent = contentText;
    effectiveOutputFolder = folder;
}

juce::File MyPluginProcessor::latchedOutputFolder() const
{
    const juce::ScopedLock sl (stringLock);
    return effectiveOutputFolder;
}

NamingSettings MyPluginProcessor::namingSettings() const
{
    NamingSettings settings;
    const juce::ScopedLock sl (stringLock);
    settings.outputFolder = effectiveOutputFolder;
    settings.contentFolderOn = effectiveContentFolderOn;
    settings.bpmFolderOn = effectiveBpmFolderOn;
    settings.content = effectiveContent;
    settings.contentPrefixOn = namingCopies.contentPrefixOn;
    settings.fileName = fileName;
    settings.addBars = namingCopies.addBars;
    settings.bpmSuffixOn = namingCopies.bpmSuffixOn;
    return settings;
}

juce::File MyPluginProcessor::getOutputFolder() const
{
    return namingSettings().folderFor (currentBpm, currentBpm);
}

juce::File MyPluginProcessor::getOutputFile (const juce::File& folder, int bars, bool overwriteExisting, double tempo) const
{
    const auto settings = namingSettings();
    return findFreeOutputFile (folder, settings.prefix(), settings.suffix (bars, tempo), Numbering::plainThenFrom002,
                               overwriteExisting);
}

OutputClaim MyPluginProcessor::claimOutputFile (int bars, double tempo, bool overwriteExisting, Numbering numbering) const
{
    jassert (! AudioThreadScope::isActive());
    // One reading: a folder, prefix and suffix from settings that change in between would name
    // the file after none of them.
    const auto settings = namingSettings();
    return tessaroon::claimOutputFile (settings.folderFor (currentBpm, tempo), settings.prefix(),
                                       settings.suffix (bars, tempo), numbering, overwriteExisting);
}

void MyPluginProcessor::updateOutputFile()
{
    jassert (! AudioThreadScope::isActive());
    const double tempo = currentBpm;
    const auto settings = namingSettings();
    // Takes saved by the take cycle are always numbered; the Save buttons' files only when the
    // plain name is taken.
    const auto numbering = takesSavedAutomatically() ? Numbering::alwaysFrom000 : Numbering::plainThenFrom002;
    setPendingOutputFile (findFreeOutputFile (settings.folderFor (tempo, tempo), settings.prefix(),
                                              settings.suffix (takeBars, tempo), numbering, namingCopies.overwrite));
}

bool MyPluginProcessor::takesSavedAutomatically() const noexcept
{
    return namingCopies.autoSaveOnEnd || namingCopies.autoSaveOnStop || namingCopies.rec1Save;
}

juce::File MyPluginProcessor::getPendingOutputFile() const
{
    const juce::SpinLock::ScopedLockType sl (pendingOutputLock);
    return pendingOutputFile;
}

void MyPluginProcessor::setPendingOutputFile (const juce::File& file)
{
    {
        const juce::SpinLock::ScopedLockType sl (pendingOutputLock);
        pendingOutputFile = file;
    }

    outputFileChanged = true;
}

WaveformHost::DragAndDropFolder MyPluginProcessor::getDragAndDropFolder()
{
    const auto workingRoot = working->dragAndDropRoot();
    const auto root = dragAndDropRootFor (dragAndDropFolder, workingRoot);
    return { root.getChildFile (juce::Time::getCurrentTime().formatted ("%Y_%m_%d_%H_%M_%S")),
             root == workingRoot ? DragAndDropRoot::workingFolder : DragAndDropRoot::chosenFolder };
}

bool MyPluginProcessor::queueJob (juce::ThreadPoolJob* job, bool deleteWhenFinished)
{
    jassert (! AudioThreadScope::isActive());
    return jobPool.queue (job, deleteWhenFinished);
}

bool MyPluginProcessor::requestTakeJob (const StopRecorder::Request& request)
{
    return requestJob (JobRequest::closeTake (request));
}

OutputClaim MyPluginProcessor::claimTakeFile (int bars, double bpm, bool overwriteExisting)
{
    return claimOutputFile (bars, bpm, overwriteExisting, Numbering::alwaysFrom000);
}

void MyPluginProcessor::reportFromTakeJob (const juce::String& message)
{
    ++takeFailures;
    juce::Logger::writeToLog ("StopRecorder: " + message);
    setStatusText (message);
}

void MyPluginProcessor::takeDropped() noexcept
{
    // A full mailbox loses only this request: the next report counts this take too.
    requestJob (JobRequest::of (JobRequest::Kind::reportDroppedTakes));
}

void MyPluginProcessor::reportDroppedTakes()
{
    const int total = takeCycle.getTakesDropped();
    const int fresh = total - droppedTakesReported;

    if (fresh <= 0)
        return;

    droppedTakesReported = total;
    const auto message = juce::String (fresh) + (fresh == 1 ? " take" : " takes") + " dropped (" + juce::String (total)
                         + " in all): the recorder was still writing earlier takes, as when a host renders faster "
                           "than real time without declaring an offline render";
    juce::Logger::writeToLog ("Take cycle: " + message);
    setStatusText (message);
}

void MyPluginProcessor::afterDeliveries (int refused)
{
    const int refusedTakes = takeCycle.getTakeJobsRefused();
    const int freshTakes = refusedTakes - takeJobsRefusedReported;
    takeJobsRefusedReported = refusedTakes;

    if (refused <= 0 && freshTakes <= 0)
        return;

    juce::String message;

    if (refused > 0)
        message << refused << (refused == 1 ? " request" : " requests") << " for file work refused, as the engine's queue was full";

    if (freshTakes > 0)
        message << (message.isEmpty() ? "" : "; ") << freshTakes << (freshTakes == 1 ? " take that ended was" : " takes that ended were")
                << " not saved for it";

    juce::Logger::writeToLog ("Engine: " + message);
    setStatusText (message);
}

bool MyPluginProcessor::requestJob (const JobRequest& request) noexcept
{
    return mailbox.post (request);
}

void MyPluginProcessor::deliverRequests()
{
    jassert (! AudioThreadScope::isActive());
    mailbox.deliverNow();
}

bool MyPluginProcessor::jobsIdle()
{
    deliverRequests();
    // A running job may make a request and finish between the two looks: the mailbox is looked
    // at last.
    return takeLane.isIdle() && jobPool.isIdle() && mailbox.isIdle();
}

JobLane::Mark MyPluginProcessor::endRunNow()
{
    jassert (! AudioThreadScope::isActive());
    {
        const juce::ScopedLock sl (getCallbackLock());
        endRun (RunEnd::stop);
    }

    // The ended take's job goes onto its lane now, ahead of the mark.
    deliverRequests();
    return takeLane.queueMark();
}

void MyPluginProcessor::deliver (const JobRequest& request)
{
    using Kind = JobRequest::Kind;

    switch (request.kind)
    {
        case Kind::stopRecorder:      takeLane.queue (new StopRecorder (takeCycle.jobHost(), request.stop)); return;
        case Kind::savePlayer:        queueJob (new SavePlayer (*this)); return;
        case Kind::undoPlayer:        queueJob (new UndoPlayer (*this)); return;
        case Kind::redoPlayer:        queueJob (new RedoPlayer (*this)); return;
        case Kind::saveBuffer1:       takeLane.queue (new SaveBuffer1 (*this, request.index, request.take, request.flag)); return;
        case Kind::saveBuffer2:       takeLane.queue (new SaveBuffer2 (*this, request.index, request.take, request.flag)); return;
        case Kind::clearPlayer:       queueJob (new ClearPlayer (*this)); return;
        case Kind::loadTake:          queueJob (new LoadFile (*this, request.index, describeTake (request.index))); return;
        case Kind::copyTakeToPlayer:  queueJob (new CopyFileUpdateThumb (*this, request.index, request.take, request.flag)); return;
        case Kind::keepReplacedLoops: queueJob (new DeleteFileToUndo (*this)); return;
        case Kind::playStep:          queueJob (new PlayStep (*this, request.index)); return;
        case Kind::refreshOutputName: takeLane.queue (new RefreshOutputName (*this, false)); return;
        case Kind::latchNaming:       takeLane.queue (new RefreshOutputName (*this, true)); return;
        case Kind::reportNoHostTempo: juce::Logger::writeToLog (noHostTempoMessage); return;
        case Kind::reportDroppedTakes: reportDroppedTakes(); return;
        case Kind::notifyParam:       notifyParam (request.index, false); return;
    }
}

//==============================================================================
namespace
{
    // Written once at start-up, read whenever a host opens an editor.
    std::atomic<MyPluginProcessor::EditorFactory> editorFactory { nullptr };
}

void MyPluginProcessor::setEditorFactory (EditorFactory factory) noexcept
{
    editorFactory.store (factory);
}

juce::AudioProcessorEditor* MyPluginProcessor::createEditor()
{
    auto* factory = editorFactory.load();
    auto* editor = factory != nullptr ? factory (*this) : new juce::GenericAudioProcessorEditor (*this);

    // An editor shows the notices that come after it opens: each one is told of a missing folder,
    // the first one of what went wrong before it.
    if (const auto trouble = workingFolderTrouble(); trouble.isNotEmpty())
        setStatusText (trouble);

    if (noticeForFirstEditor.isNotEmpty())
        setStatusText (std::exchange (noticeForFirstEditor, {}));

    return editor;
}

bool MyPluginProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    for (const auto* buses : { &layout.inputBuses, &layout.outputBuses })
        for (const auto& set : *buses)
            if (set.size() > 2)
                return false;

    return ! layout.getMainInputChannelSet().isDisabled() && ! layout.getMainOutputChannelSet().isDisabled();
}

std::optional<WaveformHost::DragSource> MyPluginProcessor::getRecordingDragSource (int viewIndex)
{
    // View 0 shows the running take, view 1 the previous one.
    const int running = currentRecorder;
    const auto& recorder = takeCycle.getRecorder (viewIndex == 0 ? running : 1 - running);

    if (autoLoad || ! recorder.holdsTake (recorder.getGeneration()))
        return std::nullopt;

    const int bars = viewIndex == 0 ? juce::jmax (1, takeBars.load()) : recorder.getTakeBarCount();
    const bool haveGrid = canRun (currentBpm, currentTimeSigNum, currentTimeSigDen);
    return DragSource { recorder.getFile(), bars, currentBpm, haveGrid ? workingGrid().nearestSamplesForBars (bars) : recorder.getTakeLength(),
                        recorder.getGeneration() };
}

std::optional<WaveformHost::DragSource> MyPluginProcessor::getPlayerDragSource (int slot)
{
    if (slot != currentPlayer || ! loopPlayback.hasPlayer() || ! canRun (currentBpm, currentTimeSigNum, currentTimeSigDen))
        return std::nullopt;

    // The version is read before the copy reads the file: audio replaced meanwhile is copied anew.
    const auto version = loopPlayback.getSlotVersion (slot);
    return DragSource { working->playerFile (slot), loopBars, currentBpm, workingGrid().nearestSamplesForBars (loopBars), version };
}

void MyPluginProcessor::loadDroppedFile (int, const juce::File& file)
{
    // A dropped file is loaded with tempo detection and can be undone.
    queueJob (new LoadFile (*this, file, 1, -2.0));
}

void MyPluginProcessor::dragCopyFailed (const juce::String& message)
{
    juce::Logger::writeToLog ("Drag and drop: " + message);
    setStatusText ("Drag copy not made: " + message);
}

} // namespace tessaroon
