// Making controls by class name: the two name tables, the constructor forms,
// the enabled rule of each row, and the lists the paint manager puts them in.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "ControlFactory.h"
#include "LabelControl.h"
#include "PaintManager.h"
#include "ScopedControlClass.h"
#include "SolidControl.h"

using Pelk::ConstructorForm;
using Pelk::ControlFactory;

namespace {

// The last visible and enabled values a constructor was given. They start at -1, which is neither
// 0 nor 1, so a control that was never built cannot pass for one built with 0. Being static, they
// keep their values from one test to the next.
struct RecordedArguments {
    static inline int visible = -1, enabled = -1;
};

class ArgumentControl : public SolidControl {
public:
    ArgumentControl(Pelk::MObject* parent, UINT id, CRect rect, int visible, int enabled)
        : SolidControl(parent, id, rect, visible, enabled) {
        RecordedArguments::visible = visible;
        RecordedArguments::enabled = enabled;
    }
    // Keeps the manager it was called with. A null initialisedWith therefore means that
    // InitControl never ran for this control.
    void InitControl(Pelk::PaintManager* manager) override { initialisedWith = manager; }
    Pelk::PaintManager* initialisedWith = nullptr;
};

} // namespace

TEST(ControlFactory, TablesNameEveryClassInOrder) {
    std::size_t managerCount = 0, panelCount = 0;
    const auto* manager = ControlFactory::PaintManagerTable(managerCount);
    const auto* panel = ControlFactory::PanelTable(panelCount);
    // The counts are asserted first because the fixed indexes below would otherwise read past a
    // shorter table. Rows 36 and 39 are the last of 37 and 40, so a row inserted or dropped
    // earlier shows up as a shifted name.
    ASSERT_EQ(37u, managerCount);
    ASSERT_EQ(40u, panelCount);
    EXPECT_STREQ(L"CArea", manager[0].name);
    EXPECT_STREQ(L"CComboBoxList", manager[32].name);
    EXPECT_STREQ(L"BatteryCtrl", manager[36].name);
    EXPECT_STREQ(L"KeyFuncControl", panel[34].name);
    EXPECT_STREQ(L"DownloadButton", panel[39].name);
    EXPECT_EQ(nullptr, ControlFactory::FindRow(manager, managerCount, L"DListBox"));
    // BatteryCtrl is the last row of the manager table and yet unknown to the panel table: a name
    // is only good for the table it is looked up in.
    EXPECT_EQ(nullptr, ControlFactory::FindRow(panel, panelCount, L"BatteryCtrl"));
    // Shared classes use the same form in both tables.
    for (std::size_t i = 0; i < managerCount; ++i) {
        // A name that only the manager table has gives null here and is skipped.
        if (const auto* row = ControlFactory::FindRow(panel, panelCount, manager[i].name)) {
            EXPECT_EQ(row->form, manager[i].form) << manager[i].name;
        }
    }
}

TEST(ControlFactory, KindChoosesTheListAndEveryControlIsInitialised) {
    ScopedControlClass<ArgumentControl, ConstructorForm::VisibleEnabled> picture(L"MPicture");
    Pelk::PaintManager manager;
    Pelk::MObject parent;
    // The first argument is the kind: 0 goes to the areas, 1 to the controls and 2 to neither
    // list. The cast holds only because MPicture is registered as ArgumentControl while the scoped
    // registration lives.
    auto* area = static_cast<ArgumentControl*>(
        manager.CreateControl(0, &parent, L"MPicture", 1, CRect(0, 0, 5, 5), nullptr, 1, 0));
    auto* control = static_cast<ArgumentControl*>(
        manager.CreateControl(1, &parent, L"MPicture", 2, CRect(0, 0, 5, 5), nullptr, 1, 0));
    auto* loose = static_cast<ArgumentControl*>(
        manager.CreateControl(2, &parent, L"MPicture", 3, CRect(0, 0, 5, 5), nullptr, 1, 0));
    ASSERT_TRUE(area && control && loose);
    EXPECT_EQ(0, RecordedArguments::enabled); // this row passes the caller's value
    // Whole lists are compared, so this also shows that the loose control and the one of the other
    // kind are not in it.
    EXPECT_EQ(std::vector<Pelk::MControl*>{area}, *manager.GetAreas());
    EXPECT_EQ(std::vector<Pelk::MControl*>{control}, *manager.GetControls());
    for (auto* made : {area, control, loose}) {
        EXPECT_EQ(&manager, made->GetManager());
        EXPECT_EQ(&manager, made->initialisedWith);
        EXPECT_EQ(&parent, made->GetParantObject());
    }
    // GetControl looks in both lists: id 2 is a control and id 1 an area.
    EXPECT_EQ(control, manager.GetControl(2));
    EXPECT_EQ(area, manager.GetControl(1));
    delete loose; // a control of another kind belongs to its caller
}

TEST(ControlFactory, RowsThatForceEnabledPassOne) {
    ScopedControlClass<ArgumentControl, ConstructorForm::VisibleEnabled> area(L"CArea");
    Pelk::PaintManager manager;
    Pelk::MObject parent;
    ASSERT_NE(nullptr, manager.CreateArea(&parent, L"CArea", 1, CRect(), nullptr, 0, 0));
    // The caller passed 0 for both. Visible comes through as given, while the CArea row replaces
    // enabled with 1.
    EXPECT_EQ(0, RecordedArguments::visible);
    EXPECT_EQ(1, RecordedArguments::enabled);
}

TEST(ControlFactory, UnknownEmptyMiscasedOrUnbuiltNamesMakeNothing) {
    // MText has to be registered for the miscased names to prove anything: a lookup that ignored
    // case would find a maker for them.
    ScopedControlClass<LabelControl, ConstructorForm::TitleVisible> text(L"MText");
    Pelk::PaintManager manager;
    Pelk::MObject parent;
    for (const wchar_t* name : {L"", L"mtext", L"MTEXT", L"MPanel", L"ScrollVertical"}) {
        EXPECT_EQ(nullptr, manager.CreateControl(&parent, name, 1, CRect(), L"x", 1, 1)) << name;
    }
    EXPECT_EQ(nullptr, manager.CreateControl(&parent, nullptr, 1, CRect(), L"x", 1, 1));
    Pelk::MControl* made = manager.CreateControl(&parent, L"MText", 1, CRect(), L"title", 1, 1);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(L"title", static_cast<LabelControl*>(made)->GetTitle());
    // The overload without a kind does not put its control among the areas.
    EXPECT_TRUE(manager.GetAreas()->empty());
}

TEST(ControlFactory, ClassRegisteredInAnotherFormIsRefused) {
    // MButton's row takes a title; a maker without one must not be called.
    ScopedControlClass<ArgumentControl, ConstructorForm::VisibleEnabled> wrong(L"MButton");
    Pelk::PaintManager manager;
    Pelk::MObject parent;
    EXPECT_EQ(nullptr, manager.CreateControl(&parent, L"MButton", 1, CRect(), L"x", 1, 1));
}
