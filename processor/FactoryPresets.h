#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// One compiled-in preset: the values that differ from preset to preset. Every preset also sets
// sync and loopSync on, freeTimeMs 1000, loopFreeTimeMs 125, reverseStartup "Live First" and Engage off.
struct FactoryPreset
{
    const char* name;
    int mode;
    int timeDivision;
    int rate;
    float shape;
    float smooth;
    float mix;
    int stutterRateDivision;
    int tapeDirection;
    int triggerMode;
    float warpDepth;
    float warpRate;
};

// The seventeen factory presets in menu order.
const std::vector<FactoryPreset>& factoryPresets();

// The row for a name compared exactly, case included; a name that matches none gets the row of
// parameter defaults.
const FactoryPreset& findFactoryPreset(const juce::String& name);
