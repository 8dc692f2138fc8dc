#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Pop-up menus and alert windows are windows of their own. These helpers keep the look-and-feel alive
// until the menu or window is gone, call back only while the owner exists, and close what an owner
// showed when the owner goes.

// Shows the menu asynchronously with the given look; onResult (result) runs only while owner still exists.
void showMenuKeepingLook(juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                         std::shared_ptr<juce::LookAndFeel> look, juce::Component* owner,
                         std::function<void(int result)> onResult);

// Gives the window the look and runs it modally without blocking. The window is owned by its
// completion and deleted after onResult (result, window) has run; onResult runs only while owner exists.
void showDialogKeepingLook(std::unique_ptr<juce::AlertWindow> window, std::shared_ptr<juce::LookAndFeel> look,
                           juce::Component* owner, std::function<void(int result, juce::AlertWindow&)> onResult);

// Closes every menu and dialog shown for owner that is still open, as if cancelled: each completion runs
// later with 0 and, the owner being gone by then, does nothing. Called as the owner closes, so that
// nothing it showed stays behind, modal, over the next editor.
void dismissPopupsOf(const juce::Component& owner);

// The buttons of an alert window, in the order they were added (JUCE 7 has no accessor for them).
juce::Array<juce::TextButton*> findAlertWindowButtons(juce::AlertWindow& window);
