#pragma once

#include "engine/timing/BeatGrid.h"
#include "engine/click/Click.h"
#include "engine/timing/HostTransport.h"
#include "engine/timing/TempoGrid.h"
#include "engine/recording/InputRing.h"
#include "engine/threads/JobLane.h"
#include "engine/processor/JobMailbox.h"
#include "engine/processor/LoopPlayback.h"
#include "engine/processor/LoopPlaybackHost.h"
#include "engine/files/OutputNaming.h"
#include "engine/processor/PlayerJobHost.h"
#include "engine/settings/SettingsComponent.h"
#include "engine/processor/TakeCycle.h"
#include "engine/player/UndoHistory.h"
#include "engine/views/WaveformHost.h"
#include "engine/files/WorkingFolder.h"
#include "engine/views/PlayingThumbnail.h"
#include "engine/views/RecordingThumbnail.h"
#include "engine/views/RecordingWaveformFeed.h"
#include "look/MinimalFeel.h"
#include "look/MyLookAndFeel.h"

#include <DialogComponent.h>
#include <DialogComponentText.h>
#include <MidiControlComponent.h>
#include <ParamGroups.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

namespace tessaroon
{

/**
    The plug-in's audio processor and the root group of its parameter tree.

    It owns everything the engine works with: the take cycle with its recorders, the player
    slots, the metronome group, the engine's job pool, the block buffers, the waveform views, the
    dialog and settings page an editor borrows, and the look-and-feels.

    Threads, and who calls what:
    - the host's (or the program's) message thread: prepareToPlay, releaseResources (while no
      block runs), createEditor, the editor's and the views' calls, loadDefaultSettings and
      saveDefaultSettings;
    - construction and destruction: the thread that creates the plug-in, which in an LV2 host is
      not the plug-in's message thread; the factory builds it under the message lock, and the
      destructor takes that lock before the components are torn down (teardownLock);
    - the host's audio thread: processBlock, and host automation, which arrives on the audio
      thread before processBlock (JUCE's VST3 and LV2 wrappers apply it just before the block,
      outside the block's AudioThreadScope); MIDI-learned changes and the engine's own
      notifications inside processBlock;
    - parameterChanged: on the thread of the change, which may be the audio thread without this
      processor knowing it. It therefore never allocates, locks or touches a file: file work goes
      as a plain request through requestJob, whatever the thread;
    - setStateInformation, getStateInformation, afterBulkChange: a host thread that is not the
      audio thread;
    - the mailbox's courier thread: deliver, which builds the requested jobs and queues them;
    - the two job lanes, each one thread: takeLane closes and saves takes (StopRecorder,
      SaveBuffer1, SaveBuffer2) and takes the naming settings over (RefreshOutputName) before the
      takes that end after a change; jobPool, the player lane, runs the rest of the file work
      (loads, conversions, the loop's saves and files, LoadClick). A take is thus saved however
      long a load runs; a job of one lane that needs a take waits for the take, not for the lane.
    Parameter values are plain variables read without locks; the working values other threads read
    and the flags an editor polls are atomics, and so are the copies of the parameters that output
    names follow, which jobs read in their place; the pending output name has its own lock.
    Functions tagged [message] or [job] assert that they are not on the audio thread.
*/
class MyPluginProcessor : public PluginParameters::PluginProcessor,
                          private WaveformHost,
                          private JobMailbox::Courier,
                          private TakeCycleHost,
                          private LoopPlaybackHost,
                          private PlayerJobHost
{
public:
    /** The registry: the index under which each root parameter is registered. */
    enum ParamIndex
    {
        lastUIWidthIndex,
        lastUIHeightIndex,
        playBarsIndex,
        playMuteIndex,
        playGainIndex,
        sendToRecIndex,
        playSaveIndex,
        playUndoIndex,
        playRedoIndex,
        recBarsIndex,
        recMuteIndex,
        recGainIndex,
        rec1SaveIndex,
        rec2SaveIndex,
        rec1LoadToPlayIndex,
        rec2LoadToPlayIndex,
        clearPlayerIndex,
        endModeIndex,
        ignore1AutoSaveIndex,
        autoSaveOnStopIndex,
        autoLoadIndex,
        autoSaveOnEndIndex,
        overwriteIndex,
        bpmFolderOnIndex,
        contentFolderOnIndex,
        bpmSuffixOnIndex,
        contentPrefixOnIndex,
        addBarsIndex,
        outputFolderIndex,
        dragAndDropFolderIndex,
        contentIndex,
        fileNameIndex,
        addFileDefaultFolderIndex,
        playerFileNameIndex,
        playerFileContentIndex,
        savePlayerThresholdIndex,
        playTo34Index,
        inputTo34Index,
        bitDepthIndex,
        silenceThresholdIndex,
        crossFadeOnIndex,
        crossFadeLengthInSecIndex,
        recBars1Index,
        recBars2Index,
        recBars3Index,
        recBars4Index,
        recBars6Index,
        recBars8Index,
        recBars12Index,
        recBars16Index,
        playMinus4BarsIndex,
        playMinus3BarsIndex,
        playMinus2BarsIndex,
        playMinus1BarsIndex,
        playPlus1BarsIndex,
        playPlus2BarsIndex,
        playPlus3BarsIndex,
        playPlus4BarsIndex,
        playMinus3BeatsIndex,
        playMinus2BeatsIndex,
        playMinus1BeatsIndex,
        playPlus1BeatsIndex,
        playPlus2BeatsIndex,
        playPlus3BeatsIndex,
        startModeIndex,
        startButtonIndex,
        recResetIndex,
        inputModeIndex,
        bpmSyncIndex,
        bpmIndex,
        timeSigNumIndex,
        timeSigDenIndex,
        playPrevIndex,
        playNextIndex,
        numRegistryParams
    };

    /** Child groups of the root, in registration order. */
    enum ChildIndex { contentPrefixArrayIndex, clickIndex };

    static constexpr int numContentPrefixes = 1000;
    /** The longest take or loop in bars: the top of recBars' and playBars' range. */
    static constexpr int maxBarCount = 100000;

    /** Where the processor runs: as a plug-in in a host, or inside Tessaroon's own program,
        which hosts it. It chooses the settings folder and the range of the editor's size. */
    enum class Deployment { plugin, program };

    /** Builds the processor; with initialise the parameter tree is registered and
        "DefaultSettings.xml" loaded here (the plug-in), without it the owner does both (the
        standalone program). Quick: the LV2 wrapper runs it at build time. */
    explicit MyPluginProcessor (bool initialise, Deployment where = Deployment::plugin);
    /** Stops a running load at once and drops the queued ones, ends a run still going as a stop
        would for its takes, closes the recorders and lets every take that ended be saved (and
        the loop saves asked for), however slow the disk, then deletes the players and the
        working folder. */
    ~MyPluginProcessor() override;

    //==============================================================================
    // Parameter tree.

    void addParameters() override;
    void parameterChanged (int paramIndex, int source) override;
    void afterBulkChange() override;
    /** The bulk changes of the tree (a state, the default settings, a preset, a reset) hold
        stateLock while they write the parameter variables and react to them. [message, host] */
    void applyLoadedValues (bool force, bool setChanged, bool recursive) override;
    void applyLoadedValuesSilently (bool recursive) override;
    void resetToDefaults (bool force, bool setChanged, bool recursive) override;
    void resetToDefaultsSilently (bool recursive) override;
    /** Loads <settings folder>/"DefaultSettings.xml", or copies one from its parent folder for the
        next start. A file that cannot be read or is not a settings document changes nothing; it
        is logged, and the first editor that opens tells it once. [message] */
    void loadDefaultSettings();
    /** Copies the live settings into the working members (lengths, tempo, time signature, naming);
        the output name shown is worked out separately (updateOutputFile), since that looks at
        the output folder. [message, or the thread of a bulk load] */
    void latchSettings();
    /** Takes the naming settings over (output folder, folder switches, content tag); builds
        paths. [message, job] */
    void latchNamingSettings() override;
    /** Takes over timeSigNum/timeSigDen as the working time signature; true when it changed.
        Values that cannot be run on are never taken over. [audio at a take boundary, or any
        thread while stopped] */
    bool latchTimeSignature();
    /** Takes over bpm as the working tempo; true when it changed. [as latchTimeSignature] */
    bool latchBpm();
    /** Whether the parameter with that host index sets other parameters when it changes. */
    bool isMetaParameterAt (int hostIndex) const override;

    //==============================================================================
    // Audio.

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return 0.0; }
    void reset() override {}
    bool hasEditor() const override { return true; }
    /** The installed editor factory's editor, else JUCE's generic one. [message] */
    juce::AudioProcessorEditor* createEditor() override;

