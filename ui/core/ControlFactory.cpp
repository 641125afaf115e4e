/*
 * Creates controls from their class names by combining two sources: fixed tables that say which
 * names a host accepts and how each is constructed, and a registry that maps names to maker
 * functions. Register fills the registry, and Construct then looks a name up in the caller's table
 * first and in the registry second. Both must know the name and agree on the constructor form,
 * otherwise no control is made. A class that is registered but has no row in the given table
 * therefore cannot be created through that table.
 */
#include "ControlFactory.h"

#include <cwchar>
#include <iterator>
#include <map>
#include <string>

namespace Pelk {
namespace {

using Form = ConstructorForm;
using Enabled = EnabledArgument;

// Each row gives the class name, the constructor form its registration must match, and the
// treatment of the enabled argument. Rows whose form has no enabled part carry Enabled::None.
constexpr ControlFactoryRow kPaintManagerRows[] = {
    {L"CArea", Form::VisibleEnabled, Enabled::AlwaysOn},
    {L"MText", Form::TitleVisible, Enabled::None},
    {L"MPicture", Form::VisibleEnabled, Enabled::Passed},
    {L"CPhotoFrame", Form::VisibleEnabled, Enabled::Passed},
    {L"CSliderPicture", Form::VisibleEnabled, Enabled::Passed},
    {L"CGifPicture", Form::VisibleEnabled, Enabled::Passed},
    {L"MProgress", Form::VisibleEnabled, Enabled::Passed},
    {L"MSlider", Form::VisibleEnabled, Enabled::Passed},
    {L"MLevelCtrl", Form::VisibleEnabled, Enabled::Passed},
    {L"MButton", Form::TitleVisibleEnabled, Enabled::Passed},
    {L"CImageButton", Form::TitleVisibleEnabled, Enabled::Passed},
    {L"CTextButton", Form::TitleVisibleEnabled, Enabled::Passed},
    {L"CCheckButton", Form::TitleVisibleEnabled, Enabled::Passed},
    {L"CRadioButton", Form::TitleVisibleEnabled, Enabled::Passed},
    {L"CColorButton", Form::VisibleEnabled, Enabled::Passed},
    {L"MSpinButton", Form::VisibleEnabled, Enabled::Passed},
    {L"CSpinButton", Form::VisibleEnabled, Enabled::Passed},
    {L"CSwitchButton", Form::VisibleEnabled, Enabled::Passed},
    {L"CIconButton", Form::TitleVisibleEnabled, Enabled::Passed},
    {L"CTimerButton", Form::TitleVisibleEnabled, Enabled::Passed},
    {L"CHelpButton", Form::TitleVisibleEnabled, Enabled::Passed},
    {L"MEdit", Form::TitleVisibleEnabled, Enabled::Passed},
    {L"MRichEdit", Form::TitleVisibleEnabled, Enabled::Passed},
    {L"MEditEx", Form::TitleVisibleEnabled, Enabled::Passed},
    {L"MComboBox", Form::VisibleEnabled, Enabled::Passed},
    {L"MTabCtrl", Form::VisibleEnabled, Enabled::Passed},
    {L"MTabLayout", Form::Visible, Enabled::None},
    {L"MListBox", Form::Visible, Enabled::None},
    {L"MPalette", Form::Visible, Enabled::None},
    {L"CColorPalette", Form::Visible, Enabled::None},
    {L"CColorSelect", Form::Visible, Enabled::None},
    {L"CirclePalette", Form::VisibleEnabled, Enabled::AlwaysOn},
    {L"CComboBoxList", Form::VisibleEnabled, Enabled::AlwaysOn},
    {L"MenuItem", Form::TitleVisibleEnabled, Enabled::AlwaysOn},
    {L"KeyboardCtrl", Form::Visible, Enabled::None},
    {L"CDeviceCtrl", Form::VisibleEnabled, Enabled::AlwaysOn},
    {L"BatteryCtrl", Form::VisibleEnabled, Enabled::AlwaysOn},
};

// Kept apart from the paint manager's table because the accepted names differ: CComboBoxList and
// BatteryCtrl are missing here, while KeyFuncControl, DListBox, CRecordList, UpgradeButton and
// DownloadButton appear only here. A change to a class listed in both has to be made twice.
constexpr ControlFactoryRow kPanelRows[] = {
    {L"CArea", Form::VisibleEnabled, Enabled::AlwaysOn},
    {L"MText", Form::TitleVisible, Enabled::None},
    {L"MPicture", Form::VisibleEnabled, Enabled::Passed},
    {L"CPhotoFrame", Form::VisibleEnabled, Enabled::Passed},
    {L"CSliderPicture", Form::VisibleEnabled, Enabled::Passed},
    {L"CGifPicture", Form::VisibleEnabled, Enabled::Passed},
    {L"MProgress", Form::VisibleEnabled, Enabled::Passed},
    {L"MSlider", Form::VisibleEnabled, Enabled::Passed},
    {L"MLevelCtrl", Form::VisibleEnabled, Enabled::Passed},
    {L"MButton", Form::TitleVisibleEnabled, Enabled::Passed},
    {L"CImageButton", Form::TitleVisibleEnabled, Enabled::Passed},
    {L"CTextButton", Form::TitleVisibleEnabled, Enabled::Passed},
    {L"CCheckButton", Form::TitleVisibleEnabled, Enabled::Passed},
    {L"CRadioButton", Form::TitleVisibleEnabled, Enabled::Passed},
    {L"CColorButton", Form::VisibleEnabled, Enabled::Passed},
    {L"MSpinButton", Form::VisibleEnabled, Enabled::Passed},
    {L"CSpinButton", Form::VisibleEnabled, Enabled::Passed},
    {L"CSwitchButton", Form::VisibleEnabled, Enabled::Passed},
    {L"CIconButton", Form::TitleVisibleEnabled, Enabled::Passed},
    {L"CTimerButton", Form::TitleVisibleEnabled, Enabled::Passed},
    {L"CHelpButton", Form::TitleVisibleEnabled, Enabled::Passed},
    {L"MEdit", Form::TitleVisibleEnabled, Enabled::Passed},
    {L"MRichEdit", Form::TitleVisibleEnabled, Enabled::Passed},
    {L"MEditEx", Form::TitleVisibleEnabled, Enabled::Passed},
    {L"MComboBox", Form::VisibleEnabled, Enabled::Passed},
    {L"MTabCtrl", Form::VisibleEnabled, Enabled::Passed},
    {L"MTabLayout", Form::Visible, Enabled::None},
    {L"MListBox", Form::Visible, Enabled::None},
    {L"MPalette", Form::Visible, Enabled::None},
    {L"CColorPalette", Form::Visible, Enabled::None},
    {L"CColorSelect", Form::Visible, Enabled::None},
    {L"CirclePalette", Form::VisibleEnabled, Enabled::AlwaysOn},
    {L"MenuItem", Form::TitleVisibleEnabled, Enabled::AlwaysOn},
    {L"KeyboardCtrl", Form::Visible, Enabled::None},
    {L"KeyFuncControl", Form::Visible, Enabled::None},
    {L"DListBox", Form::Visible, Enabled::None},
    {L"CRecordList", Form::Visible, Enabled::None},
    {L"CDeviceCtrl", Form::VisibleEnabled, Enabled::AlwaysOn},
    {L"UpgradeButton", Form::TitleVisibleEnabled, Enabled::AlwaysOn},
    {L"DownloadButton", Form::TitleVisibleEnabled, Enabled::AlwaysOn},
};

// The form is stored beside the maker so that Construct can compare it with the table row before
// calling.
struct RegisteredClass {
    ConstructorForm form;
    ControlMaker maker;
};

// Filled by the static initialisers of the control sources when a module
// loads, read afterwards; built on first use so that its construction comes
// before the first registration whatever the order of the sources.
std::map<std::wstring, RegisteredClass>& Registry() {
    static std::map<std::wstring, RegisteredClass> registry;
    return registry;
}

} // namespace

// Adds or replaces the maker for a name, or removes the entry when maker is null. Returns the
// maker that was there before, or null, so a caller can put it back later. The map keeps its own
// copy of the name, so the caller's text need not outlive the call.
ControlMaker ControlFactory::Register(const wchar_t* className, ConstructorForm form,
                                      ControlMaker maker) {
    if (!className || !*className) return nullptr;
    auto& registry = Registry();
    auto found = registry.find(className);
    // Read before the map changes, because the assignment overwrites this entry and the erase
    // invalidates the iterator.
    ControlMaker previous = found == registry.end() ? nullptr : found->second.maker;
    if (maker) {
        registry[className] = RegisteredClass{form, maker};
    } else if (found != registry.end()) {
        registry.erase(found);
    }
    return previous;
}

// Writes form only when the class is found; after a null result the caller's variable still holds
// its old value.
ControlMaker ControlFactory::Lookup(const wchar_t* className, ConstructorForm& form) {
    if (!className) return nullptr;
    auto& registry = Registry();
    auto found = registry.find(className);
    if (found == registry.end()) return nullptr;
    form = found->second.form;
    return found->second.maker;
}

// Compares names exactly, including case, and returns the first match. The result points into the
// caller's table and is valid only as long as that table.
const ControlFactoryRow* ControlFactory::FindRow(const ControlFactoryRow* table,
                                                 std::size_t count, const wchar_t* name) {
    if (!name || !*name) return nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        if (std::wcscmp(table[i].name, name) == 0) return &table[i];
    }
    return nullptr;
}

