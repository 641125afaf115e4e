/*
 * Checks ZipReader and ExtractZip against archives that a Python script generates, comparing entry
 * records, result codes, extracted files, attributes and times with fixed expectations. The
 * archives are made on first use and shared by the tests, while extraction goes into folders from
 * MakeTempFolder. OpenArchive holds a reader handle: a test asserts that get() is not null, looks
 * up an entry's index, and normally sets the target folder before it extracts entries one by one.
 * ListTree and Text turn the result on disk into plain values, so a stray file or folder fails a
 * test just as a missing one does.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ExtractZip.h"
#include "FileBytes.h"
#include "TestEnvironment.h"
#include "ZipReader.h"

namespace {

// The archives of scripts/make-test-zips.py, written once per test process.
const std::wstring& ArchiveFolder() {
    // The lambda runs on the first call only. If the script fails, the failure is reported in the
    // test that asked first, and later calls get the same folder without another run.
    static const std::wstring folder = [] {
        std::wstring made = TestEnvironment::MakeTempFolder(L"zips");
        // Python runs on the host, so both paths are converted to host form before they go into
        // the command.
        std::string script =
            TestEnvironment::ToHostPath(TestEnvironment::SourceFolder() + L"scripts\\make-test-zips.py");
        // Starts as a failure, so a command that never sets the code is not taken for a success.
        int exitCode = -1;
        std::string output =
            TestEnvironment::RunHostCommand("python3 '" + script + "' '" + TestEnvironment::ToHostPath(made) + "'",
                                            &exitCode);
        // EXPECT instead of ASSERT, because ASSERT returns without a value and cannot be used in a
        // lambda that returns one.
        EXPECT_EQ(0, exitCode) << output;
        return made;
    }();
    return folder;
}

// Joins without adding a separator, so it relies on the folder name ending in one.
std::wstring Archive(const wchar_t* name) { return ArchiveFolder() + name; }

// Closes the reader when the test is done with it.
class OpenArchive {
public:
    // A failed open is kept as a null handle; the test has to check get() before it calls the
    // other methods.
    explicit OpenArchive(const std::wstring& path) : handle_(ZipReader::Open(path.c_str())) {}
    ~OpenArchive() {
        if (handle_) ZipReader::Close(handle_);
    }
    // A copy would close the same handle a second time.
    OpenArchive(const OpenArchive&) = delete;
    OpenArchive& operator=(const OpenArchive&) = delete;

    ZipHandle* get() const { return handle_; }
    // Index -1 asks for the number of entries, which comes back in the index field. It is the
    // number the archive claims: overclaimed.zip gives 65000 with 200 entries present.
    int Count() const {
        ZipEntry entry = {};
        ZipReader::GetEntry(handle_, -1, &entry);
        return entry.index;
    }
    // A failing call is recorded but does not end the test, since a function that returns a value
    // cannot use ASSERT. The caller goes on with whatever the record then holds.
    ZipEntry Entry(int index) const {
        ZipEntry entry = {};
        EXPECT_EQ(ZipReader::Ok, ZipReader::GetEntry(handle_, index, &entry)) << "entry " << index;
        return entry;
    }
    // The index of the entry whose record has this name; -1 when none has.
    int Find(const std::wstring& name) const {
        // Compares exactly, including case, with the name as the reader reports it, so the entry
        // stored as ".." is found under the empty name. Of several entries with the same name the
        // first is returned.
        for (int index = 0; index < Count(); ++index) {
            if (name == Entry(index).name) return index;
        }
        return -1;
    }

private:
    ZipHandle* handle_;
};

// Every file and folder below a folder, relative to it; folders end in "\".
void ListInto(const std::wstring& folder, const std::wstring& prefix, std::set<std::wstring>& paths) {
    // The folder stays the same through the recursion and only the prefix grows: with prefix "x\",
    // a found "a.exe" is inserted as "x\a.exe".
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + prefix + L"*").c_str(), &found);
    // A folder that cannot be searched adds nothing, so a missing one looks the same as an empty
    // one.
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = found.cFileName;
        // Following "." would list the same folder again and again, and ".." would leave it.
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Inserted before descending, so that an empty folder shows up in the set as well.
            paths.insert(prefix + name + L"\\");
            ListInto(folder, prefix + name + L"\\", paths);
        } else {
            paths.insert(prefix + name);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

std::set<std::wstring> ListTree(const std::wstring& folder) {
    std::set<std::wstring> paths;
    ListInto(folder, L"", paths);
    return paths;
}

// Read-only files would outlive the clean-up at exit.
void ClearAttributes(const std::wstring& folder) {
    // The whole tree is listed before the first attribute is changed, and the folders in it are
    // included.
    for (const std::wstring& path : ListTree(folder))
        SetFileAttributesW((folder + path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

std::string Text(const std::wstring& path) { return FileBytes::Read(path); }

// The cast has to come before the shift: a 32-bit value cannot be shifted by 32 bits. The result
// counts steps of 100 nanoseconds since 1601.
uint64_t Ticks(const FILETIME& time) { return static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime; }

uint64_t UtcTicks(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    // The 0 after the month is the day of the week, which SystemTimeToFileTime ignores.
    SYSTEMTIME system = {year, month, 0, day, hour, minute, second, 0};
    FILETIME file = {};
    SystemTimeToFileTime(&system, &file);
    return Ticks(file);
}

// A second has 10,000,000 ticks, and the constant is the tick count from 1601 to 1970. So
// 1700000000 becomes 17000000000000000 + 116444736000000000 = 133444736000000000.
uint64_t UnixTicks(int64_t seconds) { return static_cast<uint64_t>(seconds * 10000000 + 116444736000000000LL); }

struct FileTimes {
    uint64_t creation, access, write;
};

// Asks for attribute access only, so looking at the times does not read the file's data. A file
// that cannot be opened gives three zeroes, which match none of the expected times.
FileTimes TimesOf(const std::wstring& path) {
    FileTimes times = {};
    HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return times;
    FILETIME creation = {}, access = {}, write = {};
    GetFileTime(file, &creation, &access, &write);
    CloseHandle(file);
    return {Ticks(creation), Ticks(access), Ticks(write)};
}

// --- Names ------------------------------------------------------------------

TEST(ZipNamesTest, StoredNamesAreCleanedUntilNothingChanges) {
    // The rows stand in the order of the archive's entries, because the test pairs them by index.
    // The stored column is used in the failure message only; the comparison is with the name
    // column.
    const struct {
        const wchar_t* stored;
        const wchar_t* name;
    } cases[] = {
        {L"before.txt", L"before.txt"},
        {L"C:x\\a.exe", L"x\\a.exe"},
        {L"\\a.exe", L"a.exe"},
        {L"x/../../a.exe", L"a.exe"},
        {L"..\\a", L"a"},
        {L"x\\..\\..\\..\\a", L"a"},
        {L"\\\\srv\\share\\a", L"srv\\share\\a"},
        {L"..", L""},
        {L"CON", L"CON"},
        {L"x\\aux.txt", L"x\\aux.txt"},
        // Each of these needs more than one pass.
        {L"C:\\..\\..\\b.txt", L"b.txt"},
        {L"/..\\../c.txt", L"c.txt"},
        {L"y/./../d.txt", L"d.txt"},
        {L"after.txt", L"after.txt"},
    };
    OpenArchive archive(Archive(L"names.zip"));
    ASSERT_TRUE(archive.get());
    // Has to be fatal: the loop below runs to the archive's count and indexes the table with it,
    // so a larger count would read past the table's end.
    ASSERT_EQ(static_cast<int>(std::size(cases)), archive.Count());
    for (int index = 0; index < archive.Count(); ++index) {
        ZipEntry entry = archive.Entry(index);
        EXPECT_EQ(index, entry.index);
        EXPECT_EQ(std::wstring(cases[index].name), entry.name)
            << "stored as " << testing::PrintToString(std::wstring(cases[index].stored));
    }
}

TEST(ZipNamesTest, NamesComeFromTheAnsiCodePageAndStopAt259Characters) {
    ASSERT_EQ(1252u, GetACP()) << "the expected name below is the code page 1252 reading of byte 0xE9";
    OpenArchive archive(Archive(L"stored-names.zip"));
    ASSERT_TRUE(archive.get());
    // An entry whose name is too long is still described, not refused: the second one loses the
    // last 41 of its 300 characters.
    EXPECT_EQ(std::wstring(L"caf\u00e9.txt"), archive.Entry(0).name);
    // Stored with 300 characters.
    EXPECT_EQ(std::wstring(259, L'n'), archive.Entry(1).name);
}

TEST(ZipExtractTest, EveryPathStaysInsideTheTargetFolder) {
    std::wstring root = TestEnvironment::MakeTempFolder(L"inside");
    // The target is one level below the folder that is listed later, so an entry that climbed out
    // of "t" would appear in the listing.
    ASSERT_TRUE(CreateDirectoryW((root + L"t").c_str(), nullptr));
    // Succeeds although the archive also holds names that cannot be written; "CON", "x\aux.txt"
    // and the empty name are absent from the expected set.
    ASSERT_TRUE(ExtractZip(Archive(L"names.zip").c_str(), (root + L"t\\").c_str()));

    const std::set<std::wstring> expected = {
        L"t\\", L"t\\before.txt", L"t\\after.txt", L"t\\a.exe", L"t\\a", L"t\\b.txt", L"t\\c.txt", L"t\\d.txt",
        L"t\\x\\", L"t\\x\\a.exe", L"t\\srv\\", L"t\\srv\\share\\", L"t\\srv\\share\\a",
    };
    EXPECT_EQ(expected, ListTree(root));
    // Later entries of the same name replace earlier ones.
    EXPECT_EQ("x/../../a.exe", Text(root + L"t\\a.exe"));
    // The expected contents are the stored names, so they tell which entry wrote the file. Both
    // "..\a" and "x\..\..\..\a" become "a", and the later one is what remains.
    EXPECT_EQ("x\\..\\..\\..\\a", Text(root + L"t\\a"));
    EXPECT_EQ("C:x\\a.exe", Text(root + L"t\\x\\a.exe"));
    EXPECT_EQ("\\\\srv\\share\\a", Text(root + L"t\\srv\\share\\a"));
}

TEST(ZipExtractTest, DeviceNamesAndEmptyNamesAreRefusedAndTheirNeighboursWritten) {
    std::wstring target = TestEnvironment::MakeTempFolder(L"devices");
    OpenArchive archive(Archive(L"names.zip"));
    ASSERT_TRUE(archive.get());
    ASSERT_EQ(ZipReader::Ok, ZipReader::SetTargetFolder(archive.get(), target.c_str()));
    const struct {
        const wchar_t* name;
        unsigned result;
    } cases[] = {
        {L"before.txt", ZipReader::Ok},
        {L"CON", ZipReader::CannotOpen},
        {L"x\\aux.txt", ZipReader::CannotOpen},
        {L"", ZipReader::CannotOpen}, // what ".." is left as
        {L"after.txt", ZipReader::Ok},
    };
    for (const auto& test : cases) {
        // Looks up by the cleaned name, which is then also passed to ExtractEntry as the name to
        // write.
        int index = archive.Find(test.name);
        ASSERT_NE(-1, index) << testing::PrintToString(std::wstring(test.name));
        EXPECT_EQ(test.result, ZipReader::ExtractEntry(archive.get(), index, test.name))
            << testing::PrintToString(std::wstring(test.name));
        // LastResult has to agree after successes too: the Ok for "after.txt" must replace the
        // CannotOpen left by the entry before it.
        EXPECT_EQ(test.result, ZipReader::LastResult());
    }
    // Refused before anything was made: not even the folder of "x\aux.txt".
    EXPECT_EQ((std::set<std::wstring>{L"before.txt", L"after.txt"}), ListTree(target));
    EXPECT_EQ("before", Text(target + L"before.txt"));
}

TEST(ZipExtractTest, NamesTheCallerGivesAreHeldInsideTheTargetToo) {
    std::wstring root = TestEnvironment::MakeTempFolder(L"given");
    // The tree is listed from root, one level above the target, so files written to the target's
    // parent or to a sibling "t2" would be seen.
    std::wstring target = root + L"t\\";
    ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
    OpenArchive archive(Archive(L"plain.zip"));
    ASSERT_TRUE(archive.get());
    ASSERT_EQ(ZipReader::Ok, ZipReader::SetTargetFolder(archive.get(), target.c_str()));
    // Every row extracts entry 0, so only the name that is passed in decides the result.
    const struct {
        const wchar_t* name;
        unsigned result;
    } cases[] = {
        {L"..\\outside.txt", ZipReader::CannotOpen},
        {L"sub/../../outside.txt", ZipReader::CannotOpen},
        {L"..\\t2\\outside.txt", ZipReader::CannotOpen}, // shares the target's name as a prefix
        {L"sub\\..", ZipReader::CannotOpen},             // the target folder itself
        {L"sub\\..\\back.txt", ZipReader::Ok},
        // Resolves inside, but a folder on the way is outside: it must not be made.
        {L"..\\way\\..\\t\\through.txt", ZipReader::Ok},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(test.result, ZipReader::ExtractEntry(archive.get(), 0, test.name))
            << testing::PrintToString(std::wstring(test.name));
    }
    // Besides the refused files, "sub" and "way" must be missing: the name is resolved first, and
    // folders that ".." cancels out are not created.
    EXPECT_EQ((std::set<std::wstring>{L"t\\", L"t\\back.txt", L"t\\through.txt"}), ListTree(root));
    EXPECT_EQ("one", Text(target + L"through.txt"));
}

// --- Attributes -------------------------------------------------------------

TEST(ZipExtractTest, AttributesFollowTheHostThatMadeTheEntry) {
    std::wstring target = TestEnvironment::MakeTempFolder(L"attributes");
    // Extracts everything first and then opens the archive again, so that the attributes in the
    // records and those on disk can be compared with the same table.
    ASSERT_TRUE(ExtractZip(Archive(L"attributes.zip").c_str(), target.c_str()));
    OpenArchive archive(Archive(L"attributes.zip"));
    ASSERT_TRUE(archive.get());
    const DWORD readOnly = FILE_ATTRIBUTE_READONLY, archived = FILE_ATTRIBUTE_ARCHIVE;
    // The Unix rows follow the mode: 0444 has no write bit and becomes read-only, 0644 lets its
    // owner write and does not. The other files are expected to have exactly the number in their
    // name.
    const struct {
        const wchar_t* name;
        DWORD attributes;
    } cases[] = {
        {L"unix-0444.txt", readOnly | archived},
        {L"unix-0644.txt", archived},
        {L"dos-21.txt", 0x21},
        {L"dos-22.txt", 0x22},
        {L"dos-24.txt", 0x24},
        {L"d/", FILE_ATTRIBUTE_DIRECTORY | archived},
    };
    for (const auto& test : cases) {
        std::wstring name = test.name;
        int index = archive.Find(name);
        ASSERT_NE(-1, index) << testing::PrintToString(name);
        EXPECT_EQ(test.attributes, archive.Entry(index).attributes) << testing::PrintToString(name);
        // A folder's attributes are checked in its record only, not on disk.
        if (name.back() == L'/') continue;
        EXPECT_EQ(test.attributes, GetFileAttributesW((target + name).c_str())) << testing::PrintToString(name);
    }
    EXPECT_EQ((std::set<std::wstring>{L"unix-0444.txt", L"unix-0644.txt", L"dos-21.txt", L"dos-22.txt", L"dos-24.txt",
                                      L"d\\", L"d\\f.txt", L"e\\", L"e\\g\\"}),
              ListTree(target));
    EXPECT_EQ("in d", Text(target + L"d\\f.txt"));
    // Must come after the checks above, because it resets the attributes they look at.
    ClearAttributes(target);
}

TEST(ZipExtractTest, ATargetThatDoesNotExistYetIsMadeWithItsParents) {
    std::wstring root = TestEnvironment::MakeTempFolder(L"missing-target");
    {
        OpenArchive archive(Archive(L"attributes.zip"));
        ASSERT_TRUE(archive.get());
        // Neither "new" nor "deeper" exists and the path has no closing separator, yet setting the
        // target succeeds.
        ASSERT_EQ(ZipReader::Ok, ZipReader::SetTargetFolder(archive.get(), (root + L"new\\deeper").c_str()));
        int folder = archive.Find(L"e/g/");
        ASSERT_NE(-1, folder);
        // This one entry has to bring four folders into being: "new", "deeper", "e" and "g".
        EXPECT_EQ(ZipReader::Ok, ZipReader::ExtractEntry(archive.get(), folder, L"e/g/"));
    }
    EXPECT_EQ((std::set<std::wstring>{L"new\\", L"new\\deeper\\", L"new\\deeper\\e\\", L"new\\deeper\\e\\g\\"}),
              ListTree(root));

    // A file at the top of a target that is not there either.
    ASSERT_TRUE(ExtractZip(Archive(L"plain.zip").c_str(), (root + L"made\\here\\").c_str()));
    EXPECT_EQ("one", Text(root + L"made\\here\\one.txt"));
    EXPECT_EQ(5000u, Text(root + L"made\\here\\sub\\three.txt").size());
}

TEST(ZipExtractTest, AFileInTheWayOfAFolderFailsTheFolderEntry) {
    std::wstring target = TestEnvironment::MakeTempFolder(L"blocked");
    // The entry "e/g/" needs a folder named "e", and this file occupies that name.
    ASSERT_TRUE(FileBytes::Write(target + L"e", "a file"));
    OpenArchive archive(Archive(L"attributes.zip"));
    ASSERT_TRUE(archive.get());
    ASSERT_EQ(ZipReader::Ok, ZipReader::SetTargetFolder(archive.get(), target.c_str()));
    int folder = archive.Find(L"e/g/");
    ASSERT_NE(-1, folder);
    EXPECT_EQ(ZipReader::CannotOpen, ZipReader::ExtractEntry(archive.get(), folder, L"e/g/"));
    // The file must survive the failed attempt with its content intact.
    EXPECT_EQ("a file", Text(target + L"e"));
}

// --- Times ------------------------------------------------------------------

class ZipTimesTest : public testing::Test {
protected:
    // Three different moments, and none of them the DOS time, so that a swapped or substituted
    // time fails the comparison.
    static constexpr int64_t Write = 1700000000, Access = 1710000000, Creation = 1690000000;

    void SetUp() override {
        // ctest runs this program with TZ eight hours east of UTC, and Wine
        // follows TZ per process: a DOS time taken as UTC would show.
        TIME_ZONE_INFORMATION zone = {};
        GetTimeZoneInformation(&zone);
        // Bias is UTC minus local time in minutes, so eight hours east is -480. A failure here
        // keeps the test body from running, which is what happens when the program is started in
        // another time zone.
        ASSERT_EQ(-480, zone.Bias);
        // SetUp runs before each test of this fixture, so each one works on its own extraction.
        target = TestEnvironment::MakeTempFolder(L"times");
        ASSERT_TRUE(ExtractZip(Archive(L"times.zip").c_str(), target.c_str()));
        archive = std::make_unique<OpenArchive>(Archive(L"times.zip"));
        ASSERT_TRUE(archive->get());
    }

    ZipEntry Entry(const wchar_t* name) {
        int index = archive->Find(name);
        EXPECT_NE(-1, index) << testing::PrintToString(std::wstring(name));
        // An unknown name is recorded as a failure and gives a zeroed record, so the index -1
        // never reaches Entry, where it would ask for the count.
        return index < 0 ? ZipEntry{} : archive->Entry(index);
    }

    // Stored as 2024-01-02 03:04:06 local time.
    const uint64_t dosTime = UtcTicks(2024, 1, 1, 19, 4, 6);
    std::wstring target;
    std::unique_ptr<OpenArchive> archive;
};

TEST_F(ZipTimesTest, DosTimesAreLocalAndBecomeUtc) {
    ZipEntry entry = Entry(L"dos.txt");
    // This entry is expected to supply a single time, and all three fields take it.
    EXPECT_EQ(dosTime, Ticks(entry.writeTime));
    EXPECT_EQ(dosTime, Ticks(entry.accessTime));
    EXPECT_EQ(dosTime, Ticks(entry.creationTime));
    FileTimes file = TimesOf(target + L"dos.txt");
    EXPECT_EQ(dosTime, file.write);
    EXPECT_EQ(dosTime, file.access);
}

TEST_F(ZipTimesTest, AnExtendedTimestampGivesWriteAccessAndCreationInThatOrder) {
    ZipEntry entry = Entry(L"ut7.txt");
    EXPECT_EQ(UnixTicks(Write), Ticks(entry.writeTime));
    EXPECT_EQ(UnixTicks(Access), Ticks(entry.accessTime));
    EXPECT_EQ(UnixTicks(Creation), Ticks(entry.creationTime));
    // Wine keeps no creation time on Linux.
    FileTimes file = TimesOf(target + L"ut7.txt");
    EXPECT_EQ(UnixTicks(Write), file.write);
    EXPECT_EQ(UnixTicks(Access), file.access);
}

TEST_F(ZipTimesTest, TimesAreReadOnlyInsideTheirBlockAndTheField) {
    // Flags name write and access, the block holds the write time only (as
    // the directory's copy often does); another block follows one of them,
    // and the length of the last runs past the extra field.
    for (const wchar_t* name : {L"ut3.txt", L"ut-short.txt", L"ut-overrun.txt"}) {
        ZipEntry entry = Entry(name);
        EXPECT_EQ(UnixTicks(Write), Ticks(entry.writeTime)) << testing::PrintToString(std::wstring(name));
        // A time the block does not hold falls back to the DOS time, not to the block's write time
        // or to the bytes that follow the block.
        EXPECT_EQ(dosTime, Ticks(entry.accessTime)) << testing::PrintToString(std::wstring(name));
        EXPECT_EQ(dosTime, Ticks(entry.creationTime)) << testing::PrintToString(std::wstring(name));
        FileTimes file = TimesOf(target + name);
        // The file on disk must show the same mixture: the write time from the block and the
        // access time from the DOS field.
        EXPECT_EQ(UnixTicks(Write), file.write) << testing::PrintToString(std::wstring(name));
        EXPECT_EQ(dosTime, file.access) << testing::PrintToString(std::wstring(name));
    }
}

// --- Failures ---------------------------------------------------------------

TEST(ZipExtractTest, DamagedEntriesFailAloneWithTheirOwnResult) {
    // 40 sentences of 45 characters, 1800 in all, far more than the 100 bytes that too-long.txt
    // declares.
    const std::string text = [] {
        std::string repeated;
        for (int i = 0; i < 40; ++i) repeated += "The quick brown fox jumps over the lazy dog. ";
        return repeated;
    }();
    std::wstring whole = TestEnvironment::MakeTempFolder(L"damaged");
    // Damaged entries do not make the whole extraction fail. The good entries, at both ends of the
    // table below, show that it went on past the damaged ones.
    ASSERT_TRUE(ExtractZip(Archive(L"damaged.zip").c_str(), whole.c_str()));
    EXPECT_EQ("first", Text(whole + L"good1.txt"));
    EXPECT_EQ("second", Text(whole + L"good2.txt"));

    std::wstring target = TestEnvironment::MakeTempFolder(L"damaged-each");
    OpenArchive archive(Archive(L"damaged.zip"));
    ASSERT_TRUE(archive.get());
    ASSERT_EQ(ZipReader::Ok, ZipReader::SetTargetFolder(archive.get(), target.c_str()));
    // ExtractZip gives a single answer for the archive, so the entries are extracted again one at
    // a time to see each result.
    const struct {
        const wchar_t* name;
        unsigned result;
    } cases[] = {
        {L"good1.txt", ZipReader::Ok},
        {L"encrypted.txt", ZipReader::NeedsPassword},
        {L"cut-short.txt", ZipReader::DataDamaged},   // declares more than its data holds
        {L"wrong-crc.txt", ZipReader::DataDamaged},
        {L"too-long.txt", ZipReader::DataDamaged},    // declares 100 bytes, holds more
        {L"local-header.txt", ZipReader::BadLocalHeader},
        {L"good2.txt", ZipReader::Ok},
    };
    for (const auto& test : cases) {
        int index = archive.Find(test.name);
        ASSERT_NE(-1, index) << testing::PrintToString(std::wstring(test.name));
        EXPECT_EQ(test.result, ZipReader::ExtractEntry(archive.get(), index, test.name))
            << testing::PrintToString(std::wstring(test.name));
    }
    // The library never inflated the ciphertext into the file.
    EXPECT_EQ("", Text(target + L"encrypted.txt"));
    // What was written before the damage was noticed stays on disk: too-long.txt ends at its
    // declared 100 bytes, while cut-short.txt has all 1800 characters that its data yields.
    EXPECT_EQ(text.substr(0, 100), Text(target + L"too-long.txt"));
    EXPECT_EQ(text, Text(target + L"cut-short.txt"));
}

TEST(ZipExtractTest, AnArchiveCutInHalfIsNotOpenedAndWritesNothing) {
    std::wstring target = TestEnvironment::MakeTempFolder(L"halved");
    // Unlike a damaged entry, an archive that cannot be opened makes ExtractZip return false.
    EXPECT_FALSE(ExtractZip(Archive(L"halved.zip").c_str(), target.c_str()));
    EXPECT_EQ(ZipReader::CannotOpen, ZipReader::LastResult());
    EXPECT_TRUE(ListTree(target).empty());
    EXPECT_FALSE(ExtractZip((ArchiveFolder() + L"missing.zip").c_str(), target.c_str()));
}

TEST(ZipExtractTest, ArchivesWhoseDirectoryCannotBeReachedAreNotOpened) {
    // The library itself would open each of them and find no entry.
    for (const wchar_t* name : {L"cut-record-size.zip", L"cut-record-counts.zip", L"empty-directory.zip"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        std::wstring target = TestEnvironment::MakeTempFolder(L"unreachable");
        EXPECT_FALSE(ExtractZip(Archive(name).c_str(), target.c_str()));
        // Read before the next call to Open, which would set the result anew.
        EXPECT_EQ(ZipReader::CannotOpen, ZipReader::LastResult());
        EXPECT_TRUE(ListTree(target).empty());
        // Shows that Open itself refuses the archive, so the false above does not come from an
        // extraction that found no entries.
        EXPECT_EQ(nullptr, ZipReader::Open(Archive(name).c_str()));
    }
}

// Runs ExtractZip on a thread of its own and waits a generous while for it:
// false when it has not returned by then (it is left running).
bool ExtractsWithinAMinute(const std::wstring& archive, const std::wstring& target, bool& result) {
    // Everything the thread touches lives here, with copies of both paths, because the thread may
    // still be running after the caller's strings are gone.
    struct Run {
        std::wstring archive, target;
        std::atomic<bool> result{false};
        // A manual-reset event that starts unsignalled: once set it stays set, even if the thread
        // finishes before the wait begins.
        HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    };
    auto run = std::make_shared<Run>();
    run->archive = archive;
    run->target = target;
    // The lambda holds its own shared_ptr, which keeps Run alive after a timeout. The thread is
    // detached because joining it would block the test for as long as the extraction hangs.
    std::thread([run] {
        // Stored before the event is set, so a waiter that wakes up finds the final value.
        run->result = ExtractZip(run->archive.c_str(), run->target.c_str());
        SetEvent(run->done);
    }).detach();
    // On a timeout result keeps the caller's value and the event stays open, because the thread
    // will still set it.
    if (WaitForSingleObject(run->done, 60000) != WAIT_OBJECT_0) return false;
    result = run->result;
    CloseHandle(run->done);
    return true;
}

TEST(ZipExtractTest, AnEndRecordClaimingMoreEntriesExtractsThoseThereAtOnce) {
    // 200 entries, 65,000 claimed: walking again from the first entry for
    // each claimed one took minutes.
    std::wstring root = TestEnvironment::MakeTempFolder(L"overclaimed");
    bool extracted = false;
    ASSERT_TRUE(ExtractsWithinAMinute(Archive(L"overclaimed.zip"), root + L"t\\", extracted))
        << "extraction still runs after a minute";
    // The 64,800 claimed entries that do not exist do not turn the extraction into a failure.
    EXPECT_TRUE(extracted);
    std::set<std::wstring> expected = {L"t\\"};
    for (int number = 0; number < 200; ++number) {
        wchar_t name[32];
        // The number is padded to three digits, so 7 gives "t\entry007.txt"; the longest name has
        // 14 characters and fits the buffer.
        swprintf(name, 32, L"t\\entry%03d.txt", number);
        expected.insert(name);
    }
    EXPECT_EQ(expected, ListTree(root));
    EXPECT_EQ("137", Text(root + L"t\\entry137.txt"));

    OpenArchive archive(Archive(L"overclaimed.zip"));
    ASSERT_TRUE(archive.get());
    EXPECT_EQ(65000, archive.Count());
    ZipEntry entry = {};
    // Asks for the last claimed entry first and then for 200, the first one that is absent. Both
    // lie inside the claimed range, so the result is ReadFailed; BadArguments starts at 65000, the
    // claimed count.
    EXPECT_EQ(ZipReader::ReadFailed, ZipReader::GetEntry(archive.get(), 64999, &entry));
    EXPECT_EQ(ZipReader::ReadFailed, ZipReader::GetEntry(archive.get(), 200, &entry));
    EXPECT_EQ(ZipReader::ReadFailed, ZipReader::ExtractEntry(archive.get(), 201, L"x.txt"));
    EXPECT_EQ(ZipReader::BadArguments, ZipReader::GetEntry(archive.get(), 65000, &entry));
    // The entries before the first unreachable one are still there.
    EXPECT_EQ(std::wstring(L"entry199.txt"), archive.Entry(199).name);
    EXPECT_EQ(std::wstring(L"entry000.txt"), archive.Entry(0).name);
}

TEST(ZipExtractTest, ATargetHeldOpenWithoutSharingFailsAndTheRestGoOn) {
    std::wstring target = TestEnvironment::MakeTempFolder(L"held");
    // CREATE_ALWAYS leaves an empty file, and the share mode 0 makes further attempts to open it
    // fail until the handle is closed.
    HANDLE held = CreateFileW((target + L"two.txt").c_str(), GENERIC_READ, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    {
        // Extracting by index shows the result of the blocked entry itself, which the ExtractZip
        // call below does not report.
        OpenArchive archive(Archive(L"plain.zip"));
        ASSERT_TRUE(archive.get());
        ASSERT_EQ(ZipReader::Ok, ZipReader::SetTargetFolder(archive.get(), target.c_str()));
        EXPECT_EQ(ZipReader::CannotOpen, ZipReader::ExtractEntry(archive.get(), 1, L"two.txt"));
    }
    // Returns true although "two.txt" fails again; the entries before and after it are still
    // written.
    EXPECT_TRUE(ExtractZip(Archive(L"plain.zip").c_str(), target.c_str()));
    // Has to happen before "two.txt" is read below, since the held handle shuts out readers as
    // well.
    CloseHandle(held);
    EXPECT_EQ("one", Text(target + L"one.txt"));
    EXPECT_EQ("", Text(target + L"two.txt"));
    EXPECT_EQ(5000u, Text(target + L"sub\\three.txt").size());
}

// --- The handle layer -------------------------------------------------------

TEST(ZipReaderTest, EntriesAreDescribedInAnyOrder) {
    OpenArchive archive(Archive(L"plain.zip"));
    ASSERT_TRUE(archive.get());

    ZipEntry count;
    // Filled with a pattern first, so that a byte GetEntry does not write shows up in the
    // comparison below.
    std::memset(&count, 0xAB, sizeof count);
    ASSERT_EQ(ZipReader::Ok, ZipReader::GetEntry(archive.get(), -1, &count));
    ZipEntry zeroes = {};
    // plain.zip has three entries, and the count is expected in the index field.
    zeroes.index = 3;
    EXPECT_EQ(0, std::memcmp(&zeroes, &count, sizeof count)) << "index -1 gives the count and zeroes the rest";

    // Backwards, repeated and forwards again: the library only walks forward.
    const int order[] = {2, 0, 2, 2, 1, 0};
    const wchar_t* names[] = {L"one.txt", L"two.txt", L"sub/three.txt"};
    for (int index : order) {
        ZipEntry entry = archive.Entry(index);
        EXPECT_EQ(index, entry.index);
        EXPECT_EQ(std::wstring(names[index]), entry.name) << "entry " << index;
    }
    ZipEntry three = archive.Entry(2);
    EXPECT_EQ(5000, three.uncompressedSize);
    // The compressed size is only bounded, because the exact figure depends on the compressor that
    // made the archive.
    EXPECT_GT(three.compressedSize, 0);
    EXPECT_LT(three.compressedSize, 5000);
    EXPECT_EQ(3, archive.Entry(1).uncompressedSize);
}

TEST(ZipReaderTest, IndexesOutsideTheEntriesAreBadArguments) {
    OpenArchive archive(Archive(L"plain.zip"));
    ASSERT_TRUE(archive.get());
    ZipEntry entry = {};
    // -1 is left out here because GetEntry takes it as the request for the count. 3 is the first
    // index past the three entries.
    for (int index : {-2, 3, 100}) {
        EXPECT_EQ(ZipReader::BadArguments, ZipReader::GetEntry(archive.get(), index, &entry)) << index;
    }
    // ExtractEntry has no such special case, so -1 is refused along with the others.
    for (int index : {-1, -2, 3}) {
        EXPECT_EQ(ZipReader::BadArguments, ZipReader::ExtractEntry(archive.get(), index, L"x.txt")) << index;
        EXPECT_EQ(ZipReader::BadArguments, ZipReader::LastResult());
    }
    EXPECT_EQ(ZipReader::BadArguments, ZipReader::ExtractEntry(archive.get(), 0, nullptr));
    EXPECT_EQ(ZipReader::BadArguments, ZipReader::GetEntry(archive.get(), 0, nullptr));
    // A valid call still succeeds after all the refusals, so they left the reader usable.
    EXPECT_EQ(ZipReader::Ok, ZipReader::GetEntry(archive.get(), 2, &entry));
}

TEST(ZipReaderTest, HandlesOfAnotherKindOrNoneAreRefused) {
    // Opened without OpenArchive, because the test checks the result of Close and must therefore
    // be the one to close the handle.
    ZipHandle* real = ZipReader::Open(Archive(L"plain.zip").c_str());
    ASSERT_NE(nullptr, real);
    // Carries the real handle's pointer, so only the other kind number can be the reason for the
    // refusal.
    ZipHandle other = {2, real->pointer};
    ZipEntry entry = {};
    EXPECT_EQ(ZipReader::WrongKind, ZipReader::GetEntry(&other, 0, &entry));
    EXPECT_EQ(ZipReader::WrongKind, ZipReader::LastResult());
    EXPECT_EQ(ZipReader::WrongKind, ZipReader::SetTargetFolder(&other, L"C:\\"));
    EXPECT_EQ(ZipReader::WrongKind, ZipReader::ExtractEntry(&other, 0, L"one.txt"));
    // A refused Close must release nothing: other lives on the stack, and its pointer still
    // belongs to real, which is used again below.
    EXPECT_EQ(ZipReader::WrongKind, ZipReader::Close(&other));

    // Null handles get BadArguments instead of WrongKind, as there is no kind to read.
    EXPECT_EQ(ZipReader::BadArguments, ZipReader::GetEntry(nullptr, 0, &entry));
    EXPECT_EQ(ZipReader::BadArguments, ZipReader::SetTargetFolder(nullptr, L"C:\\"));
    EXPECT_EQ(ZipReader::BadArguments, ZipReader::ExtractEntry(nullptr, 0, L"one.txt"));
    EXPECT_EQ(ZipReader::BadArguments, ZipReader::Close(nullptr));
    EXPECT_EQ(nullptr, ZipReader::Open(nullptr));

    // The refusals left the real reader alone.
    EXPECT_EQ(ZipReader::Ok, ZipReader::GetEntry(real, 1, &entry));
    EXPECT_EQ(std::wstring(L"two.txt"), entry.name);
    EXPECT_EQ(ZipReader::Ok, ZipReader::Close(real));
    // Successful calls set the last result too, so the earlier errors are gone.
    EXPECT_EQ(ZipReader::Ok, ZipReader::LastResult());
}

TEST(ZipReaderTest, ATargetWithoutSeparatorGetsABackslash) {
    std::wstring root = TestEnvironment::MakeTempFolder(L"separator");
    ASSERT_TRUE(CreateDirectoryW((root + L"t").c_str(), nullptr));
    // If the name were simply appended, "one.txt" would be written as "tone.txt" next to the
    // folder.
    ASSERT_TRUE(ExtractZip(Archive(L"plain.zip").c_str(), (root + L"t").c_str()));
    EXPECT_EQ((std::set<std::wstring>{L"t\\", L"t\\one.txt", L"t\\two.txt", L"t\\sub\\", L"t\\sub\\three.txt"}),
              ListTree(root));
    EXPECT_EQ(5000u, Text(root + L"t\\sub\\three.txt").size());
}

// Restores the process's current folder when the test is done.
class CurrentFolder {
public:
    CurrentFolder() {
        wchar_t folder[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, folder);
        saved_ = folder;
    }
    ~CurrentFolder() { SetCurrentDirectoryW(saved_.c_str()); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::wstring saved_;
};

TEST(ZipReaderTest, RelativePathsAndTheFirstTargetAreTheCurrentFolder) {
    // Declared first, so it saves the folder before the test changes it and, being destroyed last,
    // switches back after the archive is closed.
    CurrentFolder restore;
    std::wstring target = TestEnvironment::MakeTempFolder(L"current");
    // The copy gets a name of its own in the new current folder, and the archive is then opened by
    // that bare name.
    ASSERT_TRUE(CopyFileW(Archive(L"plain.zip").c_str(), (target + L"local.zip").c_str(), FALSE));
    ASSERT_TRUE(SetCurrentDirectoryW(target.c_str()));
    OpenArchive archive(L"local.zip");
    ASSERT_TRUE(archive.get());
    // No target folder has been set on this reader, so the file must land in the current folder.
    EXPECT_EQ(ZipReader::Ok, ZipReader::ExtractEntry(archive.get(), 0, L"one.txt"));
    EXPECT_EQ("one", Text(target + L"one.txt"));
}

TEST(ZipReaderTest, ArchivePathsOutsideTheAnsiCodePageOpen) {
    // U+540D has no code page 1252 form: an ANSI open could not name it.
    std::wstring folder = TestEnvironment::MakeTempFolder(L"wide") + L"\u540d\u524d\\";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(Archive(L"plain.zip").c_str(), (folder + L"plain.zip").c_str(), FALSE));
    // The same folder serves as archive location and as target, so both paths contain the
    // characters outside the code page.
    ASSERT_TRUE(ExtractZip((folder + L"plain.zip").c_str(), folder.c_str()));
    EXPECT_EQ("two", Text(folder + L"two.txt"));
}

} // namespace
