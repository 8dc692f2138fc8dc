/*
 * Turns a snapshot of the preset lists into a menu and turns the chosen item number back into an
 * action and a preset name. readFrom takes the snapshot, buildMenu numbers the items through
 * itemIdFor, and resolve decodes a number against the same lists. itemIdFor and decodeItemId are
 * inverses, so a change to one numbering needs the same change in the other.
 */
#include "PresetMenuModel.h"

#include <limits>

namespace
{
// With the limits of 1000 factory items and 3000 user presets, the ranges are 1000 to 1999, 2000
// to 4999, 5000 to 7999 and 8000 to 10999. Raising a limit or moving a base must keep them apart.
constexpr int factoryBase = 1000;
constexpr int loadBase = 2000;
constexpr int renameBase = 5000;
constexpr int deleteBase = 8000;
constexpr int actionsPerUserPreset = 3;

// The slot is the action's place within a preset's three extended numbers and must match the order
// of the actions array in decodeItemId.
int userSlot(PresetMenuModel::Action action)
{
    switch (action)
    {
    case PresetMenuModel::Action::loadUser:
        return 0;
    case PresetMenuModel::Action::renameUser:
        return 1;
    case PresetMenuModel::Action::deleteUser:
        return 2;
    case PresetMenuModel::Action::none:
    case PresetMenuModel::Action::loadFactory:
        break;
    }

    return -1;
}

// Meant for the three user actions only: any other action would get the delete range. itemIdFor
// rules those out through userSlot first.
int baseOf(PresetMenuModel::Action action)
{
    return action == PresetMenuModel::Action::loadUser     ? loadBase
           : action == PresetMenuModel::Action::renameUser ? renameBase
                                                           : deleteBase;
}
} // namespace

int PresetMenuModel::itemIdFor(Action action, int index)
{
    if (index < 0)
        return 0;

    if (action == Action::loadFactory)
        return index < maxFactoryItems ? factoryBase + index : 0;

    const auto slot = userSlot(action);

    if (slot < 0)
        return 0;

    if (index < userPresetsInBaseRanges)
        return baseOf(action) + index;

    // User index 3001 with Rename gives 1000000 + 1 * 3 + 1 = 1000004. The sum is done in 64 bits
    // so that a huge index ends as 0 instead of overflowing.
    const auto extendedIndex = static_cast<juce::int64>(index - userPresetsInBaseRanges);
    const auto id = firstExtendedId + extendedIndex * actionsPerUserPreset + slot;
    return id <= std::numeric_limits<int>::max() ? static_cast<int>(id) : 0;
}

std::pair<PresetMenuModel::Action, int> PresetMenuModel::decodeItemId(int itemId)
{
    if (itemId >= factoryBase && itemId < factoryBase + maxFactoryItems)
        return {Action::loadFactory, itemId - factoryBase};

    for (const auto action : {Action::loadUser, Action::renameUser, Action::deleteUser})
        if (itemId >= baseOf(action) && itemId < baseOf(action) + userPresetsInBaseRanges)
            return {action, itemId - baseOf(action)};

    if (itemId >= firstExtendedId)
    {
        // The reverse of the extended numbering: 1000004 leaves offset 4, where 4 % 3 = 1 means
        // Rename and 3000 + 4 / 3 = 3001 is the index.
        const auto offset = itemId - firstExtendedId;
        const Action actions[] = {Action::loadUser, Action::renameUser, Action::deleteUser};
        return {actions[offset % actionsPerUserPreset], userPresetsInBaseRanges + offset / actionsPerUserPreset};
    }

    return {Action::none, -1};
}

PresetMenuModel PresetMenuModel::readFrom(PresettableProcessor& processor)
{
    PresetMenuModel model;
    model.currentName = processor.getCurrentPresetName();
    model.currentIsUser = processor.isCurrentPresetUser();
    model.factoryNames = processor.getFactoryPresetNames();
    model.userNames = processor.getUserPresetNames();
    return model;
}

juce::PopupMenu PresetMenuModel::buildMenu(juce::LookAndFeel* look) const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(look);
    menu.addSectionHeader("Factory Presets");

    for (int i = 0; i < juce::jmin(factoryNames.size(), maxFactoryItems); ++i)
    {
        // The stored name has no " *", so a modified factory preset keeps its tick.
        const bool ticked = !currentIsUser && currentName == factoryNames[i];
        menu.addItem(itemIdFor(Action::loadFactory, i), factoryNames[i], true, ticked);
    }

    if (userNames.isEmpty())
        return menu;

    menu.addSeparator();
    menu.addSectionHeader("User Presets");

    for (int i = 0; i < userNames.size(); ++i)
    {
        const int ids[] = {itemIdFor(Action::loadUser, i), itemIdFor(Action::renameUser, i),
                           itemIdFor(Action::deleteUser, i)};

        // JUCE reports 0 for a dismissed menu, so 0 cannot number an item. The list ends at the
        // first preset that lacks a number for any of its three actions.
        if (ids[0] == 0 || ids[1] == 0 || ids[2] == 0)
            break;

        juce::PopupMenu sub;
        sub.setLookAndFeel(look);
        sub.addItem(ids[0], "Load");
        sub.addItem(ids[1], "Rename");
        sub.addItem(ids[2], "Delete");
        menu.addSubMenu(userNames[i], sub, true);
    }

    return menu;
}

PresetMenuModel::Choice PresetMenuModel::resolve(int itemId) const
{
    const auto [action, index] = decodeItemId(itemId);
    const auto& names = action == Action::loadFactory ? factoryNames : userNames;

    // A dismissed menu decodes to none and an index beyond the snapshot has no name; both give the
    // default choice, which the menu bar ignores.
    if (action == Action::none || index < 0 || index >= names.size())
        return {};

    return {action, names[index]};
}
