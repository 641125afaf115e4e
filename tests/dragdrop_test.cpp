// OLE drag and drop: the data object, its format enumerator, the drop source
// and the drop target, then a window's paint manager as the drop target of
// its window (what other programs drop on it, checked before use) and as the
// source of a drag of a control's picture.
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CEnumFormatEtc.h"
#include "CIDataObject.h"
#include "CIDropSource.h"
#include "CIDropTarget.h"
#include "DesktopInputLock.h"
#include "InputTestWindow.h"
#include "RealInput.h"
#include "RecordingControl.h"
#include "ScopedControlClass.h"
#include "TestEnvironment.h"

using Pelk::CEnumFormatEtc;
using Pelk::CIDataObject;
using Pelk::CIDropSource;
using Pelk::CIDropTarget;
using Pelk::ConstructorForm;

namespace {

// A null device and index -1 ask for the whole content independent of any device. The medium may
// be several TYMED flags at once when it is used as a question.
FORMATETC Format(CLIPFORMAT format, DWORD medium, DWORD aspect = DVASPECT_CONTENT) {
    return FORMATETC{format, nullptr, aspect, -1, medium};
}

// Counts its references; stands in for a medium's release object.
class ReleaseProbe : public IUnknown {
public:
    // Offers no interface, not even IUnknown; the tests need only its count.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs); }
    // Does not delete at zero, because the tests make the probe on the stack and read refs
    // afterwards.
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs); }
    // Starts at 0, so a test calls AddRef for the reference it puts into a medium.
    long refs = 0;
};

// Returns a movable block that belongs to the caller, or null when none could be had. A movable
// block has no fixed address, so it must be locked for the copy.
HGLOBAL GlobalOf(const void* data, size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return nullptr;
    std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    return block;
}

// GlobalSize may be larger than what was asked for, so the result can have extra bytes at its end.
// Callers compare only the length they wrote.
std::vector<BYTE> BytesOf(HGLOBAL block) {
    const auto* data = static_cast<const BYTE*>(GlobalLock(block));
    std::vector<BYTE> bytes(data, data + GlobalSize(block));
    GlobalUnlock(block);
    return bytes;
}

// A data object of our own holding one medium (taken over) per format.
struct OwnData {
    // Takes the one reference that the destructor gives back; with it the object and the media it
    // holds go.
    OwnData() : object(new CIDataObject(nullptr)) { object->AddRef(); }
    ~OwnData() { object->Release(); }
    // A copy would release the same reference a second time.
    OwnData(const OwnData&) = delete;
    OwnData& operator=(const OwnData&) = delete;

    // The handle belongs to the data object after this call, so the caller must not free it.
    void Add(CLIPFORMAT format, DWORD medium, HANDLE handle) {
        FORMATETC etc = Format(format, medium);
        STGMEDIUM stored{};
        stored.tymed = medium;
        // The handles in STGMEDIUM share one union, so storing through hGlobal also sets the
        // bitmap or metafile handle; tymed says which one it is.
        stored.hGlobal = static_cast<HGLOBAL>(handle);
        EXPECT_EQ(S_OK, object->SetData(&etc, &stored, TRUE));
    }
    CIDataObject* object;
};

// A drop target that records what it is handed.
class RecordingTarget : public CIDropTarget {
public:
    // Tests make this target on the stack. Reaching zero references must therefore not delete it.
    RecordingTarget() { KeepAliveAtZero(); }
    // Only notes what arrived. The answer tells the base whether to release the medium: true has
    // it released, false leaves it to the handler.
    bool OnDrop(FORMATETC* format, STGMEDIUM& medium, DWORD*) override {
        drops.push_back({format->cfFormat, medium.tymed});
        return releaseMedium;
    }
    struct Dropped {
        CLIPFORMAT format;
        DWORD medium;
    };
    std::vector<Dropped> drops;
    bool releaseMedium = true;
};

// --- pictures -------------------------------------------------------------------------

struct Picture {
    // The default values also stand for "no picture", so a check of size or colour fails plainly
    // when a bitmap is missing or unreadable.
    int width = 0;
    int height = 0;
    COLORREF centre = CLR_INVALID;
};

// Reads size and middle pixel without taking the bitmap over; the caller still owns it. For 24 by
// 18 the pixel is (12, 9).
Picture Inspect(HBITMAP bitmap) {
    Picture picture;
    BITMAP info{};
    if (!bitmap || GetObjectW(bitmap, sizeof(info), &info) != sizeof(info)) return picture;
    picture.width = info.bmWidth;
    picture.height = info.bmHeight;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    picture.centre = GetPixel(memory, info.bmWidth / 2, info.bmHeight / 2);
    // The bitmap has to leave the device context before that is deleted, or it would stay selected
    // and could not be used elsewhere.
    SelectObject(memory, previous);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return picture;
}

// Red, green and blue all differ in both test colours, so a picture with swapped channels does not
// pass for the right one.
constexpr COLORREF kTeal = RGB(20, 160, 150);
constexpr COLORREF kPlum = RGB(150, 40, 120);

