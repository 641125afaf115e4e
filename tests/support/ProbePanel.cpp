/*
 * Logs each child's repaint request in the dialog directly above the panel, then lets the base
 * panel handle it as usual.
 */
#include "ProbePanel.h"

#include "ProbeDialog.h"

ProbePanel::ProbePanel(Pelk::MObject* parent, UINT id, CRect rect, int visible)
    : MPanel(parent, id, rect, visible) {}

LRESULT ProbePanel::OnControlUpdate(CRect rect, int flag, Pelk::MControl* control) {
    // Under any other kind of parent, nothing is logged.
    if (auto* dialog = dynamic_cast<ProbeDialog*>(m_parent); dialog && control) {
        dialog->RecordRepaint(control->GetControlID(), flag);
    }
    return MPanel::OnControlUpdate(rect, flag, control);
}
