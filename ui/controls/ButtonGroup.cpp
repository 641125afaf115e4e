#include "ButtonGroup.h"

#include <cwchar>

#include "MDialog.h"

namespace Pelk {

std::vector<MControl*>* ButtonGroup::Candidates(MObject* parent, Scope scope) {
    if (!parent) return nullptr;
    if (scope == Scope::DialogOrParentControl) {
        const wchar_t* parentClass = parent->GetClassNameW();
        if (parentClass && std::wcscmp(parentClass, L"MDialog") == 0) {
            // Only a real dialog has the list; a class that merely calls
            // itself so offers none.
            auto* dialog = dynamic_cast<MDialog*>(parent);
            return dialog ? dialog->GetControls() : nullptr;
        }
    }
    auto* control = dynamic_cast<MControl*>(parent);
    return control ? control->GetControls() : nullptr;
}

} // namespace Pelk
