/*
 * Keeps one small popup window alive for as long as the object exists.
 */
#include "OwnerWindow.h"

OwnerWindow::OwnerWindow()
    : m_window(CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 60, 60, 120, 80, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr)) {}

OwnerWindow::~OwnerWindow() { DestroyWindow(m_window); }
