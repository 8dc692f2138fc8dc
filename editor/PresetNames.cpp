/*
 * Decides which listed preset a typed name would hit and finds names that hit none. Comparisons go
 * through the store's own sanitising, so the answers agree with the files a save would touch. The
 * numbered searches build a TakenNames once and probe it for each candidate, while a single lookup
 * scans the list.
 */
#include "PresetNames.h"

#include "PresetFileStore.h"

#include <set>

namespace PresetNames
{
namespace
{
const juce::String defaultBase{"MyPreset"};
constexpr int maxNumberedCandidates = 9999;

// landsOn against a whole list, looked up rather than scanned: the numbered searches try
// thousands of candidates against thousands of names.
class TakenNames
{
public:
    explicit TakenNames(const juce::StringArray& listed)
    {
        for (const auto& name : listed)
        {
            exact.insert(name);
            ignoringCase.insert(name.toUpperCase());
        }
    }

    // The exact test comes first because a listed name need not be in stored form itself;
    // sanitising alone could miss it.
    bool has(const juce::String& candidate) const
    {
        return exact.count(candidate) > 0 || ignoringCase.count(storedFormOf(candidate).toUpperCase()) > 0;
    }

private:
    std::set<juce::String> exact;
    std::set<juce::String> ignoringCase;
};
} // namespace

juce::String storedFormOf(const juce::String& typed)
{
    return PresetFileStore::sanitisePresetName(typed);
}

bool landsOn(const juce::String& typed, const juce::String& listed)
{
    return typed == listed || storedFormOf(typed).equalsIgnoreCase(listed);
}

// Three full passes, so that a better match late in the list beats a looser one before it: with
// "bass" and "Bass" listed, "Bass" gives 1, not 0.
int findListedPreset(const juce::String& typed, const juce::StringArray& listed)
{
    const auto stored = storedFormOf(typed);

    for (int i = 0; i < listed.size(); ++i)
        if (listed[i] == typed)
            return i;

    for (int i = 0; i < listed.size(); ++i)
        if (listed[i] == stored)
            return i;

    for (int i = 0; i < listed.size(); ++i)
        if (listed[i].equalsIgnoreCase(stored))
            return i;

    return -1;
}

juce::String makeUniqueName(const juce::String& base, const juce::StringArray& listed)
{
    auto b = base.trim();

    if (b.isEmpty())
        b = defaultBase;

    const TakenNames taken{listed};

    if (!taken.has(b))
        return b;

    // With "Bass" and "Bass1" taken, the result is "Bass2".
    for (int i = 1; i <= maxNumberedCandidates; ++i)
    {
        const auto candidate = b + juce::String(i);

        if (!taken.has(candidate))
            return candidate;
    }

    return b + "_New";
}

juce::String suggestName(bool currentIsUser, const juce::String& currentName, const juce::StringArray& listed)
{
    const auto current = currentName.trim();

    // Returned although it is taken: saving again under the current name then leads to the
    // overwrite question.
    if (currentIsUser && current.isNotEmpty())
        return current;

    return makeUniqueName(defaultBase, listed);
}

juce::String backupNameFor(const juce::String& listedName, const juce::StringArray& listed)
{
    const auto base = storedFormOf(listedName + "__backup");

    const TakenNames taken{listed};

    if (!taken.has(base))
        return base;

    for (int k = 1; k <= maxNumberedCandidates; ++k)
    {
        // Sanitised again because the added number may exceed the length the store keeps. If the
        // number is cut off, the candidate stays taken and the search goes on.
        const auto candidate = storedFormOf(base + juce::String(k));

        if (!taken.has(candidate))
            return candidate;
    }

    // The caller must treat an empty name as a reason to stop before it moves anything.
    return {};
}
} // namespace PresetNames