    /** Makes the editor: the engine does not know the editor's classes, so the plug-in and the
        program install its factory once at start-up, before any editor is made. [any] */
    using EditorFactory = juce::AudioProcessorEditor* (*) (MyPluginProcessor&);
    static void setEditorFactory (EditorFactory factory) noexcept;
    /** No bus above two channels; main input and main output never disabled. */
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    //==============================================================================
    // Working folder and output naming.

    /** <Documents>/"Tessaroon". */
    static juce::File documentsFolder();
    /** Where "DefaultSettings.xml" lives: <Documents>/"Tessaroon"/"Plugin", or
        <Documents>/"Tessaroon"/"Standalone" in the program. */
    static juce::File settingsFolder (Deployment where = Deployment::plugin);
    /** This processor's "DefaultSettings.xml", in its presets' folder. [message] */
    juce::File defaultSettingsFile() const;
    /** Whether the processor runs inside Tessaroon's own program. [any] */
    bool runsInProgram() const noexcept { return deployment == Deployment::program; }
    /** <Documents>/"Tessaroon"/"Recordings". */
    static juce::File defaultOutputFolder();

    /** The naming settings: latched folder settings, live name settings. Takes stringLock. [any but audio] */
    tessaroon::NamingSettings namingSettings() const;
    /** The output folder as latchNamingSettings resolved it. Takes stringLock. [any but audio] */
    juce::File latchedOutputFolder() const;
    /** The folder for audio at the working tempo. [any but audio] */
    juce::File getOutputFolder() const;
    /** The name a save into folder would get now (plain name, then 002, 003 …); only looks. */
    juce::File getOutputFile (const juce::File& folder, int bars, bool overwriteExisting, double bpm) const override;
    /** Claims the name for audio of `bars` bars at `bpm` in its folder by creating it exclusively,
        numbered as asked, from one reading of the naming settings. [job, message] */
    OutputClaim claimOutputFile (int bars, double bpm, bool overwriteExisting, tessaroon::Numbering numbering) const;
    /** pendingOutputFile = the name the next save would get; raises outputFileChanged. */
    void updateOutputFile() override;
    /** Whether the take cycle saves takes without a click: the next save is a take's. Reads the
        parameters' copies. [any] */
    bool takesSavedAutomatically() const noexcept;
    /** A folder for one drag-and-drop copy, not created: <root>/<local time to the second>, the
        root being <dragAndDropFolder>/"Tessaroon-DragAndDrop" when a folder is chosen, else the
        working folder's "DragAndDrop"; with the root it lies below. [message] */
    DragAndDropFolder getDragAndDropFolder() override;

    /** "Next file": the name the take being recorded (or the next one) gets when it is saved,
        numbered as the take cycle numbers its saves while it saves takes by itself
        (autoSaveOnEnd, autoSaveOnStop or rec1Save on), else the plain name its Save button gives
        it. The loop's Save and a finished take's Save name their own audio and tell what they
        wrote (reportSave). [any thread] */
    juce::File getPendingOutputFile() const;
    void setPendingOutputFile (const juce::File& file);

    /** The engine as the player's jobs see it: what a LoadFile job is built on. */
    PlayerJobHost& playerJobHost() noexcept { return *this; }

    /** Queues a job on the player lane (jobPool), deleted when done if deleteWhenFinished;
        refused (and then deleted likewise) once teardown began. Allocates and locks. [message, job] */
    bool queueJob (juce::ThreadPoolJob* job, bool deleteWhenFinished = true);

    /** The working tempo and time signature at the current sample rate. [any] */
    tessaroon::TempoGrid workingGrid() const noexcept;

    /** Asks for file work: the request goes into the mailbox, and the job it stands for is built
        and queued on its lane by the mailbox's courier, in the order of the requests. False when
        the mailbox was full. [any, real-time safe] */
    bool requestJob (const JobRequest& request) noexcept;
    /** Queues the jobs of every request made so far, on the calling thread. [message, job] */
    void deliverRequests();
    /** Whether no request waits in the mailbox and no job in either lane. [message, job] */
    bool jobsIdle();