// The bitmap returned belongs to the caller, which here usually passes it on to OwnData::Add.
HBITMAP SolidBitmap(int width, int height, COLORREF colour) {
    HDC screen = GetDC(nullptr);
    // Made for the screen and not for the memory context: a fresh memory context holds a
    // monochrome bitmap, and one compatible with it would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    RECT all{0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(memory, &all, brush);
    DeleteObject(brush);
    SelectObject(memory, previous);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// A packed DIB of width x height filled with colour: header, the colour table
// (colour as entry 0 for 1 to 8 bits) or masks, then bottom-up rows.
std::vector<BYTE> MakeDib(LONG width, LONG height, WORD bits, COLORREF colour) {
    // Sets biSize to 40 and the rest to 0. A biClrUsed of 0 means a full colour table for 8 bits
    // and fewer.
    BITMAPINFOHEADER header{sizeof(header)};
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bits;
    // 16 bits are stored as 5-6-5, which BI_RGB does not mean, so the three masks have to follow
    // the header.
    header.biCompression = bits == 16 ? BI_BITFIELDS : BI_RGB;
    std::vector<BYTE> dib(reinterpret_cast<BYTE*>(&header), reinterpret_cast<BYTE*>(&header) + sizeof(header));
    if (bits == 16) {
        for (DWORD mask : {0xF800u, 0x07E0u, 0x001Fu}) {
            dib.insert(dib.end(), reinterpret_cast<BYTE*>(&mask), reinterpret_cast<BYTE*>(&mask) + 4);
        }
    } else if (bits <= 8) {
        // A full table: 256 entries or 1024 bytes for 8 bits, 2 entries for 1 bit. Entries after
        // the first stay black, so a reader that picks the wrong index shows up.
        std::vector<RGBQUAD> table(size_t{1} << bits);
        // RGBQUAD starts with blue, the reverse of COLORREF.
        table[0] = RGBQUAD{GetBValue(colour), GetGValue(colour), GetRValue(colour), 0};
        dib.insert(dib.end(), reinterpret_cast<BYTE*>(table.data()),
                   reinterpret_cast<BYTE*>(table.data() + table.size()));
    }
    // Rows are padded to whole 32-bit units. 12 pixels of 24 bits are 288 bits, giving 9 units or
    // 36 bytes; 33 pixels of 1 bit need 2 units or 8 bytes.
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    // For 8 bits and fewer the zeros are already the finished row: index 0 in each pixel, which is
    // the colour asked for.
    std::vector<BYTE> row(stride, 0);
    for (LONG x = 0; x < width; ++x) {
        if (bits == 24 || bits == 32) {
            BYTE* pixel = &row[static_cast<size_t>(x) * (bits / 8)];
            pixel[0] = GetBValue(colour);
            pixel[1] = GetGValue(colour);
            pixel[2] = GetRValue(colour);
        } else if (bits == 16) {
            // Keeps the top 5, 6 and 5 bits. RGB(248, 0, 248) becomes 31 << 11 | 31 = 0xF81F and
            // loses nothing.
            const WORD value = static_cast<WORD>(((GetRValue(colour) >> 3) << 11) |
                                                 ((GetGValue(colour) >> 2) << 5) | (GetBValue(colour) >> 3));
            std::memcpy(&row[static_cast<size_t>(x) * 2], &value, 2);
        }
    }
    // A negative height means rows stored from the top, but their number is the same. All rows are
    // equal, so the order needs no care.
    for (LONG y = 0; y < (height < 0 ? -height : height); ++y) dib.insert(dib.end(), row.begin(), row.end());
    return dib;
}

// Colour-space tags: 'sRGB', and 'MBED' for a profile inside the block.
constexpr DWORD kStandardColours = 0x73524742;
constexpr DWORD kEmbeddedProfile = 0x4D424544;

// A 32-bit packed DIB with the newest header, naming a colour profile.
std::vector<BYTE> MakeV5Dib(LONG width, LONG height, COLORREF colour, DWORD colourSpace = kStandardColours,
                            DWORD profileOffset = 0, DWORD profileSize = 0) {
    // With 32 bits there is neither table nor masks, so everything behind the first 40 bytes is
    // pixels.
    const std::vector<BYTE> plain = MakeDib(width, height, 32, colour);
    BITMAPV5HEADER header{};
    // The longer header begins with the same fields as the 40-byte one. Copying those and then
    // correcting the size gives a valid header for the same picture.
    std::memcpy(&header, plain.data(), sizeof(BITMAPINFOHEADER));
    header.bV5Size = sizeof(header);
    header.bV5CSType = colourSpace;
    header.bV5ProfileData = profileOffset;
    header.bV5ProfileSize = profileSize;
    // The old header is exchanged for the new one. For 6 by 4 pixels that is 124 + 96 = 220 bytes,
    // which the profile case below relies on.
    std::vector<BYTE> dib(sizeof(header) + plain.size() - sizeof(BITMAPINFOHEADER));
    std::memcpy(dib.data(), &header, sizeof(header));
    std::memcpy(dib.data() + sizeof(header), plain.data() + sizeof(BITMAPINFOHEADER),
                plain.size() - sizeof(BITMAPINFOHEADER));
    return dib;
}

// The oldest header form: 12 bytes, 16-bit width and height, and table entries of three bytes. A
// reader that assumes 40 bytes or four-byte entries finds the pixels in the wrong place.
std::vector<BYTE> MakeCoreDib(WORD width, WORD height, COLORREF colour) {
    BITMAPCOREHEADER header{sizeof(header), width, height, 1, 1};
    std::vector<BYTE> dib(reinterpret_cast<BYTE*>(&header), reinterpret_cast<BYTE*>(&header) + sizeof(header));
    const RGBTRIPLE table[2] = {{GetBValue(colour), GetGValue(colour), GetRValue(colour)}, {255, 255, 255}};
    dib.insert(dib.end(), reinterpret_cast<const BYTE*>(table), reinterpret_cast<const BYTE*>(table) + sizeof(table));
    // Zero bits choose entry 0, the colour. A row of 17 pixels takes 4 bytes, so 5 rows add 20.
    dib.resize(dib.size() + static_cast<size_t>((width + 31) / 32 * 4) * height, 0);
    return dib;
}

// Changes the header in place. The block must still hold all 40 bytes, so tests edit a field
// before they cut the block, and the reference is not to be used after a resize.
BITMAPINFOHEADER& HeaderOf(std::vector<BYTE>& dib) { return *reinterpret_cast<BITMAPINFOHEADER*>(dib.data()); }

// A DROPFILES block naming files (wide or ANSI), ended by an empty name.
std::vector<BYTE> MakeFileList(const std::vector<std::wstring>& files, bool wide = true) {
    DROPFILES header{};
    // The names start right behind the header; pFiles is counted from the start of the block.
    header.pFiles = sizeof(header);
    header.fWide = wide;
    std::vector<BYTE> block(reinterpret_cast<BYTE*>(&header), reinterpret_cast<BYTE*>(&header) + sizeof(header));
    auto append = [&](const std::wstring& name) {
        if (wide) {
            const auto* bytes = reinterpret_cast<const BYTE*>(name.c_str());
            // The extra character is the terminator that separates one name from the next.
            block.insert(block.end(), bytes, bytes + (name.size() + 1) * sizeof(wchar_t));
        } else {
            // Cuts each character to one byte, which is right only for plain ASCII names such as
            // the ones used here.
            std::string narrow(name.begin(), name.end());
            block.insert(block.end(), narrow.c_str(), narrow.c_str() + narrow.size() + 1);
        }
    };
    for (const std::wstring& file : files) append(file);
    // The list ends with an empty name, so two terminators stand at the end of the block.
    append(L"");
    return block;
}

// The name is appended as it is, so the folder must end with a separator. An existing file is
// replaced.
std::wstring WriteTestFile(const std::wstring& folder, const wchar_t* name, const std::vector<BYTE>& bytes) {
    const std::wstring path = folder + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return path;
}

// A .bmp file of a packed DIB without colour table or masks.
std::vector<BYTE> BitmapFile(const std::vector<BYTE>& dib) {
    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42;
    header.bfSize = static_cast<DWORD>(sizeof(header) + dib.size());
    // 14 + 40 = 54, the place of the pixels when nothing stands between header and rows. A DIB
    // with a table or masks would be read from the wrong place.
    header.bfOffBits = static_cast<DWORD>(sizeof(header) + sizeof(BITMAPINFOHEADER));
    std::vector<BYTE> file(sizeof(header) + dib.size());
    std::memcpy(file.data(), &header, sizeof(header));
    std::memcpy(file.data() + sizeof(header), dib.data(), dib.size());
    return file;
}

// An enhanced metafile with one filled rectangle in device units.
HENHMETAFILE FilledMetafile(RECT area, COLORREF colour) {
    // Without a file name the metafile is kept in memory, and without a reference context the
    // display's resolution is used.
    HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(recorder, &area, brush);
    DeleteObject(brush);
    // Closing ends the recording and turns it into a handle that the caller owns.
    return CloseEnhMetaFile(recorder);
}

// The same metafile with its header's bounds replaced.
HENHMETAFILE WithBounds(HENHMETAFILE metafile, RECTL bounds) {
    // The first call, without a buffer, only reports how many bytes are needed.
    std::vector<BYTE> bits(GetEnhMetaFileBits(metafile, 0, nullptr));
    GetEnhMetaFileBits(metafile, static_cast<UINT>(bits.size()), bits.data());
    // The metafile passed in is used up here; the caller goes on with the one returned.
    DeleteEnhMetaFile(metafile);
    reinterpret_cast<ENHMETAHEADER*>(bits.data())->rclBounds = bounds;
    return SetEnhMetaFileBits(static_cast<UINT>(bits.size()), bits.data());
}

} // namespace

