#include "FullStateUndoAction.h"

#include "HalvorineAudioProcessor.h"

FullStateUndoAction::FullStateUndoAction(HalvorineAudioProcessor& processorToUse, const juce::ValueTree& beforeState,
                                         const juce::ValueTree& afterState)
    : processor(processorToUse), before(beforeState.createCopy()), after(afterState.createCopy())
{
}

bool FullStateUndoAction::perform()
{
    // The first call comes while the step is recorded, with the change already in place.
    if (std::exchange(firstPerform, false) && after.isValid() && processor.isFullStateEqual(after))
        return true;

    return processor.restoreFullState(after);
}

bool FullStateUndoAction::undo()
{
    return processor.restoreFullState(before);
}
