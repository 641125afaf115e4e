/*
 * Carries one in-place edit window through its life: made with its colours and limits, then moved,
 * filled, shown, hidden and at last destroyed. Move, ShowWithText, GetText and Hide first ask
 * Window, which answers null for a null pointer, an editor without a window and a dead handle
 * alike, and they then do nothing.
 */
#include "RowEditor.h"

#include "CEditWindow.h"
#include "MControlFont.h"

namespace Pelk {

CEditWindow* RowEditor::Create(MControlFont* owner, CEditWindow** slot, const CRect& rect,
                               COLORREF background, COLORREF text, int limit, int numberOnly) {
    auto* editor = new CEditWindow();
    editor->m_backgroundColor = background;
    editor->m_textColor = text;
    editor->m_textLimit = limit;
    editor->m_numberOnly = numberOnly;
    editor->ShowEdit(owner, rect);
    if (!editor->GetSafeHwnd()) {
        delete editor;
        return nullptr;
    }
    // Set only once the window exists: after a failed creation the editor is deleted above and the
    // owner's pointer stays untouched.
    editor->m_ownerSlot = slot;
    return editor;
}

void RowEditor::Destroy(CEditWindow*& editor) {
    if (!editor) return;
    HWND window = editor->GetSafeHwnd();
    if (window && ::IsWindow(window)) {
        // The window's end deletes the editor and clears the pointer.
        editor->DestroyWindow();
        // The object is already gone here, so only the caller's pointer may be written.
        editor = nullptr;
        return;
    }
    delete editor;
    editor = nullptr;
}

HWND RowEditor::Window(const CEditWindow* editor) {
    HWND window = editor ? editor->GetSafeHwnd() : nullptr;
    return window && ::IsWindow(window) ? window : nullptr;
}

void RowEditor::Move(CEditWindow* editor, const CRect& rect) {
    if (Window(editor)) editor->MoveWindow(&rect, 1);
}

void RowEditor::ShowWithText(CEditWindow* editor, const CString& text) {
    if (!Window(editor)) return;
    editor->SetWindowTextW(text.GetString());
    editor->ShowWindow(SW_SHOW);
    const int length = text.GetLength();
    editor->SendMessageW(EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
    editor->SetFocus();
}

// Without a window, text keeps what the caller had in it.
void RowEditor::GetText(CEditWindow* editor, CString& text) {
    if (Window(editor)) editor->GetWindowTextW(text);
}

void RowEditor::Hide(CEditWindow* editor) {
    if (Window(editor)) editor->ShowWindow(SW_HIDE);
}

} // namespace Pelk
