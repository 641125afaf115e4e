#pragma once

#include <windows.h>

#include <vector>

#include "CString.h"
#include "ControlListWalk.h"
#include "CriticalSection.h"
#include "MControl.h"
#include "PelkApi.h"

namespace Pelk {

// Finds the other members of a selectable button's group: the controls of
// the list its parent offers whose class name (IsClass) and group name both
// equal the button's own, exactly. Stateless.
class PELK_API ButtonGroup {
public:
    ButtonGroup() = delete;

    enum class Scope {
        // The dialog's control list when the parent is a dialog ("MDialog"),
        // else the parent control's children: radio and icon buttons.
        DialogOrParentControl,
        // Always the parent control's children: colour swatches.
        ParentControl,
    };

    // A control list with the lock that its owner guards it with.
    struct List {
        std::vector<MControl*>* controls = nullptr;
        CriticalSection* lock = nullptr;
    };

    // The list to search, with its lock; no list when the parent offers none
    // (no parent, or a window that is neither a dialog nor a control).
    static List Candidates(MObject* parent, Scope scope);

    // Calls reset(member) for every other member of self's group. The walk
    // holds the list's own lock (the dialog's or the parent control's: a
    // worker may reset a group while the window's thread adds or removes its
    // members) and visits a copy of the list, so a reset that repaints
    // cannot disturb it. 0 when there is no list to search, else 1.
    template <class Button, class Reset>
    static int ForEachOtherMember(Button& self, Scope scope, Reset&& reset) {
        const List list = Candidates(self.GetParantObject(), scope);
        if (!list.controls) return 0;
        const wchar_t* className = self.GetClassNameW();
        const CString group = self.GetGroupName();
        WalkControlList(*list.controls, *list.lock, [&](MControl* control) {
            if (control == &self || !control->IsClass(className)) return false;
            auto* member = dynamic_cast<Button*>(control);
            if (member && member->GetGroupName() == group) reset(*member);
            return false;
        });
        return 1;
    }
};

} // namespace Pelk
