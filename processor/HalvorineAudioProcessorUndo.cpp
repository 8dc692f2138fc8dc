// Whole-state undo steps: one history for panel gestures, preset loads, undo and redo.
#include "HalvorineAudioProcessor.h"

#include "FullStateUndoAction.h"

// Takes the "before" half of an undo step; endUndoGesture takes the "after" half and pairs them. A
// begin while a gesture is open is ignored, so nested gestures fold into the outer one and the
// first end closes it.
void HalvorineAudioProcessor::beginUndoGesture(const juce::String& name)
{
    const juce::ScopedLock lock(stateLock);

    // Listeners that react to an undo or redo must not open steps of their own.
    if (undoRedoInProgress.load() || undoGestureOpen)
        return;

    // This only names the next transaction; the history gains a step when endUndoGesture performs
    // an action, so an unchanged gesture adds none.
    undoManager.beginNewTransaction(name);
    undoGestureSnapshot = createFullState();
    undoGestureOpen = true;
}

void HalvorineAudioProcessor::endUndoGesture()
{
    const juce::ScopedLock lock(stateLock);

    if (!undoGestureOpen)
        return;

    const auto before = std::exchange(undoGestureSnapshot, juce::ValueTree());
    undoGestureOpen = false;

    if (!before.isValid())
        return;

    const auto after = createFullState();

    // The comparison covers properties and children in depth. The undo manager takes ownership of
    // the new action and performs it at once.
    if (!after.isEquivalentTo(before))
        undoManager.perform(new FullStateUndoAction(*this, before, after));
}

juce::StringArray HalvorineAudioProcessor::getUndoStepNames()
{
    const juce::ScopedLock lock(stateLock);
    return undoManager.getUndoDescriptions();
}

bool HalvorineAudioProcessor::isFullStateEqual(const juce::ValueTree& state)
{
    if (!state.isValid())
        return false;

    return createFullState().isEquivalentTo(state);
}

bool HalvorineAudioProcessor::restoreFullState(const juce::ValueTree& state)
{
    if (!state.isValid())
        return false;

    // The former value is put back rather than false, so a caller that had already raised the flag
    // still finds it raised.
    const auto previous = applyingState.exchange(true);
    applyFullState(state, true);
    applyingState.exchange(previous);
    engineResetPending.exchange(true);
    return true;
}

bool HalvorineAudioProcessor::canUndo()
{
    const juce::ScopedLock lock(stateLock);
    return undoManager.canUndo();
}

bool HalvorineAudioProcessor::canRedo()
{
    const juce::ScopedLock lock(stateLock);
    return undoManager.canRedo();
}

void HalvorineAudioProcessor::undo()
{
    const juce::ScopedLock lock(stateLock);

    // The order of the two tests matters: the flag is raised only when there is something to undo,
    // since an early return after raising it would block later steps.
    if (!undoManager.canUndo() || undoRedoInProgress.exchange(true))
        return;

    // A step still open is dropped: its change stays, unrecorded.
    undoGestureSnapshot = juce::ValueTree();
    undoGestureOpen = false;

    applyingState.exchange(true);
    undoManager.undo();
    applyingState.exchange(false);
    undoRedoInProgress.exchange(false);
    engineResetPending.exchange(true);
}

void HalvorineAudioProcessor::redo()
{
    const juce::ScopedLock lock(stateLock);

    if (!undoManager.canRedo() || undoRedoInProgress.exchange(true))
        return;

    // As in undo, an open gesture must not later record the redone state as its own change.
    undoGestureSnapshot = juce::ValueTree();
    undoGestureOpen = false;

    applyingState.exchange(true);
    undoManager.redo();
    applyingState.exchange(false);
    undoRedoInProgress.exchange(false);
    engineResetPending.exchange(true);
}
