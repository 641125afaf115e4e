// The paint manager's popups: the settings of the window's drop shadow,
// passed on to the shadow it embeds.
#include "Manager.h"
#include "PaintManager.h"

namespace Pelk {

void PaintManager::CreateShadow(int show, bool flag) {
    MShadow::Initialize(Manager::m_hInstance, flag);
    m_shadow.ShowShadow(show);
    m_shadow.Create(this);
}

int PaintManager::SetSize(int size) { return m_shadow.SetSize(size); }

int PaintManager::SetSharpness(UINT sharpness) { return m_shadow.SetSharpness(sharpness); }

int PaintManager::SetDarkness(UINT darkness) { return m_shadow.SetDarkness(darkness); }

int PaintManager::SetPosition(int x, int y) { return m_shadow.SetPosition(x, y); }

int PaintManager::SetShadowColor(COLORREF colour) { return m_shadow.SetColor(colour); }

void PaintManager::SetShadowImage(const wchar_t* file, CRect corner) {
    m_shadow.SetImage(file);
    if (corner.left >= 0 && corner.top >= 0 && corner.right >= 0 && corner.bottom >= 0) {
        m_shadow.SetShadowCorner(corner);
    }
}

void PaintManager::SetShadowImage(UINT resourceId, CRect corner) {
    m_shadow.SetImage(resourceId);
    if (corner.left >= 0 && corner.top >= 0 && corner.right >= 0 && corner.bottom >= 0) {
        m_shadow.SetShadowCorner(corner);
    }
}

void PaintManager::SetShadowShow(int show) { m_shadow.ShowShadow(show); }

void PaintManager::DisableShadow(int disable) { m_shadow.DisableShadow(disable); }

} // namespace Pelk
