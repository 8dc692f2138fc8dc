#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// Each snapshot file registers its pictures with a static object of this type; the program's main runs them all.
//     static SnapshotRegistration reg{"panel", [](const juce::File& folder) { ... }};
struct SnapshotRegistration
{
    using Render = std::function<void(const juce::File& folder)>;

    SnapshotRegistration(const char* name, Render render);

    struct Entry
    {
        juce::String name;
        Render render;
    };

    static std::vector<Entry>& all();
};
