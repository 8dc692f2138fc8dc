#pragma once

class HalvorineAudioProcessor;

// The mode index and capture window as the panel's getModeIndex and getWindowSeconds give them, read through the
// processor's cached parameter pointers so a view's tick builds no strings and allocates nothing.
int viewModeIndex(const HalvorineAudioProcessor& processor) noexcept;
double viewWindowSeconds(const HalvorineAudioProcessor& processor) noexcept;
