#pragma once

// What every fuzzer shares: a JUCE message thread, a throwaway home folder, a logger that turns every
// JUCE assertion into a crash the fuzzer can report, and the checks that any state we end up in must
// pass. Test code: POSIX calls are fine here.
#include "HalvorineAudioProcessor.h"
#include "helpers/StateBlocks.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

// The entry points libFuzzer calls.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace Fuzz
{
[[noreturn]] inline void fail(const juce::String& what)
{
    std::fprintf(stderr, "Invariant broken: %s\n", what.toRawUTF8());
    std::fflush(stderr);
    std::abort();
}

// Checks run for every sample and parameter of every input: the message is a literal, or built only
// when the check fails.
inline void check(bool condition, const char* what)
{
    if (!condition)
        fail(what);
}

template <typename MakeMessage> inline void checkThat(bool condition, MakeMessage&& makeMessage)
{
    if (!condition)
        fail(makeMessage());
}

class AbortingLogger final : public juce::Logger
{
public:
    static inline std::atomic<bool> exiting{false};

    void logMessage(const juce::String& message) override
    {
        // The fuzzers keep their processor and JUCE itself alive to the very end on purpose, so JUCE's
        // checks at exit always find them; leaks made while fuzzing are LeakSanitizer's to report.
        if (exiting || message.contains("juce_LeakedObjectDetector") || message.contains("Leaked objects"))
            return;

        std::fprintf(stderr, "%s\n", message.toRawUTF8());

        if (message.startsWith("JUCE Assertion failure"))
            fail(message);
    }
};

// A fresh home folder per process, so that parallel fuzzing jobs never share preset files and nothing
// touches a real user's folders, whatever HOME the fuzzer was started with.
inline void useTemporaryHome()
{
    // In memory where the system offers it: the preset fuzzer writes and reads files for every input.
    const juce::File shared("/dev/shm");
    const auto base = shared.isDirectory() && shared.hasWriteAccess()
                          ? shared
                          : juce::File::getSpecialLocation(juce::File::tempDirectory);
    const auto home = base.getChildFile("halvorine-fuzz-home-" + juce::String(static_cast<int>(getpid())));
    home.deleteRecursively();
    home.createDirectory();
    setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
    setenv("XDG_DATA_HOME", home.getChildFile(".local/share").getFullPathName().toRawUTF8(), 1);

    static const juce::File homeToRemove = home;
    std::atexit([] { homeToRemove.deleteRecursively(); });
}

// Installed before JUCE starts and removed after it stops, so that it hears every assertion in between.
struct LoggerScope
{
    LoggerScope() { juce::Logger::setCurrentLogger(&logger); }
    ~LoggerScope() { juce::Logger::setCurrentLogger(nullptr); }

    AbortingLogger logger;
};

// One processor for the whole run, prepared once, as a host would keep it. Made with new and never
// deleted (see Fuzz::session), so that nothing is torn down while the fuzzer exits.
struct Session
{
    Session()
    {
        processor.setRateAndBufferSizeDetails(sampleRate, blockSize);
        processor.prepareToPlay(sampleRate, blockSize);
    }

    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;

    LoggerScope loggerScope;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    HalvorineAudioProcessor processor;
    juce::AudioBuffer<float> buffer{2, blockSize};
    juce::MidiBuffer midi;
    juce::Random random{1};
};

inline Session& session()
{
    static auto* instance = []
    {
        auto* created = new Session();

        // Runs before the exit-time destructors of everything JUCE set up so far.
        std::atexit([] { AbortingLogger::exiting = true; });
        return created;
    }();

    return *instance;
}

// What every fuzzer's LLVMFuzzerInitialize does: its own home folder, then JUCE and the shared processor.
inline void initialise()
{
    useTemporaryHome();
    session();
}

// Text as a text field hands it over: whole characters. Bytes that are not UTF-8 are read as Latin-1.
inline juce::String textFrom(const uint8_t* data, size_t size)
{
    const auto* text = reinterpret_cast<const char*>(data);

    if (juce::CharPointer_UTF8::isValidString(text, static_cast<int>(size)))
        return juce::String::fromUTF8(text, static_cast<int>(size));

    juce::String latin1;
    for (size_t i = 0; i < size; ++i)
        latin1 += juce::String::charToString(static_cast<juce::juce_wchar>(data[i]));
    return latin1;
}

using TestState::stateBlockOf;

// The block a processor with every default saves: where each fuzzer's inputs start from.
inline const juce::MemoryBlock& defaultStateBlock()
{
    static const auto block = []
    {
        HalvorineAudioProcessor fresh;
        return stateBlockOf(fresh);
    }();
    return block;
}

// The state every input starts from, so that a crash reproduces from its input alone; a refused input
// leaves it in place for the next one.
struct Baseline
{
    juce::ValueTree state;
    bool inPlace = false;
};

// Every parameter finite, inside its range and on one of its legal values.
inline void checkParameters(HalvorineAudioProcessor& processor)
{
    for (const auto* id : allParameterIds)
    {
        const auto value = processor.getParameterValue(id);
        auto* parameter = processor.apvts.getParameter(id);
        checkThat(parameter != nullptr, [&] { return juce::String("missing parameter ") + id; });
        checkThat(std::isfinite(value), [&] { return juce::String("non-finite parameter ") + id; });

        const auto& range = parameter->getNormalisableRange();
        checkThat(value >= range.start && value <= range.end,
                  [&] { return juce::String("parameter out of range ") + id + " " + juce::String(value); });

        const auto legal = range.snapToLegalValue(value);
        checkThat(std::abs(legal - value) <= 1.0e-4f * juce::jmax(1.0f, std::abs(value)),
                  [&] { return juce::String("parameter between legal values ") + id + " " + juce::String(value); });
    }
}

inline void checkModeMemory(HalvorineAudioProcessor& processor)
{
    for (int mode = 0; mode < numModes; ++mode)
    {
        const auto s = processor.getModeSettings(mode);
        const auto valid = validateModeSettings(s);
        check(std::isfinite(s.freeTimeMs) && std::isfinite(s.loopFreeTimeMs), "non-finite mode memory");
        checkThat(s.timeDivision == valid.timeDivision && s.freeTimeMs == valid.freeTimeMs && s.rate == valid.rate &&
                      s.stutterRateDivision == valid.stutterRateDivision && s.loopFreeTimeMs == valid.loopFreeTimeMs &&
                      s.tapeDirection == valid.tapeDirection && s.triggerMode == valid.triggerMode,
                  [&] { return "mode memory out of range in mode " + juce::String(mode); });
    }
}

inline void checkProcessorState(HalvorineAudioProcessor& processor)
{
    checkParameters(processor);
    checkModeMemory(processor);
    check(std::isfinite(processor.savedWindowWidth.load()) && std::isfinite(processor.savedWindowHeight.load()),
          "non-finite saved window size");
    check(processor.getCurrentPresetName().isNotEmpty(), "empty preset name");
}

// A block of noise through the processor, the way the framework's client calls it: the output is finite.
inline void checkProcessing(Session& session)
{
    for (int c = 0; c < session.buffer.getNumChannels(); ++c)
        for (int s = 0; s < session.buffer.getNumSamples(); ++s)
            session.buffer.setSample(c, s, session.random.nextFloat() * 2.0f - 1.0f);

    {
        const juce::ScopedLock lock(session.processor.getCallbackLock());
        session.processor.processBlock(session.buffer, session.midi);
    }

    for (int c = 0; c < session.buffer.getNumChannels(); ++c)
        for (int s = 0; s < session.buffer.getNumSamples(); ++s)
            check(std::isfinite(session.buffer.getSample(c, s)), "non-finite output sample");
}

// Saving the state and restoring what was saved changes nothing: the next save gives the same bytes.
inline void checkStateRoundTrip(HalvorineAudioProcessor& processor)
{
    const auto saved = stateBlockOf(processor);
    const auto tree = processor.createFullState();
    processor.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    check(processor.isFullStateEqual(tree), "restoring a saved block changed the state");
    check(stateBlockOf(processor) == saved, "a saved block does not save back to the same bytes");
}

// An undo step on top of the current state, so that a refused input can be told apart from an applied
// one: only a restore empties the undo history.
inline void recordOneUndoStep(HalvorineAudioProcessor& processor)
{
    const auto mix = processor.getParameterValue(ParameterIDs::mix);
    processor.beginUndoGesture("Fuzz");
    processor.setParameterFromGui(ParameterIDs::mix, mix < 50.0f ? mix + 25.0f : mix - 25.0f);
    processor.endUndoGesture();
    check(processor.canUndo(), "a gesture that changed the mix recorded no step");
}
} // namespace Fuzz
