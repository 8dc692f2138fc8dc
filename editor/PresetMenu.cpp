// The preset menu: factory presets to load with one click, and Load, Rename and Delete for each user preset.
#include "MenuBar.h"

#include "AsyncPopups.h"

#include <cmath>

namespace
{
int roundHalfAway(float x)
{
    return static_cast<int>(std::round(x));
}
} // namespace

juce::PopupMenu MenuBar::buildPresetMenu()
{
    if (presettableProcessor == nullptr)
        return {};

    menuLookAndFeel->setSizesFromHeight(static_cast<float>(getHeight()));
    presetMenuModel = PresetMenuModel::readFrom(*presettableProcessor);
    return presetMenuModel.buildMenu(menuLookAndFeel.get());
}

juce::PopupMenu::Options MenuBar::makePresetMenuOptions()
{
    const float h = static_cast<float>(getHeight());

    return juce::PopupMenu::Options()
        .withTargetComponent(&presetButton)
        .withMinimumWidth(roundHalfAway(juce::jmax(h * 4.0f, 180.0f)))
        .withStandardItemHeight(roundHalfAway(h * 0.33f));
}

void MenuBar::showPresetMenu()
{
    if (presettableProcessor == nullptr)
        return;

    auto menu = buildPresetMenu();

    // The completion keeps its own copy of the lists: another menu built meanwhile cannot change
    // what this one's items mean.
    showMenuKeepingLook(std::move(menu), makePresetMenuOptions(), menuLookAndFeel, this,
                        [this, model = presetMenuModel](int result) { handlePresetMenuChoice(model.resolve(result)); });
}

void MenuBar::handlePresetMenuResult(int result)
{
    handlePresetMenuChoice(presetMenuModel.resolve(result));
}

void MenuBar::handlePresetMenuChoice(const PresetMenuModel::Choice& choice)
{
    using Action = PresetMenuModel::Action;

    if (presettableProcessor == nullptr || choice.action == Action::none)
        return;

    if (choice.action == Action::loadFactory)
    {
        presettableProcessor->loadFactoryPreset(choice.name);
        updatePresetLabel();
        return;
    }

    // The preset the menu showed must still be there under that very name: the store would
    // otherwise take the name for another file (a hand-named file's sanitised twin).
    if (!presettableProcessor->getUserPresetNames().contains(choice.name))
        return;

    switch (choice.action)
    {
    case Action::loadUser:
        if (presettableProcessor->loadUserPreset(choice.name))
            updatePresetLabel();
        break;
    case Action::renameUser:
        showRenamePresetDialog(choice.name);
        break;
    case Action::deleteUser:
        showDeletePresetDialog(choice.name);
        break;
    case Action::none:
    case Action::loadFactory:
        break;
    }
}
