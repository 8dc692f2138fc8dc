#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Pop-up menus and alert windows can outlive the editor that opened them. These helpers keep the
// look-and-feel alive until the menu or window is gone, and call back only while the owner exists.

// Shows the menu asynchronously with the given look; onResult (result) runs only while owner still exists.
void showMenuKeepingLook(juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                         std::shared_ptr<juce::LookAndFeel> look, juce::Component* owner,
                         std::function<void(int result)> onResult);

// Gives the window the look and runs it modally without blocking. The window is owned by its
// completion and deleted after onResult (result, window) has run; onResult runs only while owner exists.
void showDialogKeepingLook(std::unique_ptr<juce::AlertWindow> window, std::shared_ptr<juce::LookAndFeel> look,
                           juce::Component* owner, std::function<void(int result, juce::AlertWindow&)> onResult);

// The buttons of an alert window, in the order they were added (JUCE 7 has no accessor for them).
juce::Array<juce::TextButton*> findAlertWindowButtons(juce::AlertWindow& window);
