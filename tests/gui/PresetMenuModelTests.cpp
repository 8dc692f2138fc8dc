// The preset menu's model: what it lists, what it ticks, and which preset each item number means.
#include "PresetMenuModel.h"
#include "unit/StateTestSupport.h"

#include <set>

using namespace StateTest;

namespace
{
using Action = PresetMenuModel::Action;

// One line per entry of a menu: "[header]", "---", "text (id)" with "*" when ticked, and
// "text >" followed by its sub-menu's lines for a sub-menu.
juce::StringArray describe(const juce::PopupMenu& menu)
{
    juce::StringArray lines;

    // Without the recursive flag the iterator stays on this level. Sub-menus are entered by the
    // call to describe below, which is what lets their lines be indented.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
            lines.add("---");
        else if (item.isSectionHeader)
            lines.add("[" + item.text + "]");
        else if (item.subMenu != nullptr)
        {
            // A sub-menu's own line shows no id. Marks for ticked or disabled are added only when
            // they apply, so a plain expected line also asserts an enabled, unticked entry.
            lines.add(item.text + " >" + (item.isTicked ? " *" : "") + (item.isEnabled ? "" : " disabled"));

            for (const auto& line : describe(*item.subMenu))
                lines.add("  " + line);
        }
        else
            lines.add(item.text + " (" + juce::String(item.itemID) + ")" + (item.isTicked ? " *" : "") +
                      (item.isEnabled ? "" : " disabled"));
    }

    return lines;
}

// GoogleTest builds a new fixture for each test, so no current preset carries over from one to the
// next. The processor is already constructed when SetUp runs.
class PresetMenuModelTest : public ::testing::Test
{
protected:
    void SetUp() override { folder = freshPresetsFolder(); }

    // Reads the model afresh on each call, so the result follows the processor's state at that
    // moment. The search is recursive, so a tick inside a user preset's sub-menu would show up
    // too.
    juce::StringArray tickedItems()
    {
        juce::StringArray ticked;

        // The iterator refers to the menu without owning it, so the menu has to live in a local
        // for the whole loop.
        const auto menu = PresetMenuModel::readFrom(processor).buildMenu(nullptr);

        for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
            if (it.getItem().isTicked)
                ticked.add(it.getItem().text);

        return ticked;
    }

    juce::File folder;
    HalvorineAudioProcessor processor;
};
} // namespace

TEST(PresetMenuItemIds, NumbersAndTheirMeaning)
{
    struct Row
    {
        Action action;
        int index;
        int id;
    };

    // User presets 0 to 2999 have one block of 3000 ids per action, from 2000, 5000 and 8000.
    // Later ones take three consecutive ids each from 1000000: deleting preset 100000 is 1000000 +
    // 3 * 97000 + 2 = 1291002.
    const Row rows[] = {
        {Action::loadFactory, 0, 1000},        {Action::loadFactory, 16, 1016},     {Action::loadFactory, 999, 1999},
        {Action::loadUser, 0, 2000},           {Action::renameUser, 0, 5000},       {Action::deleteUser, 0, 8000},
        {Action::loadUser, 2999, 4999},        {Action::renameUser, 2999, 7999},    {Action::deleteUser, 2999, 10999},
        {Action::loadUser, 3000, 1000000}, // not 5000: Rename of the first
        {Action::renameUser, 3000, 1000001},   {Action::deleteUser, 3000, 1000002}, {Action::loadUser, 3001, 1000003},
        {Action::deleteUser, 100000, 1291002},
    };

    for (const auto& row : rows)
    {
        EXPECT_EQ(PresetMenuModel::itemIdFor(row.action, row.index), row.id) << row.index;
        const auto [action, index] = PresetMenuModel::decodeItemId(row.id);
        EXPECT_EQ(action, row.action) << row.id;
        EXPECT_EQ(index, row.index) << row.id;
    }

    // Factory index 1000 would give 2000, which already loads the first user preset, so it gets 0,
    // the result JUCE reports for a dismissed menu.
    EXPECT_EQ(PresetMenuModel::itemIdFor(Action::loadFactory, 1000), 0);
    EXPECT_EQ(PresetMenuModel::itemIdFor(Action::none, 0), 0);
    EXPECT_EQ(PresetMenuModel::itemIdFor(Action::loadUser, -1), 0);

    // These lie in the gaps around the blocks: 999 is just below the first factory id, 11000 just
    // above the last delete id of 10999, and 999999 just below the upper range.
    for (const int ignored : {0, 1, 999, 11000, 910000, 999999, -1, -1000})
        EXPECT_EQ(PresetMenuModel::decodeItemId(ignored).first, Action::none) << ignored;
}

TEST_F(PresetMenuModelTest, WithoutUserPresetsOnlyTheFactorySection)
{
    const auto lines = describe(PresetMenuModel::readFrom(processor).buildMenu(nullptr));

    // The header plus 17 presets, which leaves no room for a separator or an empty user section.
    ASSERT_EQ(lines.size(), 18);
    EXPECT_EQ(lines[0], "[Factory Presets]");
    EXPECT_EQ(lines[1], "Half-Time (1000)");
    EXPECT_EQ(lines[16], "Wide Warp (1015)");
    EXPECT_EQ(lines[17], "Extreme Glitch (1016)");
}

