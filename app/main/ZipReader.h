#pragma once

#include <atomic>
#include <climits>
#include <memory>
#include <string>

#include "ZipEntry.h"
#include "ZipHandle.h"

// The program's handle layer over minizip's unzip: opens an archive, chooses
// the folder entries go to, describes entry i and writes entry i there. Every
// operation also leaves its result in one process-wide value (LastResult).
//
// A reader belongs to the thread that opened it; nothing in it is shared.
class ZipReader {
public:
    enum Result : unsigned {
        Ok = 0,
        CannotOpen = 0x200,        // the archive or a target file cannot be opened or created
        WriteFailed = 0x400,
        BadLocalHeader = 0x700,    // the entry's local header disagrees with the directory
        ReadFailed = 0x800,        // the archive cannot be read at the entry
        NeedsPassword = 0x1000,
        BadArguments = 0x10000,    // an index out of range, no handle
        WrongKind = 0x80000,       // a handle that is not a reader
        AlreadyOpen = 0x1000000,
        DataDamaged = 0x5000000,   // the entry's data ended early or fails its check
    };

    // Opens the archive (a relative path against the current folder) and
    // reads its directory; the target folder starts as the current folder.
    // Null when it cannot be opened. Close frees the handle.
    static ZipHandle* Open(const wchar_t* path);
    // Entries then go below this folder; a backslash is added when it ends in
    // no separator.
    static Result SetTargetFolder(ZipHandle* handle, const wchar_t* folder);
    // Describes entry index; index -1 gives the number of entries in the
    // record's index and zeroes the rest.
    static Result GetEntry(ZipHandle* handle, int index, ZipEntry* entry);
    // Writes entry index below the target folder under the given name,
    // creating the folders on its way. A name whose full path would leave the
    // target folder is refused with CannotOpen before anything is created.
    static Result ExtractEntry(ZipHandle* handle, int index, const wchar_t* name);
    static Result Close(ZipHandle* handle);

    // The result of the last operation of any reader in the process.
    static Result LastResult();

    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

private:
    // The library reads at most this much of a piece at a time as well.
    static constexpr unsigned DataBufferSize = 16384;

    ZipReader();

    static Result Finish(Result result);
    static ZipReader* ReaderOf(ZipHandle* handle, Result& refusal);

    Result OpenArchive(const wchar_t* path);
    Result SetFolder(const wchar_t* folder);
    Result Describe(int index, ZipEntry& entry);
    Result Extract(int index, const wchar_t* name);

    Result MoveTo(int index);
    Result ReadCurrentEntry(ZipEntry& entry);
    Result WriteData(HANDLE file, const ZipEntry& entry);
    Result CopyData(HANDLE file);
    Result FinishData();
    void CloseOpenEntry();

    void* archive = nullptr; // minizip's unzFile
    int entryCount = 0;
    // The entry the library stands on; it only walks forward, so going back
    // starts again from the first.
    int position = -1;
    // The first entry the walk could not reach. The count comes from the
    // archive's end record, which may claim more entries than the directory
    // holds: no entry from here on can be reached either, and walking again
    // from the first for each of them would take time in the square of the
    // claimed count.
    int firstUnreachable = INT_MAX;
    bool entryOpen = false;
    ZipEntry cached = {};
    int cachedIndex = -1;
    // The library is built without decryption; an encrypted entry is only
    // recognised by bit 0 of its flags.
    bool cachedEncrypted = false;
    std::unique_ptr<char[]> dataBuffer;
    std::wstring targetFolder;

    static std::atomic<unsigned> lastResult;
};