    /** Ends the run as a stop of the transport (or of the Play button) does, from outside the
        blocks: for a program that quits while a run goes. The running take is completed with
        silence and saved when "Save on stop" or its own "Save" asks for it, and a take whose
        last sample was written is saved as a take end decides ("Save every take", "Skip first
        take"). It holds the callback lock, which hosts and the program's graph hold around
        processBlock, so a block in progress ends first; a block after it starts a new run when
        the transport or the Play button still says so, so the caller stops the blocks first.
        Returns a mark on the take lane, passed once the ended run's takes and every take save
        or close asked for before are done: saved, or failed and reported in the log and the
        status text (getLatestNotice). Waiting on it never needs the message thread. [message] */
    JobLane::Mark endRunNow();

    /** When a notification reaches the host and the editor: now, on the calling thread, or later,
        on the mailbox's courier (notifyParamLater), which the audio thread uses. */
    enum class Notification { now, later };
    /** Sets a one-shot toggle back to false and notifies its parameter (group not notified,
        source program). [the thread of the change; the audio thread with Notification::later] */
    void clearToggle (bool& toggle, int paramIndex, Notification notification = Notification::now);

    //==============================================================================
    // Loop player: loading, saving and undo (MyPluginProcessorPlayer.cpp, PlayerJobs.cpp), the
    // player in the state (MyPluginProcessorLoopState.cpp); the slots and the audio thread's side
    // are LoopPlayback.

    /** Loads `stream` (owned; `file` then only names the audio) or `file` into the idle slot:
        converted to the current rate, written as the slot's "playing.wav" and played from there.
        bars: -1 to derive, else the bar count. bpm: -1 bars from the current tempo, -2 detect the
        tempo, > 0 set it, 0 leave it. undoable: the replaced loop goes into the undo history.
        Stopped, the slot switches at once; running, at the next loop boundary. Failures leave the
        player as it was. `file` becomes empty for a stream whose file is gone. True when the audio
        went into the player. [job, or the thread of a state load; never the audio thread] */
    bool loadFile (juce::File& file, juce::InputStream* stream, int undoable, int bars, double bpm);
    /** The tempo and bar count of numSamples samples of audio named `source` at the current rate
        and time signature; bpm and bars stay as they are when nothing fits. [any thread but audio] */
    void detectTempoAndBars (const juce::File& source, juce::int64 numSamples, double& bpm, int& bars) const;
    /** Queues loading the previous (-1) or next (+1) audio file of the loop's folder; on the audio
        thread the folder is listed by a job. [any] */
    void playStep (int direction);
    /** Lists the folder and queues the load for playStep, under the step's stamp: a state set
        since the step was asked for overtakes the load. [job, message] */
    void playStepNow (int direction, LoopStamp stamp) override;
    /** Converts the players' files to the current rate. [job] */
    void resamplePlayers() override;
    /** Copies a finished take into the idle slot, builds its player and hands it to the audio
        thread. [job] */
    void copyTakeIntoPlayer (const juce::File& take, bool tooShort, LoopStamp stamp) override;
    /** Waits until a take handed to the player is closed by its own job. [job, without lock] */
    bool waitForTake (int recorderIndex, juce::int64 generation) override;
    /** Takes `lock` for a change of the player slots once the audio thread has taken over a
        prepared take; waits for that without the lock, and drops the take when no block comes to
        take it within two seconds. The caller exits the lock. [job] */
    void enterLockForSlotChange() override;
    /** Empties the idle slot before new audio is written to it; returns its "playing.wav". [job, under lock] */
    juce::File emptyIdleSlot (int idle, LoopStamp stamp) override;
    /** Moves the replaced loops waiting in the undo history's queue into their undo files; a loop
        that could not be kept is logged and shown in the status text. [job] */
    void keepReplacedLoops() override;
    /** Loads undo file n as an undo or redo does, under `stamp`: with the bars and tempo it was
        kept with, the history standing at `position` once its loop has taken over. [job] */
    void loadFromHistory (int n, int position, LoopStamp stamp) override;
    /** A bulk change overtakes what began before it, and reloads the player from a loop it names
        or carries: queues reloadPlayerFromState once the processor is prepared (prepareToPlay
        queues it otherwise). Repeated requests before the reload runs make one reload, of the
        latest values. [the thread of a bulk change, under stateLock] */
    void requestPlayerReload();
    /** The player reload of a bulk load: decodes the state's audio, or loads the named file.
        Does nothing unless a reload was requested and the processor is prepared; changes nothing
        when another bulk change came while it decoded (that one's reload follows). [job] */
    void reloadPlayerFromState() override;

    /** The idle slot becomes current at a loop boundary or a stop; false, with the request kept,
        when the lock is busy. [audio] */
    bool applyPendingSwitch (int previousBars);
    /** The deferred clear; false, with the request kept, when the lock is busy. [audio] */
    bool clearPlayerNow (int previousBars);
    /** The finished take of recorder recorderIndex (its newest take now) goes into the player. A
        job copies it later, when the recorder may record another: the request names the take and
        its file is kept until the copy is done. [audio] */
    void loadTakeIntoPlayer (bool tooShort, int recorderIndex);

    /** "playing.wav" of a player slot. */
    juce::File playerFile (int slot) const override;
    /** The working folder's "undos". */
    juce::File undoFolder() const override;
    /** The project's loop's name: its file ("" for the working folder's audio). [any but audio] */
    juce::String getPlayerFileName();
    /** Sets playerFileContent, as a state would. [message] */
    void setPlayerFileContent (const juce::String& content);
    /** The busy message. [any] */
    juce::String getStatusText() const;
    /** Tells the user: text becomes the busy message and, when not empty, the latest notice,
        which the editor's status line shows for a few seconds. Whoever calls it also logs the
        text. [any but audio] */
    void setStatusText (const juce::String& text);
    /** Only the busy message, the progress of a load or conversion; no notice. [job] */
    void setBusyText (const juce::String& text);
    /** A notice from before any editor opened (a settings file that could not be read): logged
        now, and told by the first editor after any such notice before it. [message] */
    void tellFirstEditor (const juce::String& text);

