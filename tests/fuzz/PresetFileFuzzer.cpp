// Puts arbitrary bytes into a user-preset file and loads it, as if the user had copied in a file from
// elsewhere or an old one got damaged. A refused file changes nothing; a loaded one keeps output gain
// and power, is one undo step, saves back to an equal preset and leaves a finite, in-range state.
#include "FuzzSupport.h"

namespace
{
constexpr float keptOutput = -6.5f;

using Fuzz::session;

const juce::File& presetsFolder()
{
    static const auto folder = PresetFileStore(makePluginInfo()).getPresetsFolder();
    return folder;
}

juce::ValueTree withPresetName(const juce::ValueTree& tree, const juce::String& name)
{
    auto copy = tree.createCopy();
    copy.setProperty("uiCurrentPresetName", name, nullptr);
    return copy;
}

void checkLoaded(HalvorineAudioProcessor& processor, const juce::ValueTree& before)
{
    Fuzz::check(processor.getParameterValue(ParameterIDs::output) == keptOutput, "a load changed the output gain");
    Fuzz::check(processor.getParameterValue(ParameterIDs::power) >= 0.5f, "a load changed the power switch");
    Fuzz::check(processor.getCurrentPresetDisplayName() == "Fuzz" && processor.isCurrentPresetUser(),
                "a loaded preset is not the current unmodified user preset");

    const auto after = processor.createFullState();

    // One step back to exactly where we were, and forward again.
    if (!processor.isFullStateEqual(before))
    {
        processor.undo();
        Fuzz::check(processor.isFullStateEqual(before), "undoing a load did not restore the state before it");
        processor.redo();
        Fuzz::check(processor.isFullStateEqual(after), "redoing a load did not restore the loaded state");
    }

    // What a loaded preset saves is what it loads again.
    Fuzz::check(processor.saveUserPreset("Fuzz Copy"), "a loaded preset cannot be saved");
    Fuzz::check(processor.loadUserPreset("Fuzz Copy"), "a saved preset cannot be loaded");
    Fuzz::check(processor.isFullStateEqual(withPresetName(after, "Fuzz Copy")),
                "a saved and reloaded preset differs from the one loaded");
}

// Every input starts from the same state, so that a crash reproduces from its input alone: the
// defaults with an output gain of its own and one undo step on top. A refused file leaves it in place.
Fuzz::Baseline& baseline()
{
    static Fuzz::Baseline instance;
    auto& processor = session().processor;

    if (!instance.inPlace)
    {
        processor.setStateInformation(Fuzz::defaultStateBlock().getData(),
                                      static_cast<int>(Fuzz::defaultStateBlock().getSize()));
        processor.setParameterValue(ParameterIDs::output, keptOutput, true);
        processor.setParameterValue(ParameterIDs::power, 1.0f, true);
        Fuzz::recordOneUndoStep(processor);
        instance.state = processor.createFullState();
        instance.inPlace = true;
    }

    return instance;
}

void feed(const uint8_t* data, size_t size)
{
    auto& processor = session().processor;
    auto& before = baseline();

    // The folder holds no preset but the input: what the last input saved is gone.
    static const auto copyFile = presetsFolder().getChildFile("Fuzz Copy.xml");
    copyFile.deleteFile();
    presetsFolder().createDirectory();
    Fuzz::check(presetsFolder().getChildFile("Fuzz.xml").replaceWithData(data, size), "cannot write the preset file");

    if (processor.loadUserPreset("Fuzz"))
    {
        before.inPlace = false;
        checkLoaded(processor, before.state);
        Fuzz::checkProcessorState(processor);
        Fuzz::checkStateRoundTrip(processor);

        // A refused file left the baseline in place, which has played many times already.
        Fuzz::checkProcessing(session());
    }
    else
    {
        Fuzz::check(processor.isFullStateEqual(before.state), "a refused preset file changed the state");
        Fuzz::check(processor.canUndo() && !processor.canRedo(), "a refused preset file changed the undo history");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::initialise();
    baseline();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4 * 1024 * 1024)
        return 0;

    feed(data, size);
    return 0;
}
