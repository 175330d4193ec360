#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>
#include <vector>

namespace tessaroon::test
{

/**
    An audio device that needs no hardware: stereo in and out at 44100 or 48000 Hz (48000 by
    default), 256-sample blocks. It runs no thread of its own: runBlocks calls its callback on
    the caller's thread, as a device's audio thread would.
*/
class FakeAudioDevice : public juce::AudioIODevice
{
public:
    FakeAudioDevice (const juce::String& name, const juce::String& typeName);
    ~FakeAudioDevice() override;

    juce::StringArray getOutputChannelNames() override { return { "Left", "Right" }; }
    juce::StringArray getInputChannelNames() override { return { "Left", "Right" }; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { blockSize }; }
    int getDefaultBufferSize() override { return blockSize; }

    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int bufferSize) override;
    void close() override;
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return {}; }

    int getCurrentBufferSizeSamples() override { return blockSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    /** Runs count blocks of a constant input through the callback; false when the device is not
        started. */
    bool runBlocks (int count, float input = 0.25f);

    static constexpr int blockSize = 256;

private:
    juce::AudioIODeviceCallback* callback = nullptr;
    double sampleRate = 48000.0;
    bool opened = false;
    juce::BigInteger activeInputs, activeOutputs;
    juce::AudioBuffer<float> inputs { 2, blockSize }, outputs { 2, blockSize };
};

/** A device type named typeName offering the devices named, possibly none. */
class FakeAudioDeviceType : public juce::AudioIODeviceType
{
public:
    FakeAudioDeviceType (const juce::String& typeName, juce::StringArray deviceNames);

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return names; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override;
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String& outputName, const juce::String& inputName) override;

private:
    juce::StringArray names;
};

/** A device type's name and its devices; a type without devices stands for a JACK server that
    does not answer, or a machine without sound cards. */
struct FakeType
{
    const char* name;
    juce::StringArray devices;
};

/** Device types to give the plug-in holder in place of the system's. */
std::vector<std::unique_ptr<juce::AudioIODeviceType>> fakeDeviceTypes (std::initializer_list<FakeType> types);

/** One "ALSA" type with one card. */
std::vector<std::unique_ptr<juce::AudioIODeviceType>> oneFakeCard();

} // namespace tessaroon::test
