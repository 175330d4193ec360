/*
 * Provides a test audio device and device type that need no hardware. The type creates a
 * FakeAudioDevice only for a name in its list. open records the requested rate and channels. start
 * and stop attach and detach a single callback, each with the matching about-to-start or stopped
 * notice, and runBlocks drives that callback on the caller's thread. runBlocks does nothing until
 * start has set a callback; close stops the device first, and the destructor closes it.
 */
#include "holder/FakeAudioDevice.h"

namespace tessaroon::test
{

FakeAudioDevice::FakeAudioDevice (const juce::String& name, const juce::String& typeName)
    : juce::AudioIODevice (name, typeName)
{
}

FakeAudioDevice::~FakeAudioDevice()
{
    close();
}

juce::String FakeAudioDevice::open (const juce::BigInteger& in, const juce::BigInteger& out, double rate, int)
{
    // A rate the device does not list, such as 96000, falls back to 48000 instead of failing the
    // open.
    if (! getAvailableSampleRates().contains (rate))
        rate = 48000.0;

    sampleRate = rate;
    activeInputs = in;
    // Only channels 0 and 1 exist, so every bit from 2 up to the highest set bit is cleared; a
    // mask of 0b111 becomes 0b011.
    activeInputs.setRange (2, activeInputs.getHighestBit() + 1, false);
    activeOutputs = out;
    activeOutputs.setRange (2, activeOutputs.getHighestBit() + 1, false);
    opened = true;
    return {};
}

void FakeAudioDevice::close()
{
    stop();
    opened = false;
}

void FakeAudioDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    // The new callback hears audioDeviceAboutToStart before it becomes the current one, so
    // runBlocks can only reach a callback that has been told of the start.
    if (newCallback != nullptr)
        newCallback->audioDeviceAboutToStart (this);

    callback = newCallback;
}

void FakeAudioDevice::stop()
{
    // std::exchange clears the callback before audioDeviceStopped runs, so a second stop, such as
    // close after stop, notifies nobody.
    if (auto* old = std::exchange (callback, nullptr))
        old->audioDeviceStopped();
}

bool FakeAudioDevice::runBlocks (int count, float input)
{
    if (callback == nullptr)
        return false;

    for (int block = 0; block < count; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (inputs.getWritePointer (channel), input, blockSize);

        // Outputs are cleared before each block, so a callback that writes nothing leaves silence
        // rather than the previous block.
        outputs.clear();
        callback->audioDeviceIOCallbackWithContext (inputs.getArrayOfReadPointers(), 2, outputs.getArrayOfWritePointers(),
                                                    2, blockSize, {});
    }

    return true;
}

//==============================================================================
FakeAudioDeviceType::FakeAudioDeviceType (const juce::String& typeName, juce::StringArray deviceNames)
    : juce::AudioIODeviceType (typeName), names (std::move (deviceNames))
{
}

int FakeAudioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool) const
{
    // The index is found by name, so any device whose name is listed matches; a null device gives
    // -1.
    return device != nullptr ? names.indexOf (device->getName()) : -1;
}

juce::AudioIODevice* FakeAudioDeviceType::createDevice (const juce::String& outputName, const juce::String& inputName)
{
    // The output name wins; the input name is used only when the output name is empty.
    const auto name = outputName.isNotEmpty() ? outputName : inputName;
    return names.contains (name) ? new FakeAudioDevice (name, getTypeName()) : nullptr;
}

//==============================================================================
std::vector<std::unique_ptr<juce::AudioIODeviceType>> fakeDeviceTypes (std::initializer_list<FakeType> types)
{
    std::vector<std::unique_ptr<juce::AudioIODeviceType>> made;

    for (const auto& type : types)
        made.push_back (std::make_unique<FakeAudioDeviceType> (type.name, type.devices));

    return made;
}

std::vector<std::unique_ptr<juce::AudioIODeviceType>> oneFakeCard()
{
    return fakeDeviceTypes ({ { "ALSA", { "Card" } } });
}

} // namespace tessaroon::test
