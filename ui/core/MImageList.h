#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <vector>

#include "CRect.h"
#include "CSize.h"
#include "CString.h"
#include "CriticalSection.h"
#include "PelkApi.h"

namespace Pelk {

// One image of an image list: a horizontal strip of equally wide frames.
struct PELK_API _M_IAMGELIST {
    _M_IAMGELIST() = default;
    ~_M_IAMGELIST();
    _M_IAMGELIST(const _M_IAMGELIST&) = delete;
    _M_IAMGELIST& operator=(const _M_IAMGELIST&) = delete;

    Gdiplus::Image* image = nullptr; // owned; null when the file did not load
    int frameWidth = 0;              // image width / frame count
    int height = 0;
    int id = 0;                      // the caller's id
    int frameCount = 0;
    CString path;                    // as passed
};

// An ordered list of icon strips loaded from files, addressed by position or
// by a caller-chosen id. It owns its images; list controls borrow the list.
// Record pointers handed out stay valid until the record is deleted.
// Threads: any; every operation holds the list's lock, but a record or
// image handed out is only safe while no other thread deletes it.
class PELK_API MImageList {
public:
    MImageList();
    ~MImageList();
    // Not copyable: the records and the lock belong to one list.
    MImageList(const MImageList&) = delete;
    MImageList& operator=(const MImageList&) = delete;

    // Inserts before the record at index, or appends for -1; returns the new
    // record's position, -1 for a null path or an index outside the list. A
    // file that does not load still gets a record (without an image).
    int InsertImage(int index, const wchar_t* path, int id, int frames);
    int AddImage(const wchar_t* path, int id, int frames);

    // Frame 0 of the image at index, stretched into rect.
    void DrawItemIcon(Gdiplus::Graphics& graphics, CRect rect, int index);
    // The given frame (limited to the strip's frames), stretched into rect.
    void DrawItemIcon(Gdiplus::Graphics& graphics, CRect rect, int index, int frame);

    _M_IAMGELIST* GetItemImageData(int index);
    _M_IAMGELIST* GetImageDataByID(int id);
    // Empty for a position or id that holds no record.
    CString GetImagePath(int index);
    CString GetImagePathByID(int id);
    int GetImageCount();

    // The size list controls draw the icons at; kept for them, not used here.
    int SetDrawImgSize(int width, int height);
    CSize GetIconSize();

    int DelAllImages();

private:
    _M_IAMGELIST* recordAt(int index) const;
    _M_IAMGELIST* recordWithId(int id) const;
    void drawFrame(Gdiplus::Graphics& graphics, const CRect& rect, int index, int frame);

    std::vector<_M_IAMGELIST*> m_items;
    CriticalSection m_lock;
    int m_drawWidth = 0;
    int m_drawHeight = 0;
};

} // namespace Pelk
