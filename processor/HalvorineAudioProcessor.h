#pragma once

#include "Engine.h"
#include "EngineDisplayState.h"
#include "ModeSettings.h"
#include "ParameterIDs.h"
#include "PluginInfo.h"
#include "PresetFileStore.h"
#include "PresettableProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

class HalvorineAudioProcessor : public juce::AudioProcessor,
                                public PresettableProcessor,
                                public juce::AudioProcessorValueTreeState::Listener
{
public:
    HalvorineAudioProcessor();
    ~HalvorineAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    //==============================================================================
    // Parameter access
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Published raw value of a parameter, 0 for an unknown ID. Lock-free, any thread.
    float getParameterValue(const juce::String& parameterId) const;
    float readParameterValue(const juce::String& parameterId) const;

    // Audio-thread read through the pointer cached at construction.
    float rawParameter(ParamIndex index) const noexcept
    {
        return rawParameters[static_cast<size_t>(index)]->load(std::memory_order_relaxed);
    }

    // Message thread: the panel's write, wrapped in one change gesture.
    void setParameterFromGui(const juce::String& parameterId, float value);
    void setParameterValue(const juce::String& parameterId, float value, bool notify);
    bool isPowerOn() const;

    // Called by the framework on whichever thread changed the parameter: one atomic exchange only.
    void parameterChanged(const juce::String& parameterID, float newValue) override;

    juce::AudioProcessorValueTreeState apvts;

    //==============================================================================
    // Per-mode memory of the nine timing parameters. Any thread; the mode lock is held only while
    // one record is copied, never while a parameter is written.
    void writeModeSettings(int mode, const ModeSettings& settings);
    ModeSettings getModeSettings(int mode) const;
    void storeModeSettings(int mode);
    void recallModeSettings(int mode);

    //==============================================================================
    // Full state: the parameter tree plus preset name and flags, saved window size and per-mode memory.
    juce::ValueTree createFullState();

    // The saved window size is display, not state: only a host state restore passes restoreWindowSize.
    void applyFullState(const juce::ValueTree& state, bool restoreUi, bool restoreWindowSize = false);

    //==============================================================================
    // Whole-state undo steps. Message thread.
    void beginUndoGesture(const juce::String& name);
    void endUndoGesture();
    bool isFullStateEqual(const juce::ValueTree& state);
    // Names of the recorded undo steps, the next to be undone first.
    juce::StringArray getUndoStepNames();
    bool restoreFullState(const juce::ValueTree& state);

    //==============================================================================
    // PresettableProcessor. Message thread.
    juce::StringArray getFactoryPresetNames() override;
    juce::StringArray getUserPresetNames() override;
    void loadFactoryPreset(const juce::String& name) override;
    bool saveUserPreset(const juce::String& name) override;
    bool loadUserPreset(const juce::String& name) override;
    bool deleteUserPreset(const juce::String& name) override;
    bool renameUserPreset(const juce::String& oldName, const juce::String& newName) override;
    juce::String getCurrentPresetName() override;
    juce::String getCurrentPresetDisplayName() override;
    bool isCurrentPresetUser() override;
    bool canUndo() override;
    bool canRedo() override;
    void undo() override;
    void redo() override;

    void setCurrentPreset(const juce::String& name, bool isUser, bool modified);
    void clearCurrentPreset();
    void markPresetModified();

private:
    void applyFactoryPresetValues(int mode, int timeDivision, int rate, float shape, float smooth, float mix,
                                  int stutterRateDivision, int tapeDirection, int triggerMode);
    ModeSettings readModeSettingsFromParameters() const;
    int currentModeIndex() const;
    juce::ValueTree makeParameterTreeFrom(const juce::ValueTree& state);
    void holdExactParameterValues();

    void addParameterListeners();
    void removeParameterListeners();

    std::array<std::atomic<float>*, numParameters> rawParameters{};

public:
    std::atomic<bool> engineResetPending{false};

    // What the engine publishes for the panel; declared before the engine that writes it.
    EngineDisplayState displayState;

private:
    // Audio thread: every parameter the engine uses, read once per block through the cached pointers.
    EngineParameters readEngineParameters() const noexcept;

    Engine engine{displayState};

private:
    juce::CriticalSection presetLock;
    juce::CriticalSection stateLock;
    juce::CriticalSection modeSettingsLock;
    PresetFileStore presetFileStore{makePluginInfo()};
    juce::UndoManager undoManager;
    PluginInfo pluginInfo;
    juce::String currentPresetName{"Presets"};
    bool currentPresetIsUser = false;
    std::atomic<bool> currentPresetModified{false};
    std::atomic<bool> applyingState{false};
    std::atomic<bool> undoRedoInProgress{false};

public:
    std::atomic<bool> savedWindowSizeSet{false};
    std::atomic<float> savedWindowWidth{900.0f};
    std::atomic<float> savedWindowHeight{720.0f};

private:
    bool undoGestureOpen = false;
    juce::ValueTree undoGestureSnapshot;
    std::array<ModeSettings, numModes> modeSettings{defaultModeSettings(0), defaultModeSettings(1),
                                                    defaultModeSettings(2), defaultModeSettings(3),
                                                    defaultModeSettings(4), defaultModeSettings(5)};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HalvorineAudioProcessor)
};