    /** A message for the user, numbered in the order they came (0: none yet). */
    struct StatusNotice
    {
        juce::String text;
        juce::uint32 number = 0;
    };

    /** The latest notice. [any but audio] */
    StatusNotice getLatestNotice() const;
    /** The number of the latest notice, without a lock, to see whether a new one came. [any] */
    juce::uint32 getLatestNoticeNumber() const noexcept { return noticeNumber.load(); }
    /** Takes that their StopRecorder job did not save though asked to, or found short of audio,
        since construction: each counted as the job reports it, before the job ends. [any] */
    juce::uint32 getTakeFailureCount() const noexcept { return takeFailures.load(); }
    /** Writes "DefaultSettings.xml" for the defaults: the preset form without the player's file
        name and audio, whole or not at all. A failure keeps the previous file, goes to the log
        and the status line, and comes back with the message told. [message] */
    juce::Result saveDefaultSettings();
    /** The project's loop into playerFileName and playerFileContent, then the tree; under
        stateLock, so that no job writes a parameter meanwhile. [message, host] */
    void saveToXml (juce::XmlElement* parentElement, bool ownElement, bool recursive, int mode) override;

    /** The take recorder recorderIndex holds, which a take's load names. [courier, job] */
    TakeDescription describeTake (int recorderIndex) const;
    /** Take `generation` of a recorder while its file is kept. [job] */
    std::optional<TakeDescription> describeTake (int recorderIndex, juce::int64 generation) const override;
    /** The bit depth the WAV writer is given for takes: bitDepth when it can write it, else 24. */
    int effectiveBitDepth() const noexcept;

    //==============================================================================
    /** Taken by the destructor once the jobs have ended, and released after every member below
        is gone: the components must not change while the message thread runs. Declared first, so
        destroyed last. */
    std::optional<juce::MessageManagerLock> teardownLock;

    // The looks, then the overlay dialog and its contents, which an editor borrows (the looks
    // first: the dialog, the panel and the settings page use them until they are destroyed).
    // Their widgets are built when an editor first uses them: a processor that no editor shows
    // never starts the window system.
    MinimalFeel minimalFeel;
    MyLookAndFeel lookAndFeel;
    PluginParameters::DialogComponent dialog { PluginParameters::Widgets::buildAtFirstUse };
    PluginParameters::MidiControlComponent midiControlComponent { PluginParameters::Widgets::buildAtFirstUse };
    PluginParameters::DialogComponentText dialogText { PluginParameters::Widgets::buildAtFirstUse };
    /** Tells the user that an action of the editor failed (the busy message has dialogText). */
    PluginParameters::DialogComponentText noticeText { PluginParameters::Widgets::buildAtFirstUse };
    SettingsComponent settingsComponent { PluginParameters::Widgets::buildAtFirstUse };

    //==============================================================================
    // Members, in the registry's groups and the engine's run state.

    /** Set at construction, read anywhere. */
    const Deployment deployment;
    std::unique_ptr<Click> click;
    /** Held by jobs for a whole load, conversion or slot change; the audio thread only tries it. */
    juce::CriticalSection lock;
    /** The player's undo history (undoBars, undoBpm, undoIndex, pendingUndoIndex, fileJobBusy). */
    UndoHistory undoHistory;

    int lastUIWidth = 840;
    int lastUIHeight = 594;
    float uiScale = 1.0f;
    /** A load built a new player: jobs raise it, reactions and the loop boundary clear it. */
    std::atomic<bool> playerLoaded { false };
    bool restartTakeAtNextBar = false;
    /** A clear waits for the loop boundary: reactions raise it, loads and the audio thread clear it. */
    std::atomic<bool> clearPlayerPending { false };
    /** Jobs that change the player's audio, queued or running: they count themselves in and out;
        an offline render's audio thread reads it. */
    std::atomic<int> pendingLoads { 0 };

    /** A load or conversion runs: jobs write it, the editor reads it. */
    std::atomic<bool> busy { false };
    /** A host start mode waits, with the Play button on, for a tempo or a position the host does
        not send: the audio thread writes it every block (releaseResources clears it), the editor
        reads it. */
    std::atomic<bool> waitingForHostTempo { false };

    PluginParameters::Presets presets;
    /** The player lane: loads, conversions, the loop's saves and files, the click's loads. At
        teardown a running load is stopped and queued ones are dropped; saves finish. */
    JobLane jobPool { "player", JobLane::AtClose::stop };
    /** The take lane: every job that closes or saves a take, and the naming settings' take-over
        they follow; all of them finish at teardown. */
    JobLane takeLane { "take", JobLane::AtClose::finish };
    /** Requests for file work on their way to the lanes (see requestJob). */
    JobMailbox mailbox { *this };

    // Loop (registry 2 to 8).
    int playBars = 1;
    bool playMute = false;
    float playGain = 1.0f;
    bool sendToRec = true;

    // Takes (registry 9 to 21).
    int recBars = 1;
    bool recMute = false;
    float recGain = 1.0f;
    bool rec1Save = false;
    bool rec2Save = false;
    bool rec1LoadToPlay = false;
    bool rec2LoadToPlay = false;
    signed char endMode = 0;
    bool ignore1AutoSave = false;
    bool autoSaveOnStop = false;
    bool autoLoad = false;
    bool autoSaveOnEnd = false;

    // Naming (registry 22 to 34).
    bool overwrite = false;
    bool bpmFolderOn = false;
    bool contentFolderOn = false;
    bool bpmSuffixOn = true;
    bool contentPrefixOn = true;
    bool addBars = true;
    juce::String outputFolder;
    juce::String dragAndDropFolder;
    juce::String content;
    juce::String fileName { "loop" };
    juce::String addFileDefaultFolder;
    juce::String playerFileName;
    juce::String playerFileContent;
    long long savePlayerThreshold = 4520;

    // Routing and recording (registry 36 to 41).
    bool playTo34 = false;
    bool inputTo34 = false;
    int bitDepth = 24;
    double silenceThreshold = 0.0031;
    bool crossFadeOn = true;
    double crossFadeLengthInSec = 0.05;

    // Transport (registry 64 to 71).
    signed char startMode = 0;
    bool startButton = true;
    bool recReset = false;
    signed char inputMode = 0;
    bool bpmSync = true;
    double bpm = 120.0;
    int timeSigNum = 4;
    int timeSigDen = 4;

