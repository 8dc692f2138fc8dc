/*
 * Loads a VST3 bundle through JUCE's hosting classes and drives it block by block with a scripted
 * transport. The constructor leaves either a plug-in or an error text, and calls such as prepare()
 * and getState() use the plug-in unchecked, so test isLoaded() first. The usual order is
 * setLayout, prepare, then render or processBlock, then release. render() cuts the input into
 * blocks, and processBlock() wraps each one in the transport's begin and end. State travels either
 * in JUCE's XML wrapping or as the component's bare bytes.
 */
#include "TestHost.h"

#include "ParameterIDs.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <algorithm>
#include <map>

namespace
{
// Scanning a bundle creates and destroys a component; instances of the same bundle reuse the first scan.
// Kept as XML text: a static description object would outlive JUCE's leak counters.
std::map<juce::String, juce::String>& scannedDescriptions()
{
    // Lives until the process ends, so a bundle replaced at the same path meanwhile keeps its
    // first description. There is no lock around it.
    static std::map<juce::String, juce::String> cache;
    return cache;
}

bool describeBundle(juce::VST3PluginFormat& format, const juce::File& bundle, juce::PluginDescription& description,
                    juce::String& error)
{
    const auto path = bundle.getFullPathName();
    auto& cache = scannedDescriptions();

    // A cached text that does not parse or load is no error; control falls through to a fresh
    // scan, which replaces the entry.
    if (const auto found = cache.find(path); found != cache.end())
        if (const auto xml = juce::parseXML(found->second))
            if (description.loadFromXml(*xml))
                return true;

    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, path);

    if (types.isEmpty())
    {
        error = "no VST3 plug-in found in " + path;
        return false;
    }

    // Only the first plug-in of the bundle is used. It is copied because the array deletes its
    // descriptions when this function returns.
    description = *types.getFirst();

    if (const auto xml = description.createXml())
        cache[path] = xml->toString();

    return true;
}

// A parameter that is not a HostedAudioProcessorParameter has no host ID and is passed over; the
// result is null when nothing matches.
juce::AudioProcessorParameter* parameterWithHostId(const juce::AudioPluginInstance& plugin, const juce::String& hostId)
{
    for (auto* parameter : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter))
            if (hosted->getParameterID() == hostId)
                return parameter;

    return nullptr;
}
} // namespace

TestHost::TestHost(const juce::File& bundle)
{
    juce::VST3PluginFormat format;
    juce::PluginDescription description;

    if (!describeBundle(format, bundle, description, error))
        return;

    // The rate and block size here are only starting values; prepare() supplies those used for
    // processing.
    plugin = format.createInstanceFromDescription(description, 48000.0, 512, error);

    if (plugin == nullptr)
    {
        // Makes sure a missing plug-in always comes with a text the caller can show.
        if (error.isEmpty())
            error = "the plug-in could not be created";
        return;
    }

    // JUCE keeps just the pointer, so the transport must stay alive as long as the plug-in may
    // process.
    plugin->setPlayHead(&transport);
}

TestHost::~TestHost()
{
    if (plugin != nullptr && prepared)
        plugin->releaseResources();
}

// Gives the decimal text that parameterWithHostId() compares with the hosted parameter's ID. A
// hash of -2 is 0xfffffffe unsigned, becomes 0x7ffffffe without its top bit, and is returned as
// "2147483646".
juce::String TestHost::hostIdFor(const juce::String& productId)
{
    // The framework's VST3 client hashes the string ID and clears the top bit (for hosts that read IDs as signed).
    const auto hash = static_cast<juce::uint32>(productId.hashCode()) & 0x7fffffffu;
    return juce::String(hash);
}

