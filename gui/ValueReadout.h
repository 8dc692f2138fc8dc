#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A value read-out: a label that opens a text field for typing a value. The field opens with all of its
// text selected on a click or a double-click alike: the second click of a double-click lands in the field
// the first one opened, and there keeps the selection rather than picking out the word under the pointer.
// Escape closes the field as cancelled, which its hide callback can ask.
class ValueReadout : public juce::Label
{
public:
    ValueReadout() = default;

    // True only while the field is closing by Escape, so inside onEditorHide.
    bool isClosingCancelled() const noexcept { return closingCancelled; }

protected:
    juce::TextEditor* createEditorComponent() override;
    void textEditorEscapeKeyPressed(juce::TextEditor& field) override;

private:
    bool closingCancelled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ValueReadout)
};
