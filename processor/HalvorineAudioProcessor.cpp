/*
 * Connects the host to the engine. For each audio block the parameters are read through cached
 * atomic pointers into one struct, which goes to the engine with the buffer and the play position.
 * The constructor fills that pointer cache first, and reads by ID and by index both depend on it.
 * Writes take the other way, through the parameter tree, and come back as parameterChanged, which
 * marks the current preset as modified unless a state is being applied.
 */
#include "HalvorineAudioProcessor.h"

#include <cmath>

namespace
{
// Tests the ID against the known parameters first, so an unknown one gives null and the setters
// can return without writing.
juce::RangedAudioParameter* findParameter(juce::AudioProcessorValueTreeState& state, const juce::String& parameterId)
{
    if (parameterIndexOf(parameterId) < 0)
        return nullptr;

    return state.getParameter(parameterId);
}
} // namespace

// The parameter tree gets no undo manager, so single parameter writes are not recorded as undo
// steps; undo works on whole states instead.
HalvorineAudioProcessor::HalvorineAudioProcessor()
    : AudioProcessor(BusesProperties()
                         .withInput("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      apvts(*this, nullptr, "PARAMETERS", createParameterLayout())
{
    for (int i = 0; i < numParameters; ++i)
    {
        // These pointers stay valid as long as apvts lives, which spares the audio thread any
        // lookup by name. The order of allParameterIds has to match ParamIndex, because
        // rawParameter uses the enum value as the index into this array.
        rawParameters[static_cast<size_t>(i)] = apvts.getRawParameterValue(allParameterIds[static_cast<size_t>(i)]);
        jassert(rawParameters[static_cast<size_t>(i)] != nullptr);
    }

    addParameterListeners();
    pluginInfo = makePluginInfo();
}

HalvorineAudioProcessor::~HalvorineAudioProcessor()
{
    // Detached in the destructor body, while apvts and the flags that parameterChanged touches
    // still exist.
    removeParameterListeners();
}

//==============================================================================
const juce::String HalvorineAudioProcessor::getName() const
{
    return "Halvorine";
}

void HalvorineAudioProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    engine.prepare(sampleRate, samplesPerBlock, readEngineParameters());
}

void HalvorineAudioProcessor::releaseResources()
{
    // Buffers stay allocated until the next prepare or destruction.
}

void HalvorineAudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Flushes denormal floats to zero for the length of the block, as arithmetic on them can be
    // very slow.
    juce::ScopedNoDenormals noDenormals;

    // Output channels without an input of the same number may arrive holding garbage. With the
    // layouts accepted by isBusesLayoutSupported both counts are equal, for example 2 and 2, and
    // the loop does not run.
    for (auto channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
        buffer.clear(channel, 0, buffer.getNumSamples());

    // Stays empty when the host offers no play head or the play head has no position to report.
    juce::Optional<juce::AudioPlayHead::PositionInfo> position;

    if (auto* hostPlayHead = getPlayHead())
        position = hostPlayHead->getPosition();

    // The preset loads raise engineResetPending, and it reaches the engine here along with the
    // parameter values of the same block.
    engine.process(buffer, getMainBusNumInputChannels(), getMainBusNumOutputChannels(), position,
                   readEngineParameters(), engineResetPending);
}

EngineParameters HalvorineAudioProcessor::readEngineParameters() const noexcept
{
    // Each load is atomic by itself, but the set as a whole is not. That is why loadFactoryPreset
    // holds the callback lock while it writes its values.
    EngineParameters p;
    p.power = rawParameter(ParamIndex::power);
    p.mode = rawParameter(ParamIndex::mode);
    p.sync = rawParameter(ParamIndex::sync);
    p.timeDivision = rawParameter(ParamIndex::timeDivision);
    p.freeTimeMs = rawParameter(ParamIndex::freeTimeMs);
    p.rate = rawParameter(ParamIndex::rate);
    p.shape = rawParameter(ParamIndex::shape);
    p.warpDepth = rawParameter(ParamIndex::warpDepth);
    p.warpRate = rawParameter(ParamIndex::warpRate);
    p.smooth = rawParameter(ParamIndex::smooth);
    p.stutterRateDivision = rawParameter(ParamIndex::stutterRateDivision);
    p.loopSync = rawParameter(ParamIndex::loopSync);
    p.loopFreeTimeMs = rawParameter(ParamIndex::loopFreeTimeMs);
    p.tapeDirection = rawParameter(ParamIndex::tapeDirection);
    p.triggerMode = rawParameter(ParamIndex::triggerMode);
    p.trigger = rawParameter(ParamIndex::trigger);
    p.mix = rawParameter(ParamIndex::mix);
    p.output = rawParameter(ParamIndex::output);
    return p;
}

double HalvorineAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool HalvorineAudioProcessor::acceptsMidi() const
{
    return false;
}

bool HalvorineAudioProcessor::producesMidi() const
{
    return false;
}

bool HalvorineAudioProcessor::isMidiEffect() const
{
    return false;
}

// createEditor is defined with the editor (editor/HalvorineAudioProcessorEditor.cpp).

bool HalvorineAudioProcessor::hasEditor() const
{
    return true;
}

int HalvorineAudioProcessor::getNumPrograms()
{
    // One program, not zero, because some hosts cope badly with a count of zero. Presets go
    // through the PresettableProcessor methods instead.
    return 1;
}

int HalvorineAudioProcessor::getCurrentProgram()
{
    return 0;
}

void HalvorineAudioProcessor::setCurrentProgram(int)
{
}

const juce::String HalvorineAudioProcessor::getProgramName(int)
{
    return {};
}

void HalvorineAudioProcessor::changeProgramName(int, const juce::String&)
{
}

bool HalvorineAudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    // Input and output must have the same layout: stereo to stereo passes, mono to stereo is
    // refused.
    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
float HalvorineAudioProcessor::getParameterValue(const juce::String& parameterId) const
{
    const auto index = parameterIndexOf(parameterId);

    if (index < 0)
        return 0.0f;

    // Relaxed order is enough, since no other data is published along with the value.
    return rawParameters[static_cast<size_t>(index)]->load(std::memory_order_relaxed);
}

float HalvorineAudioProcessor::readParameterValue(const juce::String& parameterId) const
{
    return getParameterValue(parameterId);
}

void HalvorineAudioProcessor::setParameterFromGui(const juce::String& parameterId, float value)
{
    auto* parameter = findParameter(apvts, parameterId);

    if (parameter == nullptr || !std::isfinite(value))
        return;

    // The value comes in the parameter's own units, while the host works with 0 to 1. Snapping
    // first keeps it legal: in a linear range of 0 to 100, 150 becomes 100 and goes out as 1.
    const auto& range = parameter->getNormalisableRange();
    // The gesture lets the host treat the write as one user edit when recording automation. Begin
    // and end have to stay paired, so the early return sits before both.
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(range.convertTo0to1(range.snapToLegalValue(value)));
    parameter->endChangeGesture();
}

void HalvorineAudioProcessor::setParameterValue(const juce::String& parameterId, float value, bool notify)
{
    auto* parameter = findParameter(apvts, parameterId);

    // A NaN would pass the framework's range snapping and end up in the parameter.
    if (parameter == nullptr || !std::isfinite(value))
        return;

    const auto& range = parameter->getNormalisableRange();
    const auto normalised = range.convertTo0to1(range.snapToLegalValue(value));

    // Without notify neither the host nor the parameter's listeners hear of the change, so
    // parameterChanged does not run for it.
    if (notify)
        parameter->setValueNotifyingHost(normalised);
    else
        parameter->setValue(normalised);
}

bool HalvorineAudioProcessor::isPowerOn() const
{
    return rawParameter(ParamIndex::power) >= 0.5f;
}

void HalvorineAudioProcessor::parameterChanged(const juce::String&, float)
{
    // While a preset load holds this flag up, its own parameter writes do not count as edits, and
    // the freshly loaded preset is not marked as modified.
    if (applyingState.load())
        return;

    currentPresetModified.exchange(true);
}

void HalvorineAudioProcessor::addParameterListeners()
{
    // The framework's listener list ignores a listener that is already registered.
    for (const auto* id : allParameterIds)
        apvts.addParameterListener(id, this);
}

void HalvorineAudioProcessor::removeParameterListeners()
{
    for (const auto* id : allParameterIds)
        apvts.removeParameterListener(id, this);
}
