#include "AsyncPopups.h"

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
} // namespace

void showMenuKeepingLook(juce::PopupMenu menu, const juce::PopupMenu::Options& options,
                         std::shared_ptr<juce::LookAndFeel> look, juce::Component* owner,
                         std::function<void(int result)> onResult)
{
    menu.setLookAndFeel(look.get());

    // The framework deletes the menu window before it releases this callback, so the look outlives it.
    menu.showMenuAsync(options,
                       [look, safeOwner = juce::Component::SafePointer<juce::Component>(owner),
                        handler = std::move(onResult)](int result)
                       {
                           if (safeOwner != nullptr && handler != nullptr)
                               handler(result);
                       });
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
}

juce::Array<juce::TextButton*> findAlertWindowButtons(juce::AlertWindow& window)
{
    juce::Array<juce::TextButton*> buttons;

    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*>(child))
            buttons.add(button);

    return buttons;
}