// Returns null when the name is null, empty or not in the table, when no maker is registered for
// it, or when the forms differ. In those cases no maker has been called, so there is nothing to
// clean up.
MControl* ControlFactory::Construct(const ControlFactoryRow* table, std::size_t count,
                                    const wchar_t* name, MObject* parent, UINT id, CRect rect,
                                    const wchar_t* title, int visible, int enabled) {
    const ControlFactoryRow* row = FindRow(table, count, name);
    if (!row) return nullptr;
    auto& registry = Registry();
    auto found = registry.find(row->name);
    // A class registered with another constructor form than its row names
    // is a build fault; making nothing shows it at once in the tests.
    if (found == registry.end() || found->second.form != row->form) return nullptr;
    // AlwaysOn rows ignore the caller's value: with enabled 0, a CArea maker still receives 1,
    // while an MButton maker receives 0. For Enabled::None the value is also passed on unchanged,
    // since all makers share one signature.
    const int passedEnabled = row->enabled == EnabledArgument::AlwaysOn ? 1 : enabled;
    return found->second.maker(parent, id, rect, title, visible, passedEnabled);
}

// Sets count from the array itself, so a new row needs no other change here. The table is static,
// and the caller must not free it.
const ControlFactoryRow* ControlFactory::PaintManagerTable(std::size_t& count) {
    count = std::size(kPaintManagerRows);
    return kPaintManagerRows;
}

// The pointer and count belong together: pass both to FindRow or Construct, which rely on count
// alone to find the table's end.
const ControlFactoryRow* ControlFactory::PanelTable(std::size_t& count) {
    count = std::size(kPanelRows);
    return kPanelRows;
}

} // namespace Pelk