// --- the data object and its enumerator ------------------------------------------------

TEST(DataObject, StoresCopiesOrTakesMediaAndHandsOutCopies) {
    OwnData data;
    const char first[] = "first";
    const char second[] = "second";
    FORMATETC text = Format(CF_TEXT, TYMED_HGLOBAL);
    STGMEDIUM given{TYMED_HGLOBAL};
    given.hGlobal = GlobalOf(first, sizeof(first));
    ASSERT_EQ(S_OK, data.object->SetData(&text, &given, FALSE));
    // Not released: the object stored a copy, the caller still owns this one.
    EXPECT_EQ(0, std::memcmp(BytesOf(given.hGlobal).data(), first, sizeof(first)));
    // The caller's block is freed before anything is read back. Had the object kept the handle
    // instead of a copy, GetData below would read freed memory.
    GlobalFree(given.hGlobal);
    data.Add(CF_TEXT, TYMED_HGLOBAL, GlobalOf(second, sizeof(second)));

    STGMEDIUM out{};
    ASSERT_EQ(S_OK, data.object->GetData(&text, &out));
    EXPECT_EQ(static_cast<DWORD>(TYMED_HGLOBAL), out.tymed);
    // The first entry of a format wins over a later one.
    EXPECT_EQ(0, std::memcmp(BytesOf(out.hGlobal).data(), first, sizeof(first)));
    STGMEDIUM again{};
    ASSERT_EQ(S_OK, data.object->GetData(&text, &again));
    // Two requests give two blocks, so each caller can release its own without harming the other
    // or the stored data.
    EXPECT_NE(out.hGlobal, again.hGlobal);
    ReleaseStgMedium(&out);
    ReleaseStgMedium(&again);

    FORMATETC other = Format(CF_UNICODETEXT, TYMED_HGLOBAL);
    EXPECT_EQ(DV_E_FORMATETC, data.object->GetData(&other, &out));
    EXPECT_EQ(E_INVALIDARG, data.object->GetData(nullptr, &out));
    EXPECT_EQ(E_INVALIDARG, data.object->SetData(&text, nullptr, TRUE));
}

TEST(DataObject, FileNamesAreCopiedAsTaskMemory) {
    OwnData data;
    FORMATETC file = Format(CF_TEXT, TYMED_FILE);
    STGMEDIUM given{TYMED_FILE};
    const wchar_t name[] = L"C:\\pictures\\one.bmp";
    // ReleaseStgMedium frees a file name with CoTaskMemFree, so the name must come from the
    // matching allocator.
    given.lpszFileName = static_cast<LPOLESTR>(CoTaskMemAlloc(sizeof(name)));
    std::memcpy(given.lpszFileName, name, sizeof(name));
    ASSERT_EQ(S_OK, data.object->SetData(&file, &given, TRUE));
    STGMEDIUM out{};
    ASSERT_EQ(S_OK, data.object->GetData(&file, &out));
    ASSERT_NE(nullptr, out.lpszFileName);
    // The object took the first string and still holds it, so comparing with its address is valid.
    // A shared pointer would be freed twice.
    EXPECT_NE(given.lpszFileName, out.lpszFileName);
    EXPECT_STREQ(name, out.lpszFileName);
    ReleaseStgMedium(&out);
}

TEST(DataObject, QueryGetDataNamesWhatDidNotMatch) {
    OwnData empty;
    FORMATETC bitmap = Format(CF_BITMAP, TYMED_GDI);
    // With nothing stored the answer is the one for a wrong medium, not the one for a wrong
    // format.
    EXPECT_EQ(DV_E_TYMED, empty.object->QueryGetData(&bitmap));

    OwnData data;
    data.Add(CF_BITMAP, TYMED_GDI, SolidBitmap(4, 4, kTeal));
    // The stored entry is a bitmap as a GDI handle with its content aspect. The first two
    // questions match, the second since the media asked for are a set of flags and one in common
    // is enough. The other three differ in one field each, and the answer names that field.
    struct Case {
        FORMATETC asked;
        HRESULT answer;
    } cases[] = {
        {Format(CF_BITMAP, TYMED_GDI), S_OK},
        {Format(CF_BITMAP, TYMED_GDI | TYMED_HGLOBAL), S_OK},
        {Format(CF_DIB, TYMED_GDI), DV_E_CLIPFORMAT},
        {Format(CF_BITMAP, TYMED_HGLOBAL), DV_E_TYMED},
        {Format(CF_BITMAP, TYMED_GDI, DVASPECT_ICON), DV_E_DVASPECT},
    };
    for (Case& test : cases) {
        EXPECT_EQ(test.answer, data.object->QueryGetData(&test.asked)) << test.asked.cfFormat;
    }
    EXPECT_EQ(E_INVALIDARG, data.object->QueryGetData(nullptr));
}

TEST(DataObject, ReleasingTheObjectReleasesEveryMediumItHolds) {
    ReleaseProbe probe;
    {
        OwnData data;
        // Covers both kinds of ownership. The count goes to 1 with the first medium; the second
        // adds one for the caller and one for the stored copy and loses the caller's again, giving
        // 2; the third makes it 3.
        for (BOOL release : {TRUE, FALSE, TRUE}) {
            FORMATETC etc = Format(CF_TEXT, TYMED_HGLOBAL);
            STGMEDIUM medium{TYMED_HGLOBAL};
            medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 8);
            medium.pUnkForRelease = &probe;
            // The reference that belongs to this medium; whoever ends up owning the medium gives
            // it back.
            probe.AddRef();
            ASSERT_EQ(S_OK, data.object->SetData(&etc, &medium, release));
            // With FALSE the medium is still the caller's. As it names a release object,
            // ReleaseStgMedium calls Release on that.
            if (!release) ReleaseStgMedium(&medium);
        }
        EXPECT_EQ(3, probe.refs);
    }
    EXPECT_EQ(0, probe.refs);
}

