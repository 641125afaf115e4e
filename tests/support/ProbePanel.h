#pragma once

#include <windows.h>

#include "MPanel.h"
#include "ScopedControlClass.h"

// A plain panel whose children's repaint requests also reach the log of the
// ProbeDialog it sits on, for the controls that only the panel factory
// makes. Stood in for a library panel class (ProbePanel::Scope).
class ProbePanel : public Pelk::MPanel {
public:
    using Scope = ScopedControlClass<ProbePanel, Pelk::ConstructorForm::Visible>;
    // The class name the panel stands in for while a Scope lives.
    static constexpr const wchar_t* kClassName = L"MTabLayout";

    ProbePanel(Pelk::MObject* parent, UINT id, CRect rect, int visible);

    LRESULT OnControlUpdate(CRect rect, int flag, Pelk::MControl* control) override;
};
