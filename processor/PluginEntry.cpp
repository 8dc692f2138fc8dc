#include "HalvorineAudioProcessor.h"

// The framework's plug-in client calls this to create the processor; the caller owns it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new HalvorineAudioProcessor();
}