TEST(DataObject, EnumeratesItsFormatsInOrder) {
    OwnData data;
    data.Add(CF_BITMAP, TYMED_GDI, SolidBitmap(2, 2, kTeal));
    data.Add(CF_DIB, TYMED_HGLOBAL, GlobalAlloc(GMEM_MOVEABLE, 4));
    IEnumFORMATETC* formats = nullptr;
    // Only the formats that can be read are listed. For the other direction the call fails and
    // leaves the pointer null.
    EXPECT_EQ(E_NOTIMPL, data.object->EnumFormatEtc(DATADIR_SET, &formats));
    EXPECT_EQ(nullptr, formats);
    EXPECT_EQ(E_POINTER, data.object->EnumFormatEtc(DATADIR_GET, nullptr));
    ASSERT_EQ(S_OK, data.object->EnumFormatEtc(DATADIR_GET, &formats));
    FORMATETC out[3]{};
    ULONG fetched = 0;
    // Three were asked for and two exist: the answer is S_FALSE, but the two are delivered and
    // counted.
    EXPECT_EQ(S_FALSE, formats->Next(3, out, &fetched));
    EXPECT_EQ(2u, fetched);
    EXPECT_EQ(CF_BITMAP, out[0].cfFormat);
    EXPECT_EQ(CF_DIB, out[1].cfFormat);
    // The enumerator came with exactly one reference, so this release is its last.
    EXPECT_EQ(0u, formats->Release());
}

TEST(FormatEnumerator, NextSkipResetAndClone) {
    const FORMATETC list[2] = {Format(CF_BITMAP, TYMED_GDI), Format(CF_HDROP, TYMED_HGLOBAL)};
    auto* formats = new CEnumFormatEtc(list, 2);
    // A new enumerator starts without a reference. This one is returned by the last line of the
    // test, where the count must reach 0.
    formats->AddRef();
    FORMATETC out[2]{};
    // A value that no call would report, so the check for 0 shows that Next wrote it.
    ULONG fetched = 99;
    // More than one without a count to report: nothing is copied.
    EXPECT_EQ(S_FALSE, formats->Next(2, out, nullptr));
    EXPECT_EQ(S_FALSE, formats->Next(0, out, &fetched));
    EXPECT_EQ(0u, fetched);
    // For a single entry the count may be left out, because the result already says whether it
    // came.
    EXPECT_EQ(S_OK, formats->Next(1, out, nullptr));
    EXPECT_EQ(CF_BITMAP, out[0].cfFormat);
    // At position 1 of 2, a skip of one reaches the end and is refused.
    EXPECT_EQ(S_FALSE, formats->Skip(1));

    IEnumFORMATETC* copy = nullptr;
    // The copy starts at the original's position 1, so it delivers the second entry first and is
    // then at its end.
    ASSERT_EQ(S_OK, formats->Clone(&copy));
    EXPECT_EQ(S_OK, copy->Next(1, out, &fetched));
    EXPECT_EQ(1u, fetched);
    EXPECT_EQ(CF_HDROP, out[0].cfFormat);
    EXPECT_EQ(S_FALSE, copy->Next(1, out, &fetched));
    EXPECT_EQ(0u, copy->Release());

    // The original is still at position 1: neither the refused skip nor reading from the copy has
    // moved it.
    EXPECT_EQ(S_OK, formats->Next(1, out, &fetched));
    EXPECT_EQ(CF_HDROP, out[0].cfFormat);
    EXPECT_EQ(S_OK, formats->Reset());
    // From position 0 a skip of one leads to position 1, still before the end at 2, so it is
    // allowed here.
    EXPECT_EQ(S_OK, formats->Skip(1));
    EXPECT_EQ(S_OK, formats->Next(1, out, nullptr));
    EXPECT_EQ(CF_HDROP, out[0].cfFormat);
    EXPECT_EQ(E_POINTER, formats->Clone(nullptr));

    // The second constructor takes pointers to the formats. Listing them in reverse shows that the
    // order of the pointers counts, not that of the array behind them.
    const FORMATETC* pointers[2] = {&list[1], &list[0]};
    auto* fromPointers = new CEnumFormatEtc(pointers, 2);
    fromPointers->AddRef();
    EXPECT_EQ(S_OK, fromPointers->Next(2, out, &fetched));
    EXPECT_EQ(CF_HDROP, out[0].cfFormat);
    EXPECT_EQ(CF_BITMAP, out[1].cfFormat);
    EXPECT_EQ(0u, fromPointers->Release());
    EXPECT_EQ(0u, formats->Release());
}

// --- the drop source and the drop target -------------------------------------------------

TEST(DropSource, DropsWhenBothButtonsAreUpAndCancelsOnEscape) {
    auto* source = new CIDropSource();
    source->AddRef();
    // Escape is checked first: with no button held the answer would otherwise be a drop.
    EXPECT_EQ(DRAGDROP_S_CANCEL, source->QueryContinueDrag(TRUE, 0));
    // Either button still held keeps the drag going, so a drag may be made with the left or the
    // right one.
    EXPECT_EQ(S_OK, source->QueryContinueDrag(FALSE, MK_LBUTTON));
    EXPECT_EQ(S_OK, source->QueryContinueDrag(FALSE, MK_RBUTTON | MK_SHIFT));
    EXPECT_FALSE(source->IsDropped());
    // Modifier keys are in the same set as the buttons. Only the button bits count, so a held Ctrl
    // does not stop the drop.
    EXPECT_EQ(DRAGDROP_S_DROP, source->QueryContinueDrag(FALSE, MK_CONTROL));
    EXPECT_TRUE(source->IsDropped());
    EXPECT_EQ(DRAGDROP_S_USEDEFAULTCURSORS, source->GiveFeedback(DROPEFFECT_COPY));
    IUnknown* unknown = nullptr;
    EXPECT_EQ(S_OK, source->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)));
    // The query added a reference to the one taken above; releasing it leaves 1.
    EXPECT_EQ(1u, unknown->Release());
    // Starts as a pointer that is not null, so the check below proves that a refused query clears
    // it.
    void* none = &unknown;
    EXPECT_EQ(E_NOINTERFACE, source->QueryInterface(IID_IDataObject, &none));
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(0u, source->Release());
}

