#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Keeps X errors raised on the framework's own X connection away from the host. Xlib has one error handler per
// process; inside a plug-in the framework installs none, so the handler is the host's, and a host may end the
// process on any error, while the framework asks the server about windows it does not own (the host's, the window
// manager's) that can vanish at any moment. While any of our editors is open, our handler drops the errors of our
// connection and passes every other error on to the handler it found installed. When the last editor goes, that
// handler is put back, unless someone installed another after ours: then theirs stays, ours keeps passing errors on
// below it for as long as the process lives, and this module stays loaded. Linux only; elsewhere it does nothing.
// Message thread only.
class XErrorShield
{
public:
    // Held by each editor for its whole life.
    explicit XErrorShield(juce::Component& editorToWatch);
    ~XErrorShield();

private:
    juce::Component& editor;
    bool holding = false;

    JUCE_DECLARE_NON_COPYABLE(XErrorShield)
};
