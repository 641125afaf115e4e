#include "ZipReader.h"

#include <minizip/unzip.h>
// After unzip.h: it needs the file-function types of ioapi.h.
#include <minizip/iowin32.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "UserFolders.h"
#include "ZipEntryFields.h"

std::atomic<unsigned> ZipReader::lastResult{ZipReader::Ok};

namespace {

constexpr unsigned long EncryptedFlag = 1;

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (IsValid()) CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool IsValid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

bool IsSeparator(wchar_t ch) { return ch == L'\\' || ch == L'/'; }

std::wstring CurrentFolder() {
    DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(size, L'\0');
    DWORD length = size ? GetCurrentDirectoryW(size, folder.data()) : 0;
    folder.resize(length < size ? length : 0);
    if (!folder.empty() && !IsSeparator(folder.back())) folder.push_back(L'\\');
    return folder;
}

// The path as the file system will take it: relative parts resolved, "/"
// turned into "\", and reserved device names given as their device path
// ("x\aux.txt" -> "\\.\aux"). Empty when it cannot be resolved.
std::wstring FullPathOf(const std::wstring& path) {
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return std::wstring();
    std::wstring full(size, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return std::wstring();
    full.resize(length);
    return full;
}

bool StartsWithFolder(const std::wstring& path, const std::wstring& folder) {
    return path.size() > folder.size() &&
           CompareStringOrdinal(path.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                                static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

bool IsFolder(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Creates each folder of a relative path below base in turn, keeping those
// that exist. Zip names separate folders with "/" as often as with "\", so
// both split.
bool CreateFolders(const std::wstring& base, const std::wstring& relative) {
    std::wstring path = base;
    for (size_t start = 0; start < relative.size();) {
        size_t end = relative.find_first_of(L"\\/", start);
        if (end == std::wstring::npos) end = relative.size();
        if (end > start) {
            path.append(relative, start, end - start);
            if (!CreateDirectoryW(path.c_str(), nullptr) && !IsFolder(path)) return false;
            path.push_back(L'\\');
        }
        start = end + 1;
    }
    return true;
}

std::wstring NameFromAnsi(const char* bytes, size_t length) {
    int size = MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(length), nullptr, 0);
    std::wstring name(size > 0 ? size : 0, L'\0');
    if (size > 0) MultiByteToWideChar(CP_ACP, 0, bytes, static_cast<int>(length), name.data(), size);
    return name;
}

} // namespace

ZipReader::ZipReader() = default;

ZipReader::~ZipReader() {
    CloseOpenEntry();
    if (archive) unzClose(archive);
}

// --- The handle layer ---------------------------------------------------

ZipReader::Result ZipReader::Finish(Result result) {
    lastResult.store(result);
    return result;
}

ZipReader* ZipReader::ReaderOf(ZipHandle* handle, Result& refusal) {
    refusal = Ok;
    if (!handle || !handle->pointer) refusal = BadArguments;
    else if (handle->kind != ZipHandle::ReaderKind) refusal = WrongKind;
    return refusal == Ok ? static_cast<ZipReader*>(handle->pointer) : nullptr;
}

ZipHandle* ZipReader::Open(const wchar_t* path) {
    if (!path) {
        Finish(BadArguments);
        return nullptr;
    }
    std::unique_ptr<ZipReader> reader(new ZipReader());
    if (Finish(reader->OpenArchive(path)) != Ok) return nullptr;
    return new ZipHandle{ZipHandle::ReaderKind, reader.release()};
}

ZipReader::Result ZipReader::SetTargetFolder(ZipHandle* handle, const wchar_t* folder) {
    Result refusal;
    ZipReader* reader = ReaderOf(handle, refusal);
    return Finish(reader ? reader->SetFolder(folder) : refusal);
}

ZipReader::Result ZipReader::GetEntry(ZipHandle* handle, int index, ZipEntry* entry) {
    Result refusal;
    ZipReader* reader = ReaderOf(handle, refusal);
    if (!reader) return Finish(refusal);
    if (!entry) return Finish(BadArguments);
    return Finish(reader->Describe(index, *entry));
}

ZipReader::Result ZipReader::ExtractEntry(ZipHandle* handle, int index, const wchar_t* name) {
    Result refusal;
    ZipReader* reader = ReaderOf(handle, refusal);
    return Finish(reader ? reader->Extract(index, name) : refusal);
}

ZipReader::Result ZipReader::Close(ZipHandle* handle) {
    Result refusal;
    ZipReader* reader = ReaderOf(handle, refusal);
    if (!reader) return Finish(refusal);
    delete reader;
    delete handle;
    return Finish(Ok);
}

ZipReader::Result ZipReader::LastResult() { return static_cast<Result>(lastResult.load()); }

// --- The reader -----------------------------------------------------------

ZipReader::Result ZipReader::OpenArchive(const wchar_t* path) {
    if (archive) return AlreadyOpen;
    // The wide file functions: the download folder's path need not fit the
    // ANSI code page.
    zlib_filefunc64_def files;
    fill_win32_filefunc64W(&files);
    archive = unzOpen2_64(path, &files);
    if (!archive) return CannotOpen;
    unz_global_info64 info = {};
    if (unzGetGlobalInfo64(archive, &info) != UNZ_OK) return ReadFailed;
    entryCount = static_cast<int>(std::min<ZPOS64_T>(info.number_entry, INT_MAX));
    // The library reads the missing fields of an end record cut short as
    // zeros, takes a directory of size 0 that claims entries as it stands,
    // and ignores its own failed move to the first entry: an archive whose
    // directory cannot be reached would open and extract nothing. A count of
    // 0 is refused as well: a cut record reads as one, and the library
    // refuses the plain empty archive itself.
    if (unzGoToFirstFile(archive) != UNZ_OK) return CannotOpen;
    position = 0;
    targetFolder = CurrentFolder();
    return Ok;
}

ZipReader::Result ZipReader::SetFolder(const wchar_t* folder) {
    if (!folder || !*folder) return BadArguments;
    targetFolder = folder;
    if (!IsSeparator(targetFolder.back())) targetFolder.push_back(L'\\');
    return Ok;
}

ZipReader::Result ZipReader::Describe(int index, ZipEntry& entry) {
    if (index < -1 || index >= entryCount) return BadArguments;
    CloseOpenEntry();
    if (index == -1) {
        entry = ZipEntry{};
        entry.index = entryCount;
        return Ok;
    }
    if (index != cachedIndex) {
        cachedIndex = -1;
        Result moved = MoveTo(index);
        if (moved != Ok) return moved;
        Result read = ReadCurrentEntry(cached);
        if (read != Ok) return read;
        cached.index = index;
        cachedIndex = index;
    }
    entry = cached;
    return Ok;
}

ZipReader::Result ZipReader::MoveTo(int index) {
    if (index >= firstUnreachable) return ReadFailed;
    if (index < position) {
        if (unzGoToFirstFile(archive) != UNZ_OK) return ReadFailed;
        position = 0;
    }
    while (position < index) {
        if (unzGoToNextFile(archive) != UNZ_OK) {
            firstUnreachable = position + 1;
            // The library no longer stands on any entry: start again next time.
            position = INT_MAX;
            return ReadFailed;
        }
        ++position;
    }
    return Ok;
}

ZipReader::Result ZipReader::ReadCurrentEntry(ZipEntry& entry) {
    unz_file_info64 info = {};
    // The library leaves a name that fills the buffer unterminated: the
    // buffer is zeroed and one byte longer than it is told.
    char nameBytes[MAX_PATH + 1] = {};
    if (unzGetCurrentFileInfo64(archive, &info, nameBytes, MAX_PATH, nullptr, 0, nullptr, 0) != UNZ_OK)
        return ReadFailed;
    std::vector<uint8_t> extra(info.size_file_extra);
    if (!extra.empty() && unzGetCurrentFileInfo64(archive, nullptr, nullptr, 0, extra.data(),
                                                  static_cast<uLong>(extra.size()), nullptr, 0) != UNZ_OK)
        return ReadFailed;

    entry = ZipEntry{};
    std::wstring name = NameFromAnsi(nameBytes, strnlen(nameBytes, MAX_PATH));
    name.resize(std::min<size_t>(name.size(), MAX_PATH - 1));
    name = ZipEntryFields::SanitisedName(name);
    name.copy(entry.name, MAX_PATH - 1);

    entry.attributes = ZipEntryFields::Attributes(static_cast<uint16_t>(info.version),
                                                  static_cast<uint32_t>(info.external_fa));
    ZipEntryFields::DosTimeToUtc(static_cast<uint32_t>(info.dosDate), entry.writeTime);
    entry.accessTime = entry.creationTime = entry.writeTime;
    ZipEntryFields::ApplyExtendedTimestamps(extra.data(), extra.size(), entry.writeTime, entry.accessTime,
                                            entry.creationTime);
    entry.compressedSize = static_cast<int>(info.compressed_size);
    entry.uncompressedSize = static_cast<int>(info.uncompressed_size);
    cachedEncrypted = info.flag & EncryptedFlag;
    return Ok;
}

ZipReader::Result ZipReader::Extract(int index, const wchar_t* name) {
    CloseOpenEntry();
    if (index < 0 || index >= entryCount || !name) return BadArguments;
    ZipEntry entry;
    Result described = Describe(index, entry);
    if (described != Ok) return described;

    // Whatever name the caller gives, nothing is created outside the target
    // folder: a reserved device name resolves to the device, a climb to a
    // folder above, and both are refused here.
    std::wstring base = FullPathOf(targetFolder);
    std::wstring path = FullPathOf(targetFolder + name);
    if (base.empty() || !IsSeparator(base.back()) || !StartsWithFolder(path, base)) return CannotOpen;
    std::wstring relative = path.substr(base.size());
    // The target need not exist yet: it is made with every missing folder
    // above it, as the entry's own folders are below it.
    if (!IsFolder(base)) {
        CreateFolderTree(base.c_str());
        if (!IsFolder(base)) return CannotOpen;
    }

    if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) return CreateFolders(base, relative) ? Ok : CannotOpen;

    size_t lastSeparator = relative.find_last_of(L"\\/");
    if (lastSeparator != std::wstring::npos && !CreateFolders(base, relative.substr(0, lastSeparator)))
        return CannotOpen;
    FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, entry.attributes, nullptr));
    if (!file.IsValid()) return CannotOpen;
    Result written = WriteData(file.Get(), entry);
    CloseOpenEntry();
    return written;
}