//==============================================================================
std::vector<TestHost::ParameterInfo> TestHost::parameters() const
{
    std::vector<ParameterInfo> result;
    const auto& all = plugin->getParameters();

    for (int i = 0; i < all.size(); ++i)
    {
        auto* parameter = all[i];
        ParameterInfo info;
        info.index = i;

        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter))
            info.hostId = hosted->getParameterID();

        // The hash cannot be turned back into an ID, so every known product ID is hashed and
        // compared. Without a match productId stays empty.
        for (const auto* id : allParameterIds)
            if (hostIdFor(id) == info.hostId)
                info.productId = id;

        info.name = parameter->getName(128);
        info.label = parameter->getLabel();
        info.defaultNormalised = parameter->getDefaultValue();
        // The default, minimum and maximum texts come from the plug-in's formatting of a given
        // value, so listing the parameters does not change their current values.
        info.defaultText = parameter->getText(info.defaultNormalised, 128);
        info.minText = parameter->getText(0.0f, 128);
        info.maxText = parameter->getText(1.0f, 128);
        info.numSteps = parameter->getNumSteps();
        info.discrete = parameter->isDiscrete();
        info.automatable = parameter->isAutomatable();
        result.push_back(info);
    }

    return result;
}

// Tries the product ID, then the host ID, then the exact displayed name, and the first match wins.
// A text that is both one parameter's product ID and another's name therefore finds the former.
// Null means no match, an empty ID or no plug-in.
juce::AudioProcessorParameter* TestHost::findParameter(const juce::String& id) const
{
    if (plugin == nullptr || id.isEmpty())
        return nullptr;

    if (auto* byProductId = parameterWithHostId(*plugin, hostIdFor(id)))
        return byProductId;

    if (auto* byHostId = parameterWithHostId(*plugin, id))
        return byHostId;

    for (auto* parameter : plugin->getParameters())
        if (parameter->getName(128) == id)
            return parameter;

    return nullptr;
}

bool TestHost::setNormalised(const juce::String& id, float normalised)
{
    auto* parameter = findParameter(id);

    if (parameter == nullptr)
        return false;

    // setValue does not tell the parameter's listeners, unlike setValueNotifyingHost. The number
    // is passed on unclamped, so callers keep it between 0 and 1.
    parameter->setValue(normalised);
    return true;
}

// The plug-in turns the text into a normalised value. True means that the parameter was found, not
// that the text made sense to it.
bool TestHost::setText(const juce::String& id, const juce::String& text)
{
    auto* parameter = findParameter(id);

    if (parameter == nullptr)
        return false;

    parameter->setValue(parameter->getValueForText(text));
    return true;
}

float TestHost::getNormalised(const juce::String& id) const
{
    auto* parameter = findParameter(id);
    // An unknown ID gives 0, which looks the same as a parameter at its minimum; use
    // findParameter() where the difference matters.
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

juce::String TestHost::getText(const juce::String& id) const
{
    auto* parameter = findParameter(id);
    return parameter != nullptr ? parameter->getText(parameter->getValue(), 128) : juce::String();
}

// Formats the given value without setting it; normalisedFor() is the opposite direction.
juce::String TestHost::textFor(const juce::String& id, float normalised) const
{
    auto* parameter = findParameter(id);
    return parameter != nullptr ? parameter->getText(normalised, 128) : juce::String();
}

float TestHost::normalisedFor(const juce::String& id, const juce::String& text) const
{
    auto* parameter = findParameter(id);
    return parameter != nullptr ? parameter->getValueForText(text) : 0.0f;
}

//==============================================================================
bool TestHost::setLayout(const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    // Bus layouts may only change while the plug-in is not prepared, so this ends any running
    // setup. The caller has to call prepare() again afterwards, even when the layout was refused.
    release();

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(input);
    layout.outputBuses.add(output);
    return plugin->setBusesLayout(layout);
}

// Only asks; the current layout and the prepared state stay as they are.
bool TestHost::supportsLayout(const juce::AudioChannelSet& input, const juce::AudioChannelSet& output) const
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(input);
    layout.outputBuses.add(output);
    return plugin->checkBusesLayoutSupported(layout);
}