TEST(DropTarget, EffectFollowsTheKeysWithinWhatTheSourcePermits) {
    RecordingTarget target;
    FORMATETC bitmap = Format(CF_BITMAP, TYMED_GDI);
    // Without a supported format that the data also offers, every effect would be refused and the
    // keys would not matter.
    target.AddSuportedFormat(bitmap);
    OwnData data;
    data.Add(CF_BITMAP, TYMED_GDI, SolidBitmap(2, 2, kTeal));
    constexpr DWORD kAll = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    // Ctrl asks for a copy, Shift for a move and both for a link. Without keys the first permitted
    // one of copy, move and link is taken. When a key asks for something the source does not
    // permit, as Ctrl does with a source that only moves, the effect is none and not a substitute.
    struct Case {
        DWORD permitted;
        DWORD keys;
        DWORD effect;
    } cases[] = {
        {DROPEFFECT_MOVE, 0, DROPEFFECT_MOVE},
        {DROPEFFECT_MOVE, MK_CONTROL, DROPEFFECT_NONE},
        {kAll, 0, DROPEFFECT_COPY},
        {kAll, MK_CONTROL, DROPEFFECT_COPY},
        {kAll, MK_SHIFT, DROPEFFECT_MOVE},
        {kAll, MK_CONTROL | MK_SHIFT, DROPEFFECT_LINK},
        {DROPEFFECT_LINK, 0, DROPEFFECT_LINK},
        {DROPEFFECT_NONE, 0, DROPEFFECT_NONE},
    };
    for (const Case& test : cases) {
        // The effect goes in as what the source permits and comes out as what was chosen, so it
        // has to be set again before DragOver.
        DWORD effect = test.permitted;
        EXPECT_EQ(S_OK, target.DragEnter(data.object, test.keys, POINTL{}, &effect));
        EXPECT_EQ(test.effect, effect) << test.permitted << " keys " << test.keys;
        effect = test.permitted;
        EXPECT_EQ(S_OK, target.DragOver(test.keys, POINTL{}, &effect));
        EXPECT_EQ(test.effect, effect);
        // Ends this drag, so the next row begins with a target that remembers no data.
        target.DragLeave();
    }
    DWORD effect = kAll;
    EXPECT_EQ(E_INVALIDARG, target.DragEnter(nullptr, 0, POINTL{}, &effect));
    EXPECT_EQ(E_INVALIDARG, target.Drop(nullptr, 0, POINTL{}, &effect));
    EXPECT_TRUE(target.drops.empty());
}

TEST(DropTarget, DropsOnlyAnAcceptedFormatAndAlwaysReportsNoEffect) {
    RecordingTarget target;
    FORMATETC files = Format(CF_HDROP, TYMED_HGLOBAL);
    FORMATETC bitmap = Format(CF_BITMAP, TYMED_GDI);
    // The order of these two calls is the target's order of preference, which the second half of
    // the test depends on.
    target.AddSuportedFormat(files);
    target.AddSuportedFormat(bitmap);

    OwnData text;
    text.Add(CF_TEXT, TYMED_HGLOBAL, GlobalAlloc(GMEM_MOVEABLE, 4));
    DWORD effect = DROPEFFECT_COPY;
    target.DragEnter(text.object, 0, POINTL{}, &effect);
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effect);
    effect = DROPEFFECT_COPY;
    // Dropping something unsuitable is not an error: the call succeeds, and OnDrop is simply not
    // called.
    EXPECT_EQ(S_OK, target.Drop(text.object, 0, POINTL{}, &effect));
    EXPECT_TRUE(target.drops.empty());

    // Offered in both, taken in the format added first.
    OwnData both;
    // The bitmap is first in the data object and the file list first in the target. That the file
    // list arrives shows which of the two orders decides.
    both.Add(CF_BITMAP, TYMED_GDI, SolidBitmap(2, 2, kTeal));
    both.Add(CF_HDROP, TYMED_HGLOBAL, GlobalAlloc(GMEM_MOVEABLE, sizeof(DROPFILES)));
    effect = DROPEFFECT_COPY;
    target.DragEnter(both.object, 0, POINTL{}, &effect);
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), effect);
    EXPECT_EQ(S_OK, target.Drop(both.object, 0, POINTL{}, &effect));
    ASSERT_EQ(1u, target.drops.size());
    EXPECT_EQ(CF_HDROP, target.drops[0].format);
    EXPECT_EQ(static_cast<DWORD>(TYMED_HGLOBAL), target.drops[0].medium);
    // In OLE the final effect tells the source what happened to its data, and a reported move
    // would let it delete the original. None is reported even though the drop was taken.
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effect);

    // After a drop the match is gone: a second drop needs a new enter.
    effect = DROPEFFECT_COPY;
    target.Drop(both.object, 0, POINTL{}, &effect);
    EXPECT_EQ(1u, target.drops.size());
}

TEST(DropTarget, MediumIsReleasedOnlyWhenTheHandlerAsks) {
    for (bool release : {true, false}) {
        RecordingTarget target;
        target.releaseMedium = release;
        FORMATETC text = Format(CF_TEXT, TYMED_HGLOBAL);
        target.AddSuportedFormat(text);
        ReleaseProbe probe;
        {
            // The block ends the data object's life before the count is read, so what remains can
            // only belong to the copy handed to the target.
            OwnData data;
            STGMEDIUM medium{TYMED_HGLOBAL};
            medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 4);
            medium.pUnkForRelease = &probe;
            probe.AddRef();
            ASSERT_EQ(S_OK, data.object->SetData(&text, &medium, TRUE));
            DWORD effect = DROPEFFECT_COPY;
            target.DragEnter(data.object, 0, POINTL{}, &effect);
            target.Drop(data.object, 0, POINTL{}, &effect);
        }
        ASSERT_EQ(1u, target.drops.size());
        // The data object's own reference is gone; the handed-out copy holds
        // one more unless the target released it.
        EXPECT_EQ(release ? 0 : 1, probe.refs);
    }
}

// --- the paint manager as the drop target of its window -----------------------------------

namespace {

// Plays the part of OLE: it calls the manager's IDropTarget methods directly in the order a drag
// would, on a real window, and looks at the pictures that the window then receives. No button is
// pressed and no drag loop runs.
class WindowDropTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a window.
    void SetUp() override { ASSERT_NE(nullptr, window.Handle()); }

    // Drags data over the window's client point (x, y) and drops it there.
    void DropAt(IDataObject* data, int x, int y) {
        const POINT screen = window.Screen(x, y);
        // The release that follows a drop is reported at the cursor and not at the point passed to
        // Drop, so the cursor has to be there too.
        SetCursorPos(screen.x, screen.y);
        IDropTarget* target = &window.Manager();
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        ASSERT_EQ(S_OK, target->DragEnter(data, 0, POINTL{screen.x, screen.y}, &effect));
        // DragEnter has replaced the value by its choice; a source offers its full set again with
        // each call.
        effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        ASSERT_EQ(S_OK, target->DragOver(0, POINTL{screen.x, screen.y}, &effect));
        ASSERT_EQ(S_OK, target->Drop(data, 0, POINTL{screen.x, screen.y}, &effect));
        EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effect);
        // The window gets the picture and the release through its messages, so nothing may be
        // checked before these are handled.
        window.Pump();
    }
    // Returns how many pictures the drop added: 1 when it was accepted, 0 when it was refused. The
    // handle is used up in both cases.
    size_t DropOne(CLIPFORMAT format, DWORD medium, HANDLE handle) {
        const size_t before = window.Pictures().size();
        OwnData data;
        data.Add(format, medium, handle);
        DropAt(data.object, 30, 20);
        return window.Pictures().size() - before;
    }
    // Without any picture the result is an empty Picture, whose size of 0 fails the comparison
    // instead of crashing it.
    Picture LastPicture() { return window.Pictures().empty() ? Picture{} : Inspect(window.Pictures().back()); }

    // Declared before the window, so the lock is held from before the window is made until after
    // it is gone.
    DesktopInputLock desktop;
    InputTestWindow window{1500, 80, 200, 150};
};

} // namespace

