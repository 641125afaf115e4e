#include "ButtonGroup.h"

#include <cwchar>

#include "MDialog.h"
#include "PaintManager.h"

namespace Pelk {

ButtonGroup::List ButtonGroup::Candidates(MObject* parent, Scope scope) {
    if (!parent) return {};
    if (scope == Scope::DialogOrParentControl) {
        const wchar_t* parentClass = parent->GetClassNameW();
        if (parentClass && std::wcscmp(parentClass, L"MDialog") == 0) {
            // Only a real dialog has the list; a class that merely calls
            // itself so offers none.
            auto* dialog = dynamic_cast<MDialog*>(parent);
            if (!dialog) return {};
            PaintManager* manager = dialog->GetPaintManager();
            return {manager->GetControls(), &manager->GetControlLock()};
        }
    }
    auto* control = dynamic_cast<MControl*>(parent);
    if (!control) return {};
    return {control->GetControls(), &control->GetControlsLock()};
}

} // namespace Pelk