TEST_F(PresetMenuModelTest, UserPresetsEachGetLoadRenameAndDelete)
{
    // Saved in reverse order, to show that the list goes by name and not by time of saving.
    ASSERT_TRUE(processor.saveUserPreset("beta"));
    ASSERT_TRUE(processor.saveUserPreset("Alpha"));

    const auto lines = describe(PresetMenuModel::readFrom(processor).buildMenu(nullptr));
    const juce::StringArray userPart{lines.begin() + 18, lines.size() - 18};

    // The three ids of a preset share its index: "beta" is index 1, hence 2001, 5001 and 8001.
    const juce::StringArray expected{
        "---",    "[User Presets]", "Alpha >",         "  Load (2000)",  "  Rename (5000)", "  Delete (8000)",
        "beta >", "  Load (2001)",  "  Rename (5001)", "  Delete (8001)"};
    EXPECT_EQ(userPart, expected); // the current user preset "Alpha" is not ticked either
}

TEST_F(PresetMenuModelTest, ManyUserPresetsKeepDistinctNumbers)
{
    // The lists are filled by hand, so no preset files are needed. With 3005 names, indices 3000
    // to 3004 spill into the upper id range.
    PresetMenuModel model;
    model.factoryNames = processor.getFactoryPresetNames();

    for (int i = 0; i < 3005; ++i)
        model.userNames.add("P" + juce::String(i).paddedLeft('0', 5));

    // The set drops duplicates, so its size matches the count of items only if no id is used
    // twice.
    std::set<int> ids;
    int items = 0;

    const auto menu = model.buildMenu(nullptr);

    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
    {
        if (it.getItem().itemID != 0)
        {
            ids.insert(it.getItem().itemID);
            ++items;
        }
    }

    EXPECT_EQ(items, 17 + 3 * 3005);
    EXPECT_EQ(static_cast<int>(ids.size()), items);
    EXPECT_EQ(model.resolve(5000).action, Action::renameUser);
    EXPECT_EQ(model.resolve(5000).name, "P00000");
    // 1000003 is three past the start of the upper range, so it loads index 3001.
    EXPECT_EQ(model.resolve(1000003).action, Action::loadUser);
    EXPECT_EQ(model.resolve(1000003).name, "P03001");
}

TEST_F(PresetMenuModelTest, TicksOnlyTheCurrentFactoryPreset)
{
    EXPECT_TRUE(tickedItems().isEmpty()); // "Presets": nothing current

    processor.loadFactoryPreset("Wide Warp");
    EXPECT_EQ(tickedItems(), juce::StringArray{"Wide Warp"});

    // An edit adds " *" to the display name, yet the tick must stay, so it cannot depend on that
    // text.
    processor.setParameterValue("mix", 12.0f, true);
    ASSERT_TRUE(processor.getCurrentPresetDisplayName().endsWith(" *"));
    EXPECT_EQ(tickedItems(), juce::StringArray{"Wide Warp"});

    processor.loadFactoryPreset("wide warp"); // another case is another (default) preset
    EXPECT_TRUE(tickedItems().isEmpty());

    ASSERT_TRUE(processor.saveUserPreset("Tape Stop"));
    EXPECT_TRUE(tickedItems().isEmpty()); // a user preset named like a factory one
}

// The folder changes between building the menu and choosing an item: the choice means what the
// menu showed, or nothing.
TEST_F(PresetMenuModelTest, ChoicesResolveAgainstTheListsTheMenuShowed)
{
    ASSERT_TRUE(processor.saveUserPreset("Bass"));
    ASSERT_TRUE(processor.saveUserPreset("Lead"));
    // This model keeps Bass at index 0 and Lead at index 1, whatever happens to the folder
    // afterwards.
    const auto model = PresetMenuModel::readFrom(processor);

    ASSERT_TRUE(processor.saveUserPreset("Acid")); // another instance adds one in front
    ASSERT_TRUE(processor.deleteUserPreset("Lead"));

    EXPECT_EQ(model.resolve(2000).name, "Bass");
    EXPECT_EQ(model.resolve(8000).name, "Bass");
    // Lead's file is gone by now, but resolving consults only the model's lists and still gives
    // its name.
    EXPECT_EQ(model.resolve(5001).name, "Lead");
    EXPECT_EQ(model.resolve(5001).action, Action::renameUser);
    EXPECT_EQ(model.resolve(1015).name, "Wide Warp");
    EXPECT_EQ(model.resolve(1015).action, Action::loadFactory);

    // With two user presets, 2002, 5002 and 8002 decode to index 2, one past the end. 1017 is
    // likewise one past the 17 factory presets, and 1000000 means user index 3000.
    for (const int outside : {0, 1, 2002, 5002, 8002, 1017, 999999, 1000000})
        EXPECT_EQ(model.resolve(outside).action, Action::none) << outside;
}