    tessaroon::InputRing inputRing;
    double minTakeSeconds = 0.1;
    juce::int64 position = 0;
    double expectedPpq = -1.0;
    double takeBeatPosition = -1.0;
    juce::int64 takeStart = 0;
    bool prepared = false;

    juce::AudioBuffer<float> recordBuffer;
    juce::AudioBuffer<float> playerBuffer;
    /** The recorder of the running take; written by the audio thread, read by the views' host. */
    std::atomic<int> currentRecorder { 0 };

    std::array<RecordingThumbnail, 2> recordingThumbnails;
    /** Shows every take in the recording views as it is written. */
    RecordingWaveformFeed recordingFeed { recordingThumbnails[0], recordingThumbnails[1] };
    /** The two recorders and the take boundaries. */
    TakeCycle takeCycle { *this, recordingFeed };
    /** autoLoad changed: reactions and latchSettings raise it, the editor reads and clears it. */
    std::atomic<bool> autoLoadChanged { false };
    juce::AudioFormatManager formatManager;
    /** The idle slot waits to become current: written under `lock` by jobs and the audio thread. */
    std::atomic<bool> playerSwitchPending { false };
    /** The slot that plays: written under `lock`, read anywhere (the state, the editor). */
    std::atomic<int> currentPlayer { 0 };
    std::array<std::unique_ptr<PlayingThumbnail>, 2> playingThumbnails;
    LoopPlayback loopPlayback { *this };
    /** The player's file or the pending output name changed: jobs, reactions and the audio thread
        raise them, the editor reads and clears them. */
    std::atomic<bool> playerFileChanged { true };
    std::atomic<bool> outputFileChanged { true };

    /** The working tempo and time signature. Written by the audio thread at a take boundary and,
        while no run goes, by parameter reactions and state loads; read by jobs (lengths, names,
        tempo detection), the editor's tick and the program's play head. Each value stands alone: a
        reader on another thread that sees the previous tempo for a moment only shows or names
        the tempo the run had a moment ago, so no lock joins them. The implicit (sequentially
        consistent) operations cost the audio thread a plain load per read and one locked store
        per latch. */
    std::atomic<double> currentBpm { 120.0 };
    std::atomic<int> currentTimeSigNum { 4 };
    std::atomic<int> currentTimeSigDen { 4 };
    double sampleRate = 0.0;
    int blockSize = 0;
    /** The run plays, and its change for the editor: the audio thread (and a conversion job while
        no block runs) writes them; reactions, jobs and the editor read them, the editor clears
        playingChanged. */
    std::atomic<bool> playingChanged { false };
    std::atomic<bool> playing { false };
    /** A take of the run has begun: the audio thread writes it, reactions on any thread read it. */
    std::atomic<bool> running { false };
    int loopBeatCounter = -1;
    int takeBeatCounter = -1;
    /** Set when a loop boundary made the take follow the loop (loopBarsTakenOver). [audio] */
    bool takeFollowsLoop = false;
    bool takeRunning = false;
    /** Bars of the take in progress: written by the audio and message threads, read by jobs (the
        output name, the views' range) as well. */
    std::atomic<int> takeBars { 1 };
    /** Bars of the loop that plays: written by reactions, state loads, loads and the audio thread
        at a loop boundary; read by those and by jobs (the length a replaced loop keeps). */
    std::atomic<int> loopBars { 1 };
    /** Loop shift in beats asked for (reactions add to it) and carried out (the audio thread). */
    std::atomic<int> requestedShift { 0 };
    std::atomic<int> appliedShift { 0 };
    signed char latchedStartMode = 0;
    signed char latchedInputMode = 0;
    /** A slot whose take a job prepared (-2: none): the job sets it, the audio thread clears it. */
    std::atomic<int> pendingPlayerIndex { -2 };

    /** The latched naming settings: latchNamingSettings writes them (a job, a state load's
        thread), jobs and the editor read them; all under stringLock. */
    juce::File effectiveOutputFolder;
    bool effectiveBpmFolderOn = false;
    bool effectiveContentFolderOn = false;
    juce::String effectiveContent;

    /** Copies of the parameters that output names follow. The thread that changes one of them
        stores its copy (copyNamingSwitch, from parameterChanged; all of them at a bulk change),
        and naming reads the copies: a job never reads a parameter's variable, which the message
        or the audio thread may be writing. Only the changed parameter's copy is stored, so that
        two threads changing two of them at once cannot put back each other's old value. */
    struct NamingSwitchCopies
    {
        std::atomic<bool> contentFolderOn { false };
        std::atomic<bool> bpmFolderOn { false };
        std::atomic<bool> contentPrefixOn { true };
        std::atomic<bool> addBars { true };
        std::atomic<bool> bpmSuffixOn { true };
        std::atomic<bool> overwrite { false };
        std::atomic<bool> autoSaveOnEnd { false };
        std::atomic<bool> autoSaveOnStop { false };
        std::atomic<bool> rec1Save { false };
    };
    NamingSwitchCopies namingCopies;
    /** prepareToPlay writes it, the audio thread and the editor read it. */
    std::atomic<bool> outputs34Available { false };
    /** The instance's working folder (its path; the folder itself belongs to `working`). */
    juce::File workingFolder;

    juce::StringArray inputModeTexts;
    juce::String versionText { TESSAROON_VERSION };
    juce::StringArray startModeTexts;
    std::array<juce::String, numContentPrefixes> contentPrefixes;
    bool firstAutoSaveSkipped = false;
    bool bpmSetByLoad = false;
    /** The loop's length in bars is to be measured from the player (a take handed over while the
        tempo or time signature was unknown). Stands for playBars' "not set" value, which the
        parameter's range would clamp away. */
    std::atomic<bool> loopLengthNotSet { false };
    /** The host's loop point falls inside the current block. [audio] */
    bool hostLoopEnd = false;

