#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The base of every look of ours. The framework sounds its alert when a click lands outside an open dialog, and
// on Linux that sound is a BEL byte written to standard output, which is the host's: a plug-in writes nothing
// there, so the alert is silent.
class QuietLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void playAlertSound() override {}
};
