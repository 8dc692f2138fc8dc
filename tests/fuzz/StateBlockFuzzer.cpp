// Feeds arbitrary bytes to setStateInformation, the way a host hands back a block it kept (or one
// that got damaged on the way). A refused block changes nothing; an applied one leaves a finite,
// in-range state that processes audio and saves back to itself.
#include "FuzzSupport.h"

#include <cstring>

namespace
{
using Fuzz::session;

bool startsWithMagic(const uint8_t* data, size_t size)
{
    return size >= 4 && std::memcmp(data, "VC2!", 4) == 0;
}

// Every input starts from the same state, so that a crash reproduces from its input alone: the
// defaults with one undo step on top. A refused input leaves it in place for the next one.
Fuzz::Baseline& baseline()
{
    static Fuzz::Baseline instance;
    auto& processor = session().processor;

    if (!instance.inPlace)
    {
        processor.setStateInformation(Fuzz::defaultStateBlock().getData(),
                                      static_cast<int>(Fuzz::defaultStateBlock().getSize()));
        Fuzz::recordOneUndoStep(processor);
        instance.state = processor.createFullState();
        instance.inPlace = true;
    }

    return instance;
}

void feed(const void* bytes, int size)
{
    auto& processor = session().processor;
    auto& before = baseline();
    processor.engineResetPending = false;

    processor.setStateInformation(bytes, size);

    // Only a restore empties the undo history: it tells an applied block from a refused one.
    if (processor.canUndo())
    {
        Fuzz::check(processor.isFullStateEqual(before.state), "a refused block changed the state");
        Fuzz::check(!processor.engineResetPending.load(), "a refused block asked for an engine reset");
    }
    else
    {
        before.inPlace = false;
        Fuzz::check(processor.engineResetPending.load(), "an applied block asked for no engine reset");
        Fuzz::check(!processor.canRedo(), "an applied block left a redo step");
        Fuzz::checkProcessorState(processor);
        Fuzz::checkStateRoundTrip(processor);

        // A refused block left the baseline in place, which has played many times already.
        Fuzz::checkProcessing(session());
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

    feed(data, static_cast<int>(size));

    if (!startsWithMagic(data, size))
    {
        const auto block = TestState::makeStateBlock(data, size);
        feed(block.getData(), static_cast<int>(block.getSize()));
    }

    return 0;
}