//==============================================================================
void TestHost::prepare(double sampleRate, int maximumBlockSize)
{
    // processBlock() needs the rate later to turn a block's samples into quarter notes for the
    // transport.
    currentSampleRate = sampleRate;
    currentBlockSize = maximumBlockSize;
    plugin->prepareToPlay(sampleRate, maximumBlockSize);
    prepared = true;
}

void TestHost::release()
{
    // Keeps releaseResources() paired with prepare() and lets setLayout() call this at any time.
    if (!prepared)
        return;

    plugin->releaseResources();
    prepared = false;
}

void TestHost::processBlock(juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();
    juce::MidiBuffer midi;
    // Must precede processing, so that a change due at the block's first sample is already in the
    // position the plug-in asks for. endBlock() must follow it, or the plug-in would see the
    // position of the next block.
    transport.beginBlock(numSamples);
    plugin->processBlock(buffer, midi);
    transport.endBlock(numSamples, currentSampleRate);
}

// Calls the VST3 processor directly, past JUCE's wrapper, to show what the plug-in does with audio
// it was never set up for. The scripted transport takes no part and does not advance. False means
// that an interface was missing or that process() did not answer kResultOk.
bool TestHost::processUnprepared(juce::AudioBuffer<float>& buffer)
{
    struct ComponentFinder final : juce::ExtensionsVisitor
    {
        void visitVST3Client(const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    };

    // getExtensions() calls the visitor back before it returns; for a plug-in that is not VST3 the
    // component stays null.
    ComponentFinder finder;
    plugin->getExtensions(finder);

    if (finder.component == nullptr)
        return false;

    void* queried = nullptr;

    // A successful query adds a reference to the processor, which the release() after processing
    // gives back.
    if (finder.component->queryInterface(Steinberg::Vst::IAudioProcessor_iid, &queried) != Steinberg::kResultOk ||
        queried == nullptr)
        return false;

    auto* processor = static_cast<Steinberg::Vst::IAudioProcessor*>(queried);

    // A careless host still sets its layout (JUCE's host passes it on only when it prepares) and switches its
    // buses on; only setupProcessing and setActive are skipped.
    auto arrangementFor = [](int numChannels)
    { return numChannels == 1 ? Steinberg::Vst::SpeakerArr::kMono : Steinberg::Vst::SpeakerArr::kStereo; };
    // Any channel count other than 1 is treated as stereo. The values need variables of their own
    // because setBusArrangements() takes their addresses.
    auto inputArrangement = arrangementFor(numInputChannels());
    auto outputArrangement = arrangementFor(numOutputChannels());
    processor->setBusArrangements(&inputArrangement, 1, &outputArrangement, 1);
    finder.component->activateBus(Steinberg::Vst::kAudio, Steinberg::Vst::kInput, 0, true);
    finder.component->activateBus(Steinberg::Vst::kAudio, Steinberg::Vst::kOutput, 0, true);

    // Input and output share the buffer's channels, as JUCE's own host does.
    std::vector<float*> channels;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        channels.push_back(buffer.getWritePointer(channel));

    Steinberg::Vst::AudioBusBuffers input{};
    // Limited to the buffer's channels, so that the plug-in never reads past the pointers
    // collected above: a stereo plug-in given a one-channel buffer is told 1.
    input.numChannels = std::min(numInputChannels(), buffer.getNumChannels());
    input.channelBuffers32 = channels.data();

    Steinberg::Vst::AudioBusBuffers output{};
    output.numChannels = std::min(numOutputChannels(), buffer.getNumChannels());
    output.channelBuffers32 = channels.data();

    // The empty braces leave the parameter changes, events and process context null, so this block
    // carries audio alone.
    Steinberg::Vst::ProcessData data{};
    data.processMode = Steinberg::Vst::kRealtime;
    data.symbolicSampleSize = Steinberg::Vst::kSample32;
    data.numSamples = buffer.getNumSamples();
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;

    const auto result = processor->process(data);
    processor->release();
    return result == Steinberg::kResultOk;
}

juce::AudioBuffer<float> TestHost::render(const juce::AudioBuffer<float>& input, int blockSize,
                                          const BlockCallback& beforeBlock)
{
    return render(input, std::vector<int>{blockSize}, beforeBlock);
}

// Takes the sizes in turn and starts over at the end of the list: 500 samples with sizes 64 and
// 256 run as 64, 256, 64 and 116. It does not prepare the plug-in; the caller does that first,
// with a maximum no smaller than the largest size.
juce::AudioBuffer<float> TestHost::render(const juce::AudioBuffer<float>& input, const std::vector<int>& blockSizes,
                                          const BlockCallback& beforeBlock)
{
    const auto numSamples = input.getNumSamples();
    const auto numIn = numInputChannels();
    const auto numOut = numOutputChannels();
    // An empty list would leave max_element nothing to point at and make the modulo below divide
    // by zero.
    if (blockSizes.empty())
        return render(input, std::vector<int>{512}, beforeBlock);

    const auto largestBlock = std::max(1, *std::max_element(blockSizes.begin(), blockSizes.end()));

    juce::AudioBuffer<float> output(numOut, numSamples);
    // Processing happens in place, so the block needs room for the wider side: mono in and stereo
    // out takes two channels.
    juce::AudioBuffer<float> block(std::max({numIn, numOut, 1}), largestBlock);
    output.clear();

    size_t nextSize = 0;

    for (int start = 0; start < numSamples;)
    {
        // A size of zero or less counts as 1; otherwise start would not advance and the loop would
        // not end.
        const auto length = std::min(std::max(1, blockSizes[nextSize]), numSamples - start);
        nextSize = (nextSize + 1) % blockSizes.size();

        // The callback gets the transport's run position, which goes on counting across several
        // render() calls, unlike start. It runs before beginBlock(), so a change it scripts for
        // that position still applies to this block.
        if (beforeBlock)
            beforeBlock(*this, transport.runPosition(), length);

        // The last argument keeps the memory allocated for the largest block, while the plug-in
        // still sees the exact length of this one.
        block.setSize(block.getNumChannels(), length, false, false, true);
        // Channels the input does not fill must be silent and not hold the previous block's
        // output.
        block.clear();

        for (int channel = 0; channel < std::min(numIn, input.getNumChannels()); ++channel)
            block.copyFrom(channel, 0, input, channel, start, length);

        processBlock(block);

        for (int channel = 0; channel < numOut; ++channel)
            output.copyFrom(channel, start, block, channel, 0, length);

        start += length;
    }

    return output;
}

//==============================================================================
juce::MemoryBlock TestHost::getState()
{
    juce::MemoryBlock state;
    plugin->getStateInformation(state);
    return state;
}

// Expects the wrapped form that getState() returns; bare component bytes go through
// setComponentState().
void TestHost::setState(const juce::MemoryBlock& state)
{
    plugin->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
}

juce::MemoryBlock TestHost::getComponentState()
{
    const auto state = getState();
    juce::MemoryBlock component;

    // The result stays empty when the block is not JUCE's binary XML or has no component entry.
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary(state.getData(), static_cast<int>(state.getSize())))
        if (auto* child = xml->getChildByName("IComponent"))
            component.fromBase64Encoding(child->getAllSubText());

    return component;
}

void TestHost::setComponentState(const juce::MemoryBlock& componentState)
{
    // JUCE's host keeps a VST3 state as base64 text under these names; it hands the bytes to the component
    // and then to the controller, as a DAW does when it opens a project.
    juce::XmlElement state("VST3PluginState");
    // JUCE's MemoryBlock text is not standard base64, so it has to be written and read with JUCE's
    // own pair of functions.
    state.createNewChildElement("IComponent")->addTextElement(componentState.toBase64Encoding());

    juce::MemoryBlock block;
    // Adds the binary header that getXmlFromBinary() looks for; plain XML text would not be
    // recognised.
    juce::AudioProcessor::copyXmlToBinary(state, block);
    setState(block);
}
