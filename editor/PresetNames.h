#pragma once

#include <juce_core/juce_core.h>

// How typed preset names meet the listed ones. The store turns a typed name into a file name (it
// drops characters), and file names may or may not differ by letter case, so "is this name taken?"
// must ask which listed preset a save under the typed name would land on, not compare texts.
// Pure functions: no file system, no processor.
namespace PresetNames
{
// The name a preset saved under the typed name is listed as.
juce::String storedFormOf(const juce::String& typed);

// Whether a save or rename under typed would land on the preset listed as listed: the very name
// (the store keeps a listed name's own file), or the same stored form, ignoring letter case.
bool landsOn(const juce::String& typed, const juce::String& listed);

// Index in listed of the preset that typed lands on, or -1. An exact name wins over an exact
// stored form, which wins over a stored form in another case.
int findListedPreset(const juce::String& typed, const juce::StringArray& listed);

// base trimmed ("MyPreset" when empty) when free, else the first free of base1 to base9999, else
// base followed by "_New".
juce::String makeUniqueName(const juce::String& base, const juce::StringArray& listed);

// What the save dialog proposes: the current user preset's name, else a free "MyPreset".
juce::String suggestName(bool currentIsUser, const juce::String& currentName, const juce::StringArray& listed);

// A free name to move the listed preset aside to while another takes its name: its stored form
// followed by "__backup", then "__backup1" and on; empty when none is free.
juce::String backupNameFor(const juce::String& listedName, const juce::StringArray& listed);
} // namespace PresetNames
