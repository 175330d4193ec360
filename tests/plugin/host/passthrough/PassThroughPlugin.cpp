// The benchmarks' baseline plug-in: JUCE's empty plug-in, built as Tessaroon is (the same
// precompiled JUCE, the same wrappers), whose audio passes through untouched.

#include "PassThroughProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new tessaroon::test::PassThroughProcessor();
}