    /** The host's transport as the block processing sees it; LV2 hosts count their tempo and
        position in beats of the time signature. */
    tessaroon::HostTransport hostTransport { wrapperType == wrapperType_LV2 ? tessaroon::HostBeatUnit::signature
                                                                            : tessaroon::HostBeatUnit::quarterNote };
    /** What the log says once when a host start mode waits for a tempo the host does not send. */
    static constexpr const char* noHostTempoMessage =
        "Tessaroon: the host sends no tempo, so \"Start with next host beat\" and \"Start with next host bar\" "
        "wait for one; \"Manual\" runs on the plug-in's own tempo.";
    /** That message was asked for since the host last sent a tempo. [audio] */
    bool noHostTempoReported = false;
    /** The dropped takes (TakeCycle::getTakesDropped) reported so far. [courier: deliveries run
        one at a time] */
    int droppedTakesReported = 0;
    /** The take jobs refused (TakeCycle::getTakeJobsRefused) reported so far. [courier] */
    int takeJobsRefusedReported = 0;
    /** The host position reported for the previous block (-1: none): the same position twice is a
        stalled host, not a block of music. */
    double previousPpq = -1.0;
    /** Beats the running take gained or lost to the host's new time signature within it, and the
        host's numerator in the previous block of the run (0: none yet). [audio] */
    int takeBeatsAdded = 0;
    int hostNumerator = 0;

private:
    //==============================================================================
    // Construction steps.
    /** Stereo in, stereo out, and outputs 3 and 4 as a second stereo bus, off by default. */
    static BusesProperties busLayout();
    void migrateOldSettingsFolder();
    void setUpViews();
    /** Why the working folder is not ready, for the status line; empty when it is. [any] */
    juce::String workingFolderTrouble() const;

    //==============================================================================
    // Block processing (MyPluginProcessorAudio.cpp).
    void prepareBuffers (int samplesPerBlock, double rate);
    int recordChannelCount() const noexcept;
    void processPiece (juce::AudioBuffer<float>& buffer, const tessaroon::TransportState& transport, bool inputIsClear);
    /** Offline, before a run begins: waits until the click's sound and the player's audio are
        loaded, so that the render starts with them. */
    void waitForPendingLoads() const;
    void captureInput (const juce::AudioBuffer<float>& buffer, bool inputIsClear);
    void sendInputTo34 (juce::AudioBuffer<float>& buffer, bool inputIsClear) const;
    void syncTempoWithHost (const tessaroon::TransportState& transport);
    /** Tells the host every automatable parameter whose value is not its declared default.
        [message, from prepareToPlay] */
    void announceSettingsToHost();
    /** Sets waitingForHostTempo for this block and asks once (until the host sends a tempo) for
        the log line that says why. [audio] */
    void followHostTempoWait (const tessaroon::TransportState& transport);
    void setLoopLengthFromPlayer();
    /** How a run ends: stopped (the transport, the Play button, a deactivation), or left by a jump
        of the host, after which the blocks go on and the next take starts a new run. */
    enum class RunEnd { stop, jump };
    /** The one end of a run, however it ends: the running take is saved when "Save on stop" or
        its own "Save" says so (completed with silence), a take whose last sample was written is
        saved as a take end decides, the take's Save is used up, and the run state is reset. A
        stop also carries out what waited for it (a switch or clear of the player, length changes)
        and prepares the next run afresh. Notifications go through the mailbox, never JUCE's
        listener locks. [audio, or while no block runs] */
    void endRun (RunEnd how);
    void resetRunState();
    /** The settings the take cycle works with now. [audio] */
    tessaroon::TakeOptions takeOptions() const noexcept;
    /** The time signature is taken over at a take boundary at sample; true when it changed. [audio] */
    bool latchSignatureAt (juce::int64 sample);
    /** The tempo and time signature are taken over at a take boundary at sample. The run goes on
        across it. [audio] */
    void latchGridAt (juce::int64 sample);
    /** A take boundary: the tempo and time signature are taken over, then the take cycle ends
        the take and begins the next. [audio] */
    void endTakeAt (bool firstStart, bool playerChanged, juce::int64 sample);
    /** Whether a requested restart falls on this beat, a bar line of the running take. [audio] */
    bool isRestartDue() const noexcept;
    /** The requested restart at sample. [audio] */
    void restartTakeAt (juce::int64 sample);

    // TakeCycleHost.
    void handTakeToPlayer (bool tooShort, int recorderIndex) override { loadTakeIntoPlayer (tooShort, recorderIndex); }
    bool requestTakeJob (const StopRecorder::Request& request) override;
    OutputClaim claimTakeFile (int bars, double bpm, bool overwrite) override;
    /** A take was saved: the name shown moves on to the next one. [job] */
    void takeSaved (const juce::File&) override { updateOutputFile(); }
    void askedTakeSaved (const juce::File& file) override { reportSave ("Take saved as " + file.getFullPathName()); }
    void takeNotSaved (const juce::String& message) override { reportFromTakeJob (message); }
    void takeNotWhole (const juce::String& message) override { reportFromTakeJob (message); }
    /** Logs what a take's job found and shows it in the status text. [job] */
    void reportFromTakeJob (const juce::String& message);
    void takeDropped() noexcept override;
    /** Logs and shows how many takes were dropped since the last report, and why. [courier] */
    void reportDroppedTakes();
    /** Logs and shows the requests refused by the full mailbox, and the ended takes among them
        that are not saved for it. [courier] */
    void afterDeliveries (int refused) override;

    // LoopPlaybackHost (what the player did: MyPluginProcessorAudio.cpp).
    juce::CriticalSection& slotLock() noexcept override { return lock; }
    juce::CriticalSection& stateChangeLock() noexcept override { return stateLock; }
    UndoHistory& replacedLoops() noexcept override { return undoHistory; }
    void askForJob (const JobRequest& request) noexcept override { requestJob (request); }
    bool isRunning() const noexcept override { return playing; }
    int currentSlot() const noexcept override { return currentPlayer; }
    tessaroon::TempoGrid loopGrid() const noexcept override { return workingGrid(); }
    double loopBpm() const noexcept override { return currentBpm; }
    int currentLoopBars() const noexcept override { return loopBars; }
    int nextLoopBars() const noexcept override { return playBars; }
    bool hostLoopsInBlock() const noexcept override { return hostLoopEnd; }
    int requestedShiftBeats() const noexcept override { return requestedShift; }
    int appliedShiftBeats() const noexcept override { return appliedShift; }
    bool switchRequested() const noexcept override { return playerSwitchPending; }
    bool clearRequested() const noexcept override { return clearPlayerPending; }
    int takeReloadRequested() const noexcept override { return pendingPlayerIndex; }
    void takeReloadDone() noexcept override { pendingPlayerIndex = -2; }
    void loopBarsTakenOver (int bars) override;
    void shiftApplied (int requested, int beats) noexcept override;
    void playPositionShown (juce::int64 samples) noexcept override;
    void switchedTo (int slot) noexcept override;
    void clearedTo (int slot) override;
    void takeLoadedTo (int slot, int bars) override;
    void takeHandOverRequested() override;

