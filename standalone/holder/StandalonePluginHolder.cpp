#include "standalone/holder/StandalonePluginHolder.h"

#include "standalone/app/ConsoleLine.h"
#include "standalone/holder/WindowSettingsFile.h"

using namespace PluginParameters;

namespace tessaroon::standalone
{

namespace
{
    const char* const deviceSetupTag = "DEVICESETUP";

    bool hasDevices (const juce::AudioIODeviceType& type)
    {
        return ! type.getDeviceNames (false).isEmpty() || ! type.getDeviceNames (true).isEmpty();
    }

    /** The type a first start opens: the preferred one when it has devices, else the first
        that has any (JUCE's own choice), else none. */
    juce::AudioIODeviceType* firstStartType (const juce::OwnedArray<juce::AudioIODeviceType>& types)
    {
        for (auto* type : types)
            if (type->getTypeName() == StandalonePluginHolder::preferredDeviceType && hasDevices (*type))
                return type;

        for (auto* type : types)
            if (hasDevices (*type))
                return type;

        return nullptr;
    }

    /** A set-up naming type and its default devices. Opening it as if the user had chosen it
        makes the device manager keep a state with the rate it got, which the settings file
        then records. */
    std::unique_ptr<juce::XmlElement> firstStartSetup (juce::AudioIODeviceType& type)
    {
        auto setup = std::make_unique<juce::XmlElement> (deviceSetupTag);
        setup->setAttribute ("deviceType", type.getTypeName());

        for (const bool input : { false, true })
        {
            const auto names = type.getDeviceNames (input);
            const auto name = names[juce::jmax (0, type.getDefaultDeviceIndex (input))];
            setup->setAttribute (input ? "audioInputDeviceName" : "audioOutputDeviceName", name);
        }

        return setup;
    }
}

StandalonePluginHolder::StandalonePluginHolder (DeviceTypes deviceTypes)
{
    for (auto& type : deviceTypes)
        deviceManager.addAudioDeviceType (std::move (type));

    createPlugin();
    loadWindowSettings();
}

StandalonePluginHolder::~StandalonePluginHolder()
{
    stopAudio();
    deletePlugin();
}

void StandalonePluginHolder::createPlugin()
{
    deletePlugin();
    host = std::make_unique<Host> (std::make_unique<MyPluginProcessor> (false, MyPluginProcessor::Deployment::program));
}

void StandalonePluginHolder::deletePlugin()
{
    player.setProcessor (nullptr);
    host.reset();
}

//==============================================================================
void StandalonePluginHolder::loadWindowSettings()
{
    const auto document = WindowSettingsFile::read (WindowSettingsFile::location(), host->getName());

    if (document.result.failed())
        host->getPlugin().tellFirstEditor ("The window settings were not loaded, the defaults apply: "
                                           + document.result.getErrorMessage());

    openDevices (document.xml != nullptr ? document.xml->getChildByName (deviceSetupTag) : nullptr);

    if (document.xml == nullptr)
        return;

    // The Host's own level only: the plug-in keeps its own settings, and only its bindings,
    // which a host would keep in its project, come from here.
    host->loadFromXml (document.xml.get(), false, XmlMode::state);
    host->applyLoadedValues (true, true, false);

    auto& plugin = host->getPlugin();
    plugin.loadMidiControlTreeFromXml (document.xml->getChildByName (plugin.xmlName));
}

void StandalonePluginHolder::openDevices (const juce::XmlElement* savedSetup)
{
    juce::AudioDeviceManager::AudioDeviceSetup preferred;
    preferred.sampleRate = preferredSampleRate;
    preferred.bufferSize = 0;

    std::unique_ptr<juce::XmlElement> firstStart;

    if (savedSetup == nullptr)
        if (auto* type = firstStartType (deviceManager.getAvailableDeviceTypes()))
            firstStart = firstStartSetup (*type);

    const int inputs = host->getTotalNumInputChannels();
    const int outputs = host->getTotalNumOutputChannels();
    const auto error = deviceManager.initialise (inputs, outputs, savedSetup != nullptr ? savedSetup : firstStart.get(),
                                                 true, {}, &preferred);

    // Restoring a set-up replaces the list of MIDI inputs; without one, every input is used.
    if (savedSetup == nullptr || savedSetup->getChildByName ("MIDIINPUT") == nullptr)
        enableAllMidiInputs();

    deviceProblem = deviceManager.getCurrentAudioDevice() == nullptr ? noDeviceMessage (error) : juce::String();

    if (deviceProblem.isNotEmpty())
        printConsoleLine (deviceProblem);
}

void StandalonePluginHolder::enableAllMidiInputs()
{
    for (const auto& input : juce::MidiInput::getAvailableDevices())
        deviceManager.setMidiInputDeviceEnabled (input.identifier, true);
}

juce::String StandalonePluginHolder::noDeviceMessage (const juce::String& error)
{
    return "No audio device could be opened" + (error.isEmpty() ? juce::String() : ": " + error)
         + ". Start a JACK server or connect an audio interface, then choose it under \"Audio Setup\".";
}

juce::Result StandalonePluginHolder::saveWindowSettings()
{
    juce::XmlElement root (host->getName());

    if (auto setup = deviceManager.createStateXml(); setup != nullptr && setup->getStringAttribute ("audioDeviceRate").isNotEmpty())
        root.addChildElement (setup.release());

    host->saveToXml (&root, false, false, XmlMode::state);
    host->getPlugin().saveMidiControlTreeToXml (root);

    const auto file = WindowSettingsFile::location();
    const auto written = WindowSettingsFile::write (root, file);

    if (written.failed())
    {
        const auto message = "The window settings could not be saved to " + file.getFullPathName() + ": " + written.getErrorMessage();
        juce::Logger::writeToLog ("Tessaroon: " + message);
        host->getPlugin().setStatusText (message);
    }

    return written;
}

//==============================================================================
void StandalonePluginHolder::startAudio()
{
    jassert (! audioRunning);
    player.setProcessor (host.get());
    deviceManager.addAudioCallback (&player);
    deviceManager.addMidiInputDeviceCallback ({}, &player);
    audioRunning = true;
}

void StandalonePluginHolder::stopAudio()
{
    if (audioRunning)
    {
        deviceManager.removeMidiInputDeviceCallback ({}, &player);
        deviceManager.removeAudioCallback (&player);
        audioRunning = false;
    }

    deviceManager.closeAudioDevice();
    player.setProcessor (nullptr);
}

StandalonePluginHolder::QuitSaves StandalonePluginHolder::endRunForQuit (int limitMs)
{
    // No block runs from here on: the run ends where the last block left it, and no block starts
    // another while the transport still plays.
    stopAudio();
    auto& plugin = host->getPlugin();
    const auto failedBefore = plugin.getTakeFailureCount();

    if (! plugin.endRunNow().wait (limitMs))
        return QuitSaves::notDone;

    return plugin.getTakeFailureCount() == failedBefore ? QuitSaves::done : QuitSaves::failed;
}

} // namespace tessaroon::standalone