ZipReader::Result ZipReader::WriteData(HANDLE file, const ZipEntry& entry) {
    int opened = unzOpenCurrentFile(archive);
    if (opened == UNZ_BADZIPFILE) return BadLocalHeader;
    if (opened != UNZ_OK) return ReadFailed;
    entryOpen = true;
    // Without decryption the library would inflate the ciphertext.
    if (cachedEncrypted) return NeedsPassword;
    Result copied = CopyData(file);
    if (copied != Ok) return copied;
    SetFileTime(file, &entry.creationTime, &entry.accessTime, &entry.writeTime);
    return FinishData();
}

ZipReader::Result ZipReader::CopyData(HANDLE file) {
    if (!dataBuffer) dataBuffer.reset(new char[DataBufferSize]);
    for (;;) {
        // The library stops at the entry's declared size, so an entry never
        // writes more than its directory says.
        int read = unzReadCurrentFile(archive, dataBuffer.get(), DataBufferSize);
        if (read < 0) return DataDamaged;
        if (read == 0) return unzeof(archive) == 1 ? Ok : DataDamaged;
        DWORD written = 0;
        if (!WriteFile(file, dataBuffer.get(), static_cast<DWORD>(read), &written, nullptr) ||
            written != static_cast<DWORD>(read))
            return WriteFailed;
    }
}

// Closing the entry checks its CRC: a wrong one, or data that went on past
// the declared size, shows only here.
ZipReader::Result ZipReader::FinishData() {
    entryOpen = false;
    return unzCloseCurrentFile(archive) == UNZ_CRCERROR ? DataDamaged : Ok;
}

void ZipReader::CloseOpenEntry() {
    if (!entryOpen) return;
    unzCloseCurrentFile(archive);
    entryOpen = false;
}
