#pragma once

#include "ScriptedPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

// Loads the built VST3 bundle through JUCE's own VST3 hosting and drives it the way a DAW does.
// Everything here runs on the message thread (the thread that holds the JUCE initialiser), as VST3 asks.
class TestHost
{
public:
    // One parameter as the host sees it, in host order.
    struct ParameterInfo
    {
        int index = 0;
        juce::String hostId;    // the VST3 parameter ID, as decimal text
        juce::String productId; // our string ID when one maps to hostId; empty for the framework's own
        juce::String name;
        juce::String label;
        float defaultNormalised = 0.0f;
        juce::String defaultText;
        juce::String minText; // text at normalised 0
        juce::String maxText; // text at normalised 1
        int numSteps = 0;
        bool discrete = false;
        bool automatable = false;
    };

    // Called before each block of a render: the run's first sample of the block and its length.
    using BlockCallback = std::function<void(TestHost&, juce::int64 blockStart, int blockLength)>;

    // Loads the bundle; check isLoaded() and getError(). The instance starts stereo in and out, not prepared.
    explicit TestHost(const juce::File& bundle);
    ~TestHost();

    bool isLoaded() const noexcept { return plugin != nullptr; }
    const juce::String& getError() const noexcept { return error; }
    juce::AudioPluginInstance& instance() noexcept { return *plugin; }

    // The VST3 parameter ID that the framework's client derives from one of our string IDs.
    static juce::String hostIdFor(const juce::String& productId);

    //==============================================================================
    std::vector<ParameterInfo> parameters() const;
    // Accepts our string ID, the host's decimal ID or the parameter's name (the framework's "Bypass" has only those).
    juce::AudioProcessorParameter* findParameter(const juce::String& id) const;

    // Each answers false and changes nothing for an unknown ID. Values reach the plug-in at the next block boundary
    // (and at once through its controller while it is not processing).
    bool setNormalised(const juce::String& id, float normalised);
    bool setText(const juce::String& id, const juce::String& text); // as a user types it in a DAW
    float getNormalised(const juce::String& id) const;
    juce::String getText(const juce::String& id) const;
    juce::String textFor(const juce::String& id, float normalised) const;
    float normalisedFor(const juce::String& id, const juce::String& text) const;

    //==============================================================================
    // Proposes a layout for the one input and one output bus; false and no change when the plug-in refuses.
    // Releases the plug-in first if it was prepared.
    bool setLayout(const juce::AudioChannelSet& input, const juce::AudioChannelSet& output);
    bool supportsLayout(const juce::AudioChannelSet& input, const juce::AudioChannelSet& output) const;
    int numInputChannels() const { return plugin->getTotalNumInputChannels(); }
    int numOutputChannels() const { return plugin->getTotalNumOutputChannels(); }

    //==============================================================================
    void prepare(double sampleRate, int maximumBlockSize);
    void release();
    bool isPrepared() const noexcept { return prepared; }
    double sampleRate() const noexcept { return currentSampleRate; }
    int maximumBlockSize() const noexcept { return currentBlockSize; }

    ScriptedPlayHead& playHead() noexcept { return transport; }

    // One block in place. The buffer holds max(inputs, outputs) channels; the play head advances after it.
    void processBlock(juce::AudioBuffer<float>& buffer);

    // Calls the VST3 component's process directly, below JUCE's host, which never processes an instance that is
    // not active: sets the (mono or stereo) layout, switches the buses on, skips setupProcessing and setActive.
    // For checks of hosts that process before they prepare. False when the component refused.
    bool processUnprepared(juce::AudioBuffer<float>& buffer);

    // Runs a whole signal through in blocks (sizes cycled from the list) and answers the output channels.
    // The input has as many channels as the input bus; missing channels are silent.
    juce::AudioBuffer<float> render(const juce::AudioBuffer<float>& input, int blockSize,
                                    const BlockCallback& beforeBlock = {});
    juce::AudioBuffer<float> render(const juce::AudioBuffer<float>& input, const std::vector<int>& blockSizes,
                                    const BlockCallback& beforeBlock = {});

    //==============================================================================
    // The block a DAW saves for this instance (JUCE's host wraps the component's and the controller's state).
    juce::MemoryBlock getState();
    void setState(const juce::MemoryBlock& state);

    // The component's own state block, as the plug-in writes it to a VST3 stream.
    juce::MemoryBlock getComponentState();
    // Hands a component state to the plug-in the way a DAW restores a project (component, then controller).
    void setComponentState(const juce::MemoryBlock& componentState);

private:
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::String error;
    ScriptedPlayHead transport;
    bool prepared = false;
    double currentSampleRate = 0.0;
    int currentBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE(TestHost)
};