TEST_F(WindowDropTest, DroppedBitmapReachesTheWindowWithTheReleaseTheDragSwallowed) {
    OwnData data;
    data.Add(CF_BITMAP, TYMED_GDI, SolidBitmap(24, 18, kTeal));
    DropAt(data.object, 50, 40);
    ASSERT_EQ(1u, window.Pictures().size());
    const Picture picture = LastPicture();
    EXPECT_EQ(24, picture.width);
    EXPECT_EQ(18, picture.height);
    EXPECT_EQ(kTeal, picture.centre);
    // The release arrives at the cursor, in the window's own coordinates.
    ASSERT_EQ(1u, window.LeftReleases().size());
    EXPECT_EQ(CPoint(50, 40), window.LeftReleases()[0]);
}

TEST_F(WindowDropTest, PackedDibsThatGdiReadsBecomeBitmaps) {
    struct Case {
        // The rows cover each place where the pixels can start: right behind the header, behind
        // masks, behind a table of 256 or 2 entries, and behind the 12-byte and 124-byte headers.
        // A height of -6 must give a picture 6 high.
        const char* name;
        std::vector<BYTE> dib;
        int width;
        int height;
    } cases[] = {
        {"24 bits", MakeDib(12, 9, 24, kPlum), 12, 9},
        {"32 bits top-down", MakeDib(10, -6, 32, kPlum), 10, 6},
        {"16 bits with masks", MakeDib(7, 5, 16, RGB(248, 0, 248)), 7, 5},
        {"8 bits with a table", MakeDib(9, 4, 8, kPlum), 9, 4},
        {"1 bit", MakeDib(33, 3, 1, kPlum), 33, 3},
        {"1 bit, core header", MakeCoreDib(17, 5, kPlum), 17, 5},
        {"newest header", MakeV5Dib(6, 4, kPlum), 6, 4},
    };
    for (const Case& test : cases) {
        ASSERT_EQ(1u, DropOne(CF_DIB, TYMED_HGLOBAL, GlobalOf(test.dib.data(), test.dib.size()))) << test.name;
        const Picture picture = LastPicture();
        EXPECT_EQ(test.width, picture.width) << test.name;
        EXPECT_EQ(test.height, picture.height) << test.name;
        // The row 7 pixels wide is the 16-bit one. It uses a colour of its own that fits into
        // 5-6-5, so it is not compared with kPlum.
        if (test.width != 7) {
            EXPECT_EQ(kPlum, picture.centre) << test.name;
        }
    }
}

TEST_F(WindowDropTest, MalformedDibIsRefused) {
    using Change = std::function<void(std::vector<BYTE>&)>;
    // Each row starts from a good DIB of 8 by 6 pixels and spoils one thing, so a refusal can be
    // traced to that check. At 24 bits the good block has 40 + 6 * 24 = 184 bytes, which makes one
    // byte less too short. For the huge size, width times height no longer fits into 32 bits; a
    // check that overflows could take it for small.
    struct Case {
        const char* name;
        WORD bits;
        Change change;
    } cases[] = {
        {"shorter than its size field", 24, [](auto& dib) { dib.resize(3); }},
        {"shorter than its header", 24, [](auto& dib) { dib.resize(30); }},
        {"unknown header size", 24, [](auto& dib) { HeaderOf(dib).biSize = 41; }},
        {"header size beyond the block", 24, [](auto& dib) { HeaderOf(dib).biSize = 124; dib.resize(100); }},
        {"no width", 24, [](auto& dib) { HeaderOf(dib).biWidth = 0; }},
        {"negative width", 24, [](auto& dib) { HeaderOf(dib).biWidth = -8; }},
        {"no height", 24, [](auto& dib) { HeaderOf(dib).biHeight = 0; }},
        {"most negative height", 24, [](auto& dib) { HeaderOf(dib).biHeight = INT_MIN; }},
        {"two planes", 24, [](auto& dib) { HeaderOf(dib).biPlanes = 2; }},
        {"three bits a pixel", 24, [](auto& dib) { HeaderOf(dib).biBitCount = 3; }},
        {"run-length bits", 8, [](auto& dib) { HeaderOf(dib).biCompression = BI_RLE8; }},
        {"masks on 24 bits", 24, [](auto& dib) { HeaderOf(dib).biCompression = BI_BITFIELDS; }},
        {"last byte of the bits missing", 24, [](auto& dib) { dib.pop_back(); }},
        {"masks missing", 16, [](auto& dib) { dib.erase(dib.begin() + 40, dib.begin() + 52); }},
        {"more colours than 8 bits have", 8, [](auto& dib) { HeaderOf(dib).biClrUsed = 300; }},
        {"colour table cut", 8, [](auto& dib) { dib.resize(40 + 100); }},
        {"huge size", 24, [](auto& dib) { HeaderOf(dib).biWidth = HeaderOf(dib).biHeight = 0x7FFFFFFF; }},
        {"wider than a picture may be", 1,
         [](auto& dib) {
             // 40000 pixels of 1 bit are 5000 bytes, and header and table take 48. The block is
             // made large enough for all of that, so the width alone is the reason for the
             // refusal.
             HeaderOf(dib).biWidth = 40000;
             HeaderOf(dib).biHeight = 1;
             dib.resize(48 + 40000 / 8 + 4);
         }},
    };
    for (const Case& test : cases) {
        std::vector<BYTE> dib = MakeDib(8, 6, test.bits, kPlum);
        test.change(dib);
        EXPECT_EQ(0u, DropOne(CF_DIB, TYMED_HGLOBAL, GlobalOf(dib.data(), dib.size()))) << test.name;
    }
    // The picture itself is good and 220 bytes long, but its profile would reach from 200 to 4200.
    // Offsets inside the header need the same check as the pixels.
    const std::vector<BYTE> profileOutside = MakeV5Dib(6, 4, kPlum, kEmbeddedProfile, 200, 4000);
    EXPECT_EQ(0u, DropOne(CF_DIB, TYMED_HGLOBAL, GlobalOf(profileOutside.data(), profileOutside.size())));
    // The release still reaches the window for each of them.
    EXPECT_EQ(std::size(cases) + 1, window.LeftReleases().size());
}

TEST_F(WindowDropTest, MetafileIsPlayedOverItsFrame) {
    HENHMETAFILE metafile = FilledMetafile(RECT{0, 0, 40, 30}, kTeal);
    ENHMETAHEADER header{};
    // Read before the drop, because DropOne gives the metafile away and the handle is not valid
    // afterwards.
    GetEnhMetaFileHeader(metafile, sizeof(header), &header);
    ASSERT_EQ(1u, DropOne(CF_ENHMETAFILE, TYMED_ENHMF, metafile));
    const Picture picture = LastPicture();
    // As wide and high as the right and bottom of its bounds.
    EXPECT_EQ(header.rclBounds.right, picture.width);
    EXPECT_EQ(header.rclBounds.bottom, picture.height);
    EXPECT_EQ(kTeal, picture.centre);
}

