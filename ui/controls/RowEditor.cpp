#include "RowEditor.h"

namespace Pelk {

// The library's in-place editor is not built yet: no list can open one.
CEditWindow* RowEditor::Create(MControlFont*, CEditWindow**, const CRect&, COLORREF, COLORREF, int, int) {
    return nullptr;
}

void RowEditor::Destroy(CEditWindow*& editor) { editor = nullptr; }

HWND RowEditor::Window(const CEditWindow*) { return nullptr; }

void RowEditor::Move(CEditWindow*, const CRect&) {}

void RowEditor::ShowWithText(CEditWindow*, const CString&) {}

void RowEditor::GetText(CEditWindow*, CString&) {}

void RowEditor::Hide(CEditWindow*) {}

} // namespace Pelk
