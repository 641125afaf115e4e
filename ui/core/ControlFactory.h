#pragma once

#include <windows.h>

#include <cstddef>
#include <new>

#include "CRect.h"
#include "MControl.h"
#include "PelkApi.h"

namespace Pelk {

// The four constructor forms of the controls that the factories make. Every
// form begins (MObject* parent, UINT id, CRect rect).
enum class ConstructorForm {
    VisibleEnabled,      // (..., int visible, int enabled)
    TitleVisible,        // (..., const wchar_t* title, int visible)
    TitleVisibleEnabled, // (..., const wchar_t* title, int visible, int enabled)
    Visible,             // (..., int visible)
};

// What a factory row passes for enabled.
enum class EnabledArgument {
    Passed,   // the caller's value
    AlwaysOn, // 1, whatever the caller asked
    None,     // the form has no enabled argument
};

// One row of a factory's name table.
struct ControlFactoryRow {
    const wchar_t* name;
    ConstructorForm form;
    EnabledArgument enabled;
};

using ControlMaker = MControl* (*)(MObject* parent, UINT id, CRect rect, const wchar_t* title,
                                   int visible, int enabled);

// Makes controls by class name. The name tables of the paint manager's and
// the panel's factories list every control class of the library; each class
// registers its constructor from its own source file (PELK_REGISTER_CONTROL),
// so a row whose class is not registered makes nothing.
// Threads: classes register while the library loads (static initialisers)
// or in tests before windows exist; making controls runs on the thread of
// the window that will own them.
class PELK_API ControlFactory {
public:
    // Registers the maker of a class; returns the maker it replaced (null
    // when there was none). Registering a null maker removes the class.
    static ControlMaker Register(const wchar_t* className, ConstructorForm form, ControlMaker maker);
    // The maker registered for a class and its constructor form; null (and
    // form untouched) when the class is not registered.
    static ControlMaker Lookup(const wchar_t* className, ConstructorForm& form);

    // The row of name in table (exact, case-sensitive), null when none.
    static const ControlFactoryRow* FindRow(const ControlFactoryRow* table, std::size_t count,
                                            const wchar_t* name);
    // Constructs the class of a row with the row's form and enabled rule;
    // null for an empty or unknown name or a class that is not registered.
    // The new control has neither paint manager nor list yet.
    static MControl* Construct(const ControlFactoryRow* table, std::size_t count,
                               const wchar_t* name, MObject* parent, UINT id, CRect rect,
                               const wchar_t* title, int visible, int enabled);

    static const ControlFactoryRow* PaintManagerTable(std::size_t& count);
    static const ControlFactoryRow* PanelTable(std::size_t& count);
};

// The maker of one class in one constructor form.
template <class Control, ConstructorForm Form>
MControl* MakeControl(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible,
                      int enabled) {
    if constexpr (Form == ConstructorForm::VisibleEnabled) {
        return new (std::nothrow) Control(parent, id, rect, visible, enabled);
    } else if constexpr (Form == ConstructorForm::TitleVisible) {
        return new (std::nothrow) Control(parent, id, rect, title, visible);
    } else if constexpr (Form == ConstructorForm::TitleVisibleEnabled) {
        return new (std::nothrow) Control(parent, id, rect, title, visible, enabled);
    } else {
        return new (std::nothrow) Control(parent, id, rect, visible);
    }
}

template <class Control, ConstructorForm Form>
bool RegisterControlClass(const wchar_t* className) {
    ControlFactory::Register(className, Form, &MakeControl<Control, Form>);
    return true;
}

} // namespace Pelk

// In a control's source file, at namespace scope:
//   PELK_REGISTER_CONTROL(MText, TitleVisible)
#define PELK_REGISTER_CONTROL(ClassName, Form)                                              \
    namespace {                                                                            \
    [[maybe_unused]] const bool registered##ClassName =                                   \
        ::Pelk::RegisterControlClass<::Pelk::ClassName, ::Pelk::ConstructorForm::Form>(   \
            L## #ClassName);                                                               \
    }