TEST_F(WindowDropTest, MetafileWithoutPictureOrWithHugeBoundsIsRefused) {
    HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    // Nothing was drawn between opening and closing, so there is no area from which a picture
    // could get its size.
    EXPECT_EQ(0u, DropOne(CF_ENHMETAFILE, TYMED_ENHMF, CloseEnhMetaFile(recorder)));
    HENHMETAFILE huge = WithBounds(FilledMetafile(RECT{0, 0, 40, 30}, kTeal), RECTL{0, 0, 2000000000, 2000000000});
    // Shows that Windows accepted the changed header. The refusal that follows is then the drop
    // target's own decision.
    ASSERT_NE(nullptr, huge);
    EXPECT_EQ(0u, DropOne(CF_ENHMETAFILE, TYMED_ENHMF, huge));
    // A right edge left of 0 would give a picture of negative width.
    HENHMETAFILE negative = WithBounds(FilledMetafile(RECT{0, 0, 40, 30}, kTeal), RECTL{0, 0, -5, 30});
    ASSERT_NE(nullptr, negative);
    EXPECT_EQ(0u, DropOne(CF_ENHMETAFILE, TYMED_ENHMF, negative));
}

TEST_F(WindowDropTest, FirstDroppedFileIsLoadedWhenItIsABitmap) {
    const std::wstring folder = TestEnvironment::MakeTempFolder(L"drop");
    const std::wstring picture = WriteTestFile(folder, L"picture.bmp", BitmapFile(MakeDib(14, 11, 24, kPlum)));
    // Has the extension of a bitmap but not the content, so a check of the name alone would let it
    // through.
    const std::wstring text = WriteTestFile(folder, L"notes.bmp", {'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p'});

    // The same list in wide and in narrow characters; the fWide field of the header says how the
    // names are to be read.
    for (bool wide : {true, false}) {
        const std::vector<BYTE> list = MakeFileList({picture, text}, wide);
        ASSERT_EQ(1u, DropOne(CF_HDROP, TYMED_HGLOBAL, GlobalOf(list.data(), list.size()))) << wide;
        const Picture loaded = LastPicture();
        EXPECT_EQ(14, loaded.width);
        EXPECT_EQ(11, loaded.height);
        EXPECT_EQ(kPlum, loaded.centre);
    }
    // Only the first name is tried. The good picture in second place does not make up for the
    // unreadable first one.
    const std::vector<BYTE> textFirst = MakeFileList({text, picture});
    EXPECT_EQ(0u, DropOne(CF_HDROP, TYMED_HGLOBAL, GlobalOf(textFirst.data(), textFirst.size())));
}

TEST_F(WindowDropTest, MalformedFileListIsRefused) {
    const std::wstring folder = TestEnvironment::MakeTempFolder(L"drop");
    const std::wstring picture = WriteTestFile(folder, L"picture.bmp", BitmapFile(MakeDib(4, 4, 24, kPlum)));
    using Change = std::function<void(std::vector<BYTE>&)>;
    // Gives access to the header inside the block; it may be used only while the block still holds
    // a whole header.
    auto header = [](std::vector<BYTE>& block) -> DROPFILES& { return *reinterpret_cast<DROPFILES*>(block.data()); };
    // The list is good before the change. Cutting three wide characters removes the closing
    // terminator, the one of the name and the name's last letter, so reading the name would run
    // past the block. The last row leaves a header and four zero bytes, that is, a list without
    // any name.
    struct Case {
        const char* name;
        Change change;
    } cases[] = {
        {"shorter than its header", [](auto& block) { block.resize(sizeof(DROPFILES) - 1); }},
        {"names beyond the block", [&](auto& block) { header(block).pFiles = static_cast<DWORD>(block.size()); }},
        {"names inside the header", [&](auto& block) { header(block).pFiles = 4; }},
        {"name not terminated", [](auto& block) { block.resize(block.size() - 3 * sizeof(wchar_t)); }},
        {"no file", [](auto& block) { block.resize(sizeof(DROPFILES)); block.resize(block.size() + 4, 0); }},
    };
    for (const Case& test : cases) {
        std::vector<BYTE> list = MakeFileList({picture});
        test.change(list);
        EXPECT_EQ(0u, DropOne(CF_HDROP, TYMED_HGLOBAL, GlobalOf(list.data(), list.size()))) << test.name;
    }
    // A name as long as the system's path limit would only be cut to another one.
    const std::wstring tooLong = folder + std::wstring(MAX_PATH - folder.size(), L'x');
    const std::vector<BYTE> longList = MakeFileList({tooLong});
    EXPECT_EQ(0u, DropOne(CF_HDROP, TYMED_HGLOBAL, GlobalOf(longList.data(), longList.size())));
}

// --- registration and the real drag loop -----------------------------------------------------

namespace {

// Runs the system's drag loop with the cursor on a screen point and both
// buttons up, so the data is dropped on whatever window lies there.
DWORD SystemDropAt(POINT screen, IDataObject* data) {
    SetCursorPos(screen.x, screen.y);
    auto* source = new CIDropSource();
    source->AddRef();
    DWORD effect = DROPEFFECT_NONE;
    // Returns by itself without any input: CIDropSource answers with a drop as soon as it is asked
    // and finds no button held. Copy is the only effect offered.
    DoDragDrop(data, source, DROPEFFECT_COPY, &effect);
    source->Release();
    return effect;
}

} // namespace

TEST(WindowDropRegistration, DestroyingTheWindowRevokesTheTarget) {
    DesktopInputLock desktop;
    auto window = std::make_unique<InputTestWindow>(1500, 300, 200, 150);
    IDropTarget* target = &window->Manager();
    // The registration holds references of its own.
    EXPECT_GT(target->AddRef(), 1u);
    target->Release();
    // A window has one drop target: ours is registered.
    RecordingTarget other;
    // Windows allows one target for each window and refuses the second, which proves that the
    // first registration took place.
    EXPECT_EQ(DRAGDROP_E_ALREADYREGISTERED, RegisterDragDrop(window->Handle(), &other));

    // Worked out while the window exists, since the point is needed again after the window is
    // gone.
    const POINT inside = window->Screen(100, 75);
    {
        OwnData data;
        data.Add(CF_BITMAP, TYMED_GDI, SolidBitmap(6, 6, kTeal));
        SystemDropAt(inside, data.object);
        window->Pump();
        EXPECT_EQ(1u, window->Pictures().size());
    }

    // Ends the window but not the object, so the manager and the list of pictures can still be
    // examined below.
    window->Destroy();
    EXPECT_TRUE(window->FreeForDropTargetAtNcDestroy());
    // Every reference of the registration is back.
    EXPECT_EQ(1u, target->AddRef());
    EXPECT_EQ(0u, target->Release());

    // A later drop where the window was finds no target of ours.
    OwnData data;
    data.Add(CF_BITMAP, TYMED_GDI, SolidBitmap(6, 6, kTeal));
    SystemDropAt(inside, data.object);
    // The count is unchanged, so the second drop did not get through to the manager.
    EXPECT_EQ(1u, window->Pictures().size());
    EXPECT_EQ(1u, target->AddRef());
    target->Release();
}

