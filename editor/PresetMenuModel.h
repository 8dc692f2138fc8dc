#pragma once

#include "PresettableProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The preset menu as it was when it opened: the lists it shows, and the meaning of every item
// number resolved against those same lists, so that a folder changed meanwhile by another
// instance cannot turn a choice into a different preset.
class PresetMenuModel
{
public:
    enum class Action
    {
        none,
        loadFactory,
        loadUser,
        renameUser,
        deleteUser
    };

    struct Choice
    {
        Action action = Action::none;
        juce::String name;
    };

    // Factory items are 1000 + i, user presets' Load, Rename and Delete 2000 + i, 5000 + i and
    // 8000 + i; user presets past the 3000th take numbers from 1000000 up, three each, so no two
    // items ever share a number. 0 when the action or index has no item.
    static int itemIdFor(Action action, int index);

    // The action and list index an item number stands for; (none, -1) for any other number.
    static std::pair<Action, int> decodeItemId(int itemId);

    static PresetMenuModel readFrom(PresettableProcessor& processor);

    // Message thread. The menu and its sub-menus use look, which must outlive the shown menu.
    juce::PopupMenu buildMenu(juce::LookAndFeel* look) const;

    Choice resolve(int itemId) const;

    juce::StringArray factoryNames;
    juce::StringArray userNames;
    juce::String currentName;
    bool currentIsUser = false;

    static constexpr int maxFactoryItems = 1000;
    static constexpr int userPresetsInBaseRanges = 3000;
    static constexpr int firstExtendedId = 1000000;
};
