#pragma once

// The display's envelopes in test messages, and an envelope of one value.
#include "EngineDisplayState.h"

#include <ostream>

inline void PrintTo(const EngineDisplayState::Envelope& e, std::ostream* out)
{
    *out << "{" << e.low << ", " << e.high << "}";
}

inline EngineDisplayState::Envelope flatEnvelope(float value)
{
    return {value, value};
}