    // PlayerJobHost (MyPluginProcessorPlayer.cpp, loopSavedAs in MyPluginProcessorLoopState.cpp);
    // the slot lock, the history and the working values answer it as they answer LoopPlaybackHost.
    LoopStamp loopStamp() const noexcept override { return stateStamp; }
    std::atomic<int>& pendingLoadCount() noexcept override { return pendingLoads; }
    void loadIntoPlayer (const juce::File& file, int undoable, int bars, double bpm, LoopStamp stamp) override;
    bool slotHasPlayer (int slot) const noexcept override { return loopPlayback.getPlayer (slot) != nullptr; }
    bool loopWaits() const noexcept override { return playerSwitchPending && slotHasPlayer (1 - currentPlayer); }
    void withdrawWaitingLoop (Withdrawn how) override;
    /** A loaded loop that waits for the loop boundary gives way to a take handed to the player:
        it goes into the history as if it had played, so that undo brings it back, and the user
        is told. An undo or redo's loop goes with its position (its audio is in the history).
        [job, under lock] */
    void keepLoopGivingWayToTake();
    /** Says in the log and the status text that a slot's loop could not be converted to the
        current rate, so that it stays silent. [job] */
    void slotNotConverted (int slot, const juce::Result& reason);
    void beginSlotChange() override;
    void setSwitchPending (bool pending) noexcept override { playerSwitchPending = pending; }
    void makeCurrent (int slot) noexcept override;
    void discardSlotFile (int slot) override;
    void loopCleared() override;
    juce::AudioFormatManager& audioFormats() noexcept override { return formatManager; }
    OutputClaim claimSaveFile (int bars, double bpm, bool overwriteExisting) override
    {
        return claimOutputFile (bars, bpm, overwriteExisting, tessaroon::Numbering::plainThenFrom002);
    }
    bool overwritesOutput() const noexcept override { return namingCopies.overwrite; }
    AudioRecorder& takeRecorder (int recorderIndex) noexcept override { return takeCycle.getRecorder (recorderIndex); }
    void loopSavedAs (const juce::File& file, LoopStamp stamp) override;
    void takeSaveDone (TakeToSave which) override;
    void saveFailed (const juce::String& message) override;
    /** Logs what a save did and shows it in the status text. [job] */
    void reportSave (const juce::String& message) override;
    void closeBoundariesBeforeLoopWrap (const tessaroon::TransportState& transport, int numSamples);
    /** The loop boundary; when a loaded loop's bars became the take's there, the take's beat
        count beatsPerTake becomes the loop's. True when the player was switched or cleared. [audio] */
    bool startLoopCycle (bool force, int beatsPerLoop, int& beatsPerTake);
    tessaroon::GridCrossing findManualCrossing (int numSamples);
    tessaroon::GridCrossing findHostModeCrossing (const tessaroon::TransportState& transport, int numSamples);
    /** The take and loop boundary actions of a block in which a take starts or a beat falls. */
    void handleBoundary (const tessaroon::GridCrossing& grid, bool startBlock, juce::int64 blockStart, int beatsPerTake,
                         int beatsPerLoop);
    /** The beats the running take counts to its end. [audio] */
    int beatsInTake() const noexcept;
    /** A take started with the host's bars keeps its bars to come across the host's new time
        signature. [audio] */
    void followHostBarsInTake (const tessaroon::GridCrossing& grid, int numerator);
    /** In a host start mode: the running take's length follows the host's beat that will end it. [audio] */
    void planTakeEnd (const tessaroon::GridCrossing& grid, const tessaroon::TempoGrid& hostGrid, int beatsPerTake);
    void recordAndPlay (int from, int to, bool writeTake);
    void mixOutputs (juce::AudioBuffer<float>& buffer, bool inputIsClear) const;

    //==============================================================================
    // Parameter reactions.
    /** The loop's bar count (playBars) is taken over while no run goes; the bars of a loop loaded
        since become the takes' too (recBars), which is true when they did: the host and the
        editor are to hear of recBars. [the thread of the change, or where a run ends] */
    bool takeOverLoopBars();
    void setRecordingViewRange();
    void setPlayingViewRanges (double seconds);
    double takeSeconds() const noexcept;
    double loopSeconds() const noexcept;
    void notifyParam (int index, bool notifyGroup);
    /** Tells the host and the editor (not the group) that the parameter changed, from the
        mailbox's courier after the requests made before: the host's listeners take a lock that
        the audio thread must not wait for. The editor is told at once when the mailbox is full.
        [any, real-time safe] */
    void notifyParamLater (int index) noexcept;
    /** Stores the copy of the parameter at paramIndex when output names follow it (see
        NamingSwitchCopies). [the thread of the change; real-time safe] */
    void copyNamingSwitch (int paramIndex) noexcept;
    /** Stores every copy. [the thread of a bulk change, or construction] */
    void copyNamingSwitches() noexcept;

    // WaveformHost: what the views hand out by drag and drop, and files dropped on them. [message]
    std::optional<DragSource> getRecordingDragSource (int viewIndex) override;
    /** Builds the job a request stands for and queues it. [courier] */
    void deliver (const JobRequest& request) override;
    std::optional<DragSource> getPlayerDragSource (int slot) override;
    void loadDroppedFile (int slot, const juce::File& file) override;
    void dragCopyFailed (const juce::String& message) override;

    std::unique_ptr<tessaroon::WorkingFolder> working;
    mutable juce::SpinLock pendingOutputLock;
    juce::File pendingOutputFile;

