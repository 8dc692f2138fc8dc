#pragma once

#include <juce_data_structures/juce_data_structures.h>

class HalvorineAudioProcessor;

// One undo step over the whole state: the full state tree before and after the change.
class FullStateUndoAction : public juce::UndoableAction
{
public:
    FullStateUndoAction(HalvorineAudioProcessor& processor, const juce::ValueTree& before,
                        const juce::ValueTree& after);
    ~FullStateUndoAction() override = default;

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 1; }

private:
    HalvorineAudioProcessor& processor;
    juce::ValueTree before;
    juce::ValueTree after;
    bool firstPerform = true;
};
