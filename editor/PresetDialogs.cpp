#include "MenuBar.h"

void MenuBar::showSavePresetDialog() {}

void MenuBar::showRenamePresetDialog(const juce::String& /*oldName*/) {}

void MenuBar::showDeletePresetDialog(const juce::String& /*name*/) {}
