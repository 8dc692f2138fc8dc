#pragma once

#include <juce_core/juce_core.h>

// Product identity and editor sizing, shared by the processor, the editor and the two stores
// that derive their folders from it.
struct PluginInfo
{
    juce::String productName;
    juce::String version;
    juce::String makerFolder;
    float displayHeightShare = 0.75f;
    float aspectRatio = 1.61f;
    float menuBarHeightShare = 0.09f;
    float minWidth = 500.0f;
    float maxWidth = 1700.0f;
};

PluginInfo makePluginInfo();
