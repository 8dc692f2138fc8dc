#include "AsyncPopups.h"

#include <algorithm>
#include <vector>

namespace
{
// Owns what an open dialog needs. Members are destroyed in reverse order: the window goes before its look.
class DialogCompletion final : public juce::ModalComponentManager::Callback
{
public:
    DialogCompletion(std::shared_ptr<juce::LookAndFeel> lookToKeep, std::unique_ptr<juce::AlertWindow> ownedWindow,
                     juce::Component* ownerToWatch, std::function<void(int, juce::AlertWindow&)> handler)
        : look(std::move(lookToKeep)), window(std::move(ownedWindow)), owner(ownerToWatch), onResult(std::move(handler))
    {
    }

    ~DialogCompletion() override { window.reset(); }

    void modalStateFinished(int result) override
    {
        if (owner != nullptr && onResult != nullptr && window != nullptr)
            onResult(result, *window);

        window.reset();
    }

private:
    std::shared_ptr<juce::LookAndFeel> look;
    std::unique_ptr<juce::AlertWindow> window;
    juce::Component::SafePointer<juce::Component> owner;
    std::function<void(int, juce::AlertWindow&)> onResult;
};

// The menus and dialogs shown for an owner and not yet closed. Message thread only.
struct OpenPopup
{
    const juce::Component* ownerKey;
    juce::Component::SafePointer<juce::Component> owner;
    juce::Component::SafePointer<juce::Component> window;
    bool isMenu;
};

std::vector<OpenPopup>& openPopups()
{
    static std::vector<OpenPopup> popups;
    return popups;
}

void remember(juce::Component* owner, juce::Component* window, bool isMenu)
{
    auto& popups = openPopups();
    popups.erase(std::remove_if(popups.begin(), popups.end(),
                                [](const OpenPopup& p) { return p.window == nullptr || p.owner == nullptr; }),
                 popups.end());

    if (owner != nullptr && window != nullptr)
        popups.push_back({owner, owner, window, isMenu});
}
} // namespace

void showMenuKeepingLook(juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                         std::shared_ptr<juce::LookAndFeel> look, juce::Component* owner,
                         std::function<void(int result)> onResult)
{
    menu.setLookAndFeel(look.get());

    auto& modals = *juce::ModalComponentManager::getInstance();
    const auto modalsBefore = modals.getNumModalComponents();

    // The framework deletes the menu window before it releases this callback, so the look outlives it.
    menu.showMenuAsync(options,
                       [look, safeOwner = juce::Component::SafePointer<juce::Component>(owner),
                        handler = std::move(onResult)](int result)
                       {
                           if (safeOwner != nullptr && handler != nullptr)
                               handler(result);
                       });

    // The menu's window is made and goes modal before showMenuAsync returns.
    if (modals.getNumModalComponents() > modalsBefore)
        remember(owner, juce::Component::getCurrentlyModalComponent(), true);
}

void showDialogKeepingLook(std::unique_ptr<juce::AlertWindow> window, std::shared_ptr<juce::LookAndFeel> look,
                           juce::Component* owner, std::function<void(int result, juce::AlertWindow&)> onResult)
{
    if (window == nullptr)
        return;

    window->setLookAndFeel(look.get());
    auto* shown = window.get();
    shown->enterModalState(true, new DialogCompletion(std::move(look), std::move(window), owner, std::move(onResult)),
                           false);
    remember(owner, shown, false);
}

void dismissPopupsOf(const juce::Component& owner)
{
    auto& popups = openPopups();
    std::vector<OpenPopup> closing;

    for (auto it = popups.begin(); it != popups.end();)
    {
        if (it->ownerKey == &owner)
        {
            closing.push_back(*it);
            it = popups.erase(it);
        }
        else
        {
            ++it;
        }
    }

    // Newest first: a question asked from a dialog goes before the dialog.
    for (auto it = closing.rbegin(); it != closing.rend(); ++it)
    {
        auto& window = it->window;

        if (window == nullptr || !window->isCurrentlyModal(false))
            continue;

        // A menu is cancelled the way its Escape key cancels it, which closes its sub-menus too.
        if (it->isMenu)
            window->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
        else
            window->exitModalState(0);

        // Gone from the screen now; the completion, run later with 0, deletes it.
        if (window != nullptr)
            window->setVisible(false);
    }
}

juce::Array<juce::TextButton*> findAlertWindowButtons(juce::AlertWindow& window)
{
    juce::Array<juce::TextButton*> buttons;

    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*>(child))
            buttons.add(button);

    return buttons;
}
