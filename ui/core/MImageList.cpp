/*
 * Keeps icon strips loaded from files and draws single frames of them. The vector owns its records
 * as raw pointers: an insert builds a record, loads its image and hands it over, and DelAllImages,
 * also run by the destructor, frees them. Lookups go through recordAt and recordWithId, which take
 * no lock themselves, so their callers must hold m_lock first. A record may have no image, and
 * drawing it then does nothing.
 */
#include "MImageList.h"

#include <algorithm>

#include "MRender.h"

namespace Pelk {

_M_IAMGELIST::~_M_IAMGELIST() { delete image; }

MImageList::MImageList() = default;

MImageList::~MImageList() { DelAllImages(); }

int MImageList::InsertImage(int index, const wchar_t* path, int id, int frames) {
    if (!path) return -1;
    {
        CriticalSection::Guard guard(m_lock);
        // Takes -1 or the position of an existing record: with 3 records, 0 to 2 insert and 3 is
        // refused, and an empty list accepts only -1. Checking here saves loading a file for a bad
        // index, but the upper bound is tested again below because the lock is released in
        // between.
        if (index < -1 || index > static_cast<int>(m_items.size()) - 1) return -1;
    }

    // Loaded outside the lock: decoding a file takes a while.
    auto* record = new _M_IAMGELIST();
    record->path = path;
    record->id = id;
    // At least one frame keeps the division below from dividing by zero and the clamp in drawFrame
    // from getting an upper bound under 0.
    record->frameCount = std::max(frames, 1);
    record->image = MRender::LoadImageFromFile(path);
    if (record->image) {
        record->height = static_cast<int>(record->image->GetHeight());
        // Whole pixels only: a strip 100 wide with 3 frames gives 33 per frame, and the last
        // column is left out.
        record->frameWidth = static_cast<int>(record->image->GetWidth() / static_cast<UINT>(record->frameCount));
    }

    CriticalSection::Guard guard(m_lock);
    if (index == -1) {
        m_items.push_back(record);
        return static_cast<int>(m_items.size()) - 1;
    }
    if (index >= static_cast<int>(m_items.size())) { // the list shrank while the file loaded
        delete record;
        return -1;
    }
    m_items.insert(m_items.begin() + index, record);
    return index;
}

int MImageList::AddImage(const wchar_t* path, int id, int frames) { return InsertImage(-1, path, id, frames); }

void MImageList::DrawItemIcon(Gdiplus::Graphics& graphics, CRect rect, int index) {
    drawFrame(graphics, rect, index, 0);
}

void MImageList::DrawItemIcon(Gdiplus::Graphics& graphics, CRect rect, int index, int frame) {
    drawFrame(graphics, rect, index, frame);
}

// Drawn under the lock, so a concurrent DelAllImages cannot free the image
// while it is being drawn.
void MImageList::drawFrame(Gdiplus::Graphics& graphics, const CRect& rect, int index, int frame) {
    CriticalSection::Guard guard(m_lock);
    const _M_IAMGELIST* record = recordAt(index);
    if (!record || !record->image) return;
    frame = std::clamp(frame, 0, record->frameCount - 1);
    // The source begins at the frame's left edge: frame 2 of a strip with 16-pixel frames is read
    // from x 32.
    graphics.DrawImage(record->image, Gdiplus::Rect(rect.left, rect.top, rect.Width(), rect.Height()),
                       frame * record->frameWidth, 0, record->frameWidth, record->height,
                       Gdiplus::UnitPixel);
}

_M_IAMGELIST* MImageList::GetItemImageData(int index) {
    CriticalSection::Guard guard(m_lock);
    return recordAt(index);
}

_M_IAMGELIST* MImageList::GetImageDataByID(int id) {
    CriticalSection::Guard guard(m_lock);
    return recordWithId(id);
}

CString MImageList::GetImagePath(int index) {
    CriticalSection::Guard guard(m_lock);
    const _M_IAMGELIST* record = recordAt(index);
    return record ? record->path : CString();
}

CString MImageList::GetImagePathByID(int id) {
    CriticalSection::Guard guard(m_lock);
    const _M_IAMGELIST* record = recordWithId(id);
    return record ? record->path : CString();
}

int MImageList::GetImageCount() {
    CriticalSection::Guard guard(m_lock);
    return static_cast<int>(m_items.size());
}

int MImageList::SetDrawImgSize(int width, int height) {
    m_drawWidth = width;
    m_drawHeight = height;
    return 1;
}

CSize MImageList::GetIconSize() { return CSize(m_drawWidth, m_drawHeight); }

int MImageList::DelAllImages() {
    CriticalSection::Guard guard(m_lock);
    for (_M_IAMGELIST* record : m_items) delete record;
    m_items.clear();
    return 1;
}

_M_IAMGELIST* MImageList::recordAt(int index) const {
    if (index < 0 || index >= static_cast<int>(m_items.size())) return nullptr;
    return m_items[index];
}

_M_IAMGELIST* MImageList::recordWithId(int id) const {
    // Inserting does not check for duplicate ids, so the first match in list order wins.
    auto found = std::find_if(m_items.begin(), m_items.end(),
                              [id](const _M_IAMGELIST* record) { return record->id == id; });
    return found == m_items.end() ? nullptr : *found;
}

} // namespace Pelk