    //==============================================================================
    // Loop player internals (MyPluginProcessorPlayer.cpp; the project's loop and its record,
    // MyPluginProcessorLoopState.cpp).
    /** The loop update of a length or tempo change while stopped: the current player's loop
        length and the player views' range follow loopBars. */
    void updateLoop();
    /** The player's part of parameterChanged: queues its jobs; true when the index is one of its. */
    bool reactToPlayerChange (int paramIndex);
    /** A Save button was pressed for the take its view shows: that take is held and its save
        asked for; a refused request sets the button back. [the thread of the change; real-time
        safe] */
    void requestTakeSave (TakeToSave which);
    enum class LoadOutcome { loaded, failed, overtaken };
    /** How a load ended, and why when it failed. */
    struct LoadResult
    {
        LoadOutcome outcome;
        juce::Result reason = juce::Result::ok();
    };

    /** The project's loop. Each slot carries the record of the loop it holds, set when the loop
        enters it: the file it came from, which names it, and its audio text (a state's own, byte
        for byte, or else its working copy's as the last save read it). Every bulk change bumps
        stateStamp; every load, clear, take hand-over and loop save carries the stamp it began
        under, and a later state overtakes it. Once something begun under the latest state is
        current, the project's loop is the current slot's record; until then a state that named
        or carried a loop stands, in playerFileName and playerFileContent as it set them, also
        while it cannot load. Records change under stateLock, which saves hold; a slot's file is
        only replaced whole while the slot is current, and a save reads again when what plays
        changed while it read. */
    struct LoopRecord
    {
        juce::File source; ///< written under `lock` as well, so either lock reads it
        juce::String text;
        bool textFromState = false;
    };
    /** What a slot holds, without a lock: the stamp it began under, and whether it is a loop
        (not an emptied slot or a clear). Written under `lock`. */
    struct SlotMark
    {
        LoopStamp stamp = 0;
        bool holdsLoop = false;
    };
    static_assert (std::atomic<SlotMark>::is_always_lock_free);

    /** loadFile under a stamp; stateText is the audio text a reload decodes. [job] */
    bool loadStamped (juce::File& file, std::unique_ptr<juce::InputStream> stream, int undoable, int bars, double tempo,
                      LoopStamp stamp, const juce::String& stateText = {});
    /** The body of a load: decodes and converts the audio into the idle slot's file (without
        stateLock), then takes it over. [job, under lock] */
    LoadResult fillIdleSlot (juce::File& file, std::unique_ptr<juce::InputStream> stream, int undoable, int bars,
                             double tempo, LoopStamp stamp, const juce::String& stateText);
    /** Says in the log and the status text that a take did not go into the player, and why. [job] */
    void takeNotHandedOver (const juce::Result& reason);
    /** Says in the log and the status text that the audio `source` names was not loaded, and why.
        The player, its name and its audio text stay as they were. [job] */
    void loadFailed (const juce::String& source, const juce::Result& reason);
    /** A load's audio in its slot: the player on the slot's file and its length, or why not. */
    struct DecodedLoop
    {
        juce::Result result = juce::Result::ok();
        std::unique_ptr<AudioPlayer> player;
        int length = 0;
    };
    /** Decodes and converts the audio of a load into the file of `slot` and opens it. [job, under lock] */
    DecodedLoop decodeIntoSlot (const juce::File& file, std::unique_ptr<juce::InputStream> stream, int slot, LoopStamp stamp);
    /** The idle slot's new player with its bars and tempo; switches to it now when stopped.
        [job, under lock and stateLock] */
    void takeOverLoadedPlayer (std::unique_ptr<AudioPlayer> player, int idle, const juce::File& file, int length,
                               int undoable, int bars, double tempo, LoopStamp stamp, LoopRecord record);
    /** A loop enters `slot`. [job, under lock and stateLock] */
    void fillSlot (int slot, std::unique_ptr<AudioPlayer> player, LoopRecord record, LoopStamp stamp);
    /** The current slot's loop, with the text a save writes when withText; none while a state's
        stands. [under stateLock] */
    std::optional<LoopRecord> projectLoop (bool withText);
    /** The text a save writes for the loop in `slot`; a failed read is reported. [under stateLock] */
    juce::String loopText (int slot);
    bool isOvertaken (LoopStamp stamp) const noexcept { return stamp != stateStamp; }
    /** A finished load clears the take-loading toggles, whatever became of it. [job] */
    void clearLoadToggles();
    void applyLoadedTempoAndBars (const juce::File& file, int length, int bars, double tempo);
    void resampleSlot (int slot);
    size_t embedLimitInBytes() const noexcept;
    void refreshOutputFile();
    bool isLoadPrepared() const noexcept;

    /** Held by the bulk changes of the tree and by state saves for their whole length, and by
        jobs only for their writes of parameter variables and records (a load's take-over, a
        clear, a save's toggle): never while audio is decoded or converted, never on the audio
        thread. Taken after `lock` and before stringLock, never the other way round. */
    juce::CriticalSection stateLock;
    /** The history position an undo or redo's load brings (-2: none); its take-over hands it to
        the undo history. Under `lock`. */
    int historyLoadPosition = -2;
    std::array<LoopRecord, 2> slotRecords;
    std::array<std::atomic<SlotMark>, 2> slotMarks {};
    /** Written under stateLock. It starts above every mark: the values stored before a loop
        enters stand as a state's would. */
    std::atomic<LoopStamp> stateStamp { 1 };
    bool stateGaveLoop = true; ///< the latest bulk change named or carried a loop; under stateLock
    std::atomic<LoopStamp> clearStamp { 0 }; ///< the pending clear's; written with clearPlayerPending
    /** Guards the strings other threads read: playerFileName, playerFileContent, fileName,
        content, outputFolder (their parameters take it for every write, state loads included),
        the latched naming settings, statusText. Never held while taking another lock. */
    mutable juce::CriticalSection stringLock;
    juce::String statusText;
    juce::String latestNotice;
    /** Raised (under stringLock) with each notice; read by anyone without the lock. */
    std::atomic<juce::uint32> noticeNumber { 0 };
    /** Raised by the take jobs' reports (reportFromTakeJob); read by anyone. */
    std::atomic<juce::uint32> takeFailures { 0 };
    /** What tellFirstEditor keeps for the first editor; empty when there is none or it was told.
        [message] */
    juce::String noticeForFirstEditor;
    /** A bulk load asked for a player reload that has not run yet. Set by requestPlayerReload
        (host or message thread), cleared by reloadPlayerFromState (job); prepareToPlay reads it. */
    std::atomic<bool> stateReloadPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyPluginProcessor)
};

} // namespace tessaroon
