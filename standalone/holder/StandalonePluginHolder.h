#pragma once

#include "standalone/host/Host.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>
#include <vector>

namespace tessaroon::standalone
{

/**
    What makes the program run audio: the device manager, the player that the device calls, and
    the Host with the plug-in inside. It opens the devices and restores the window's position
    and size and the MIDI-learn bindings learnt in the program from "WindowSettings.xml", and
    writes them back on request.

    Devices: the set-up saved in the file, else (first start) a running JACK server's when one
    answers, else the first device type with devices; 44100 Hz is asked for, a JACK server keeps
    its own rate. When no device can be opened the program still runs, with a message saying so.

    All on the message thread. The device's audio thread enters only through the player, and
    only between startAudio and stopAudio.
*/
class StandalonePluginHolder
{
public:
    using DeviceTypes = std::vector<std::unique_ptr<juce::AudioIODeviceType>>;

    static constexpr double preferredSampleRate = 44100.0;
    /** The device type a first start prefers when it has devices (a server answers). */
    static constexpr const char* preferredDeviceType = "JACK";

    /** Builds the Host with a new plug-in, then opens the devices and loads the window settings.
        deviceTypes, when given, replace the system's device types. [message] */
    explicit StandalonePluginHolder (DeviceTypes deviceTypes = {});
    /** Stops the audio (when stopAudio has not run), deletes the Host and with it the plug-in,
        then the player and the device manager. It does not write the settings. [message] */
    ~StandalonePluginHolder();

    /** A new Host around a new plug-in in program mode, replacing the previous one. [message] */
    void createPlugin();
    /** Detaches the Host from the player and deletes it. [message] */
    void deletePlugin();

    /** Opens the devices from the saved set-up or the defaults, gives the Host the saved window
        position and size and the plug-in its MIDI-learn bindings (the plug-in's values are
        never read from this file). A file that cannot be used is logged and told by the
        plug-in's first editor. [message] */
    void loadWindowSettings();
    /** Writes the Host's window values, the device set-up and the plug-in's MIDI-learn bindings
        to "WindowSettings.xml", whole or not at all: a failure keeps the previous file, is
        reported in the log (the console, unless a logger is set) and on the status line, and
        comes back. [message] */
    juce::Result saveWindowSettings();

    /** The player becomes the audio and MIDI callback of the devices and runs the Host; from
        here on the device's audio thread runs the plug-in. [message] */
    void startAudio();
    /** Removes the player's callbacks, closes the device and detaches the Host: afterwards no
        thread runs the plug-in but the message thread. [message] */
    void stopAudio();

    /** How the saves of a quit went. */
    enum class QuitSaves
    {
        done,    ///< every save asked for is on disk, or none was asked for
        failed,  ///< they are done, but a take was not saved or not whole (each one is in the
                 ///< log and the plug-in's notices)
        notDone  ///< they were not done within the limit
    };

    /** The program quits: the audio stops, and the run ends as a stop of the transport ends it:
        a take whose last sample was written counts as ended, and the running take is completed
        and saved when "Save on stop" or its own "Save" asks for it. Waits up to limitMs for
        those saves to be on disk or to have failed. [message] */
    QuitSaves endRunForQuit (int limitMs);

    Host& getHost() noexcept { return *host; }
    juce::AudioDeviceManager& getDeviceManager() noexcept { return deviceManager; }
    juce::AudioProcessorPlayer& getPlayer() noexcept { return player; }

    /** Why no audio device is open, for the user; empty when one is. */
    const juce::String& getDeviceProblem() const noexcept { return deviceProblem; }
    /** The message shown when no device could be opened; JUCE's error is added when it gave one. */
    static juce::String noDeviceMessage (const juce::String& error);

private:
    void openDevices (const juce::XmlElement* savedSetup);
    void enableAllMidiInputs();

    std::unique_ptr<Host> host;
    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player;
    juce::String deviceProblem;
    bool audioRunning = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandalonePluginHolder)
};

} // namespace tessaroon::standalone