// --- a drag from a control ------------------------------------------------------------------------

TEST(ControlDrag, StartsPastTheSystemDragDistanceAndDropsTheControlsPicture) {
    DesktopInputLock desktop;
    ScopedControlClass<RecordingControl, ConstructorForm::VisibleEnabled> recording{L"MPicture"};
    RecordingControl::Log().clear();
    InputTestWindow window(1500, 500, 240, 160);
    // Set before the control is created; the picture that is dropped at the end must have this
    // colour.
    RecordingControl::NextColour = kPlum;
    auto* control = static_cast<RecordingControl*>(window.Create(L"MPicture", 7, CRect(20, 30, 100, 90)));
    ASSERT_NE(nullptr, control);
    control->SetDragDrop(1);
    // The control has to be drawn once before the drag, since the picture dropped is the control
    // as it looks.
    window.Manager().Invalidate();
    window.Pump();

    const int distance = GetSystemMetrics(SM_CXDRAG);
    ASSERT_GT(distance, 0);
    RealInput::MoveTo(window.Screen(60, 60));
    // The press goes to the control under the cursor, so the move must have been handled before
    // the button goes down.
    window.PumpUntil([&] { return window.Manager().GetHoverControl() == control; });
    RealInput::Button(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(window.PumpUntil([] { return !RecordingControl::Calls(7, RecordingControl::Call::Down).empty(); }));

    // Within the drag distance the press stays a press.
    RealInput::MoveTo(window.Screen(60 + distance, 60));
    window.PumpFor(150);
    EXPECT_TRUE(window.Pictures().empty());
    EXPECT_EQ(window.Handle(), GetCapture());

    // One pixel further the drag starts; the release drops the picture on
    // the window itself.
    std::thread release([] {
        // The drag loop runs inside the message handling of the test's thread and does not return
        // before the drop. The release therefore has to come from another thread, late enough for
        // the drag to have begun.
        Sleep(400);
        RealInput::Button(MOUSEEVENTF_LEFTUP);
    });
    RealInput::MoveTo(window.Screen(61 + distance, 60));
    const bool dropped = window.PumpUntil([&] { return !window.Pictures().empty(); }, 5000);
    // Joined before any ASSERT can leave the test, because destroying a thread that is still
    // joinable ends the program.
    release.join();
    window.PumpFor(100);
    ASSERT_TRUE(dropped);
    const Picture picture = Inspect(window.Pictures()[0]);
    // The whole control: 100 - 20 wide and 90 - 30 high.
    EXPECT_EQ(80, picture.width);
    EXPECT_EQ(60, picture.height);
    EXPECT_EQ(kPlum, picture.centre);
    // The control got the release the drag loop swallowed; nothing holds the mouse.
    EXPECT_EQ(1u, RecordingControl::Calls(7, RecordingControl::Call::Up).size());
    EXPECT_EQ(nullptr, GetCapture());
    RECT clip{};
    GetClipCursor(&clip);
    // The window was made 240 wide. A wider clip area shows that the cursor is no longer confined
    // to it.
    EXPECT_GT(clip.right - clip.left, 240);
}

TEST(ControlDrag, CancelledDragReleasesThePressedControlOutsideItself) {
    DesktopInputLock desktop;
    ScopedControlClass<RecordingControl, ConstructorForm::VisibleEnabled> recording{L"MPicture"};
    RecordingControl::Log().clear();
    InputTestWindow window(1500, 500, 240, 160);
    auto* control = static_cast<RecordingControl*>(window.Create(L"MPicture", 8, CRect(20, 30, 100, 90)));
    control->SetDragDrop(1);
    window.Pump();

    RealInput::MoveTo(window.Screen(60, 60));
    window.PumpUntil([&] { return window.Manager().GetHoverControl() == control; });
    RealInput::Button(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(window.PumpUntil([] { return !RecordingControl::Calls(8, RecordingControl::Call::Down).empty(); }));
    std::thread user([] {
        // Escape is pressed once the drag is under way and the button is let go only later, so the
        // drag ends by being cancelled and not by a drop.
        Sleep(400);
        RealInput::Press(VK_ESCAPE);
        Sleep(200);
        RealInput::Button(MOUSEEVENTF_LEFTUP);
    });
    RealInput::MoveTo(window.Screen(70 + GetSystemMetrics(SM_CXDRAG), 60));
    const bool released =
        window.PumpUntil([] { return !RecordingControl::Calls(8, RecordingControl::Call::Up).empty(); }, 5000);
    // As above, the thread must be joined before the first ASSERT.
    user.join();
    window.PumpFor(100);
    ASSERT_TRUE(released);
    EXPECT_TRUE(window.Pictures().empty());
    // Nothing was dropped here, so the press ends outside the control.
    const auto ups = RecordingControl::Calls(8, RecordingControl::Call::Up);
    ASSERT_EQ(1u, ups.size());
    // The control is told of the release at a point that lies in no control, so it can end its
    // pressed state without taking this for a click.
    EXPECT_EQ(CPoint(-1, -1), ups[0].point);
    EXPECT_EQ(nullptr, window.Manager().GetHoverControl());
    EXPECT_EQ(nullptr, GetCapture());
    // A cancelled drag must leave nothing behind: no hovered control, no mouse capture in Windows
    // and none noted by the manager.
    EXPECT_EQ(0, window.Manager().IsCaptured());
}

TEST(ControlDrag, DropPictureIsThePartOfTheControlAsDrawn) {
    DesktopInputLock desktop;
    ScopedControlClass<RecordingControl, ConstructorForm::VisibleEnabled> recording{L"MPicture"};
    InputTestWindow window(1500, 700, 200, 120);
    RecordingControl::NextColour = kTeal;
    auto* control = window.Create(L"MPicture", 3, CRect(40, 20, 140, 100));
    // The rectangle counts from the control's own corner, not from the window's. It is 40 - 10
    // wide and 30 - 10 high.
    HBITMAP part = window.Manager().GetDropBitmap(control, CRect(10, 10, 40, 30), 0);
    const Picture picture = Inspect(part);
    EXPECT_EQ(30, picture.width);
    EXPECT_EQ(20, picture.height);
    EXPECT_EQ(kTeal, picture.centre);
    DIBSECTION section{};
    // GetObject fills a whole DIBSECTION only for a bitmap with memory of its own; for a
    // device-dependent one it returns the smaller size of BITMAP.
    EXPECT_EQ(static_cast<int>(sizeof(section)), GetObjectW(part, sizeof(section), &section));
    EXPECT_EQ(32, section.dsBm.bmBitsPixel);
    // A positive height means that the rows are stored from the bottom up.
    EXPECT_GT(section.dsBmih.biHeight, 0);
    // The bitmap belongs to the caller, who has to delete it.
    DeleteObject(part);
    EXPECT_EQ(nullptr, window.Manager().GetDropBitmap(nullptr, CRect(0, 0, 4, 4), 0));
}
