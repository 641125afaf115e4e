// Parses a generated 5 MB keyboard-layout-like document with XmlDocument and,
// in the same run, with pugixml, and prints the times and their ratio. Run by
// hand: bash scripts/bench-xml.sh (which also fetches pugixml's source).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "TextConversion.h"
#include "XmlDocument.h"

#if __has_include(<pugixml/pugixml.hpp>)
#define PUGIXML_HEADER_ONLY
#include <pugixml/pugixml.hpp>
// Set only when the header was found. The pugixml half of wmain depends on it, so the program
// still builds and times XmlDocument alone without the library.
#define KESTREL_WITH_PUGIXML 1
#endif

namespace {

// 5 << 20 is 5,242,880 bytes. It is a lower limit: the size is checked before each row, so the
// text ends with a complete row and then the closing tag.
constexpr size_t kTargetBytes = 5u << 20;
constexpr int kRuns = 15;

// Rows of keys, each key with the attributes a layout carries.
std::string MakeDocument() {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<layout name=\"bench\" version=\"3\">\r\n";
    char line[512];
    for (int row = 0; text.size() < kTargetBytes; ++row) {
        std::snprintf(line, sizeof line, "<row index=\"%d\" height=\"54\">\r\n", row);
        text += line;
        for (int key = 0; key < 24; ++key) {
            // Key 2 of row 1 gets index 26, code 0x1A, rect 112#56#54#54 and fn_code 0x0E. Each
            // name holds an escaped ampersand, so a parser has an entity to decode for each key.
            std::snprintf(line, sizeof line,
                          "<key code=\"0x%02X\" name=\"Key %d&amp;%d\" index=\"%d\" row=\"%d\" col=\"%d\" "
                          "rect=\"%d#%d#54#54\" fn_code=\"0x%02X\" light=\"1\"/>\r\n",
                          (row * 24 + key) & 0xFF, row, key, row * 24 + key, row, key, key * 56, row * 56,
                          (key * 7) & 0xFF);
            text += line;
        }
        text += "</row>\r\n";
    }
    text += "</layout>\r\n";
    return text;
}

double Seconds() {
    // The frequency is fixed while the system runs, so it is queried only on the first call.
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

template <typename Work>
double Best(Work work) {
    // Keeps the shortest run, which is the one least disturbed by other activity. The starting
    // value is far above any real run, so the first one replaces it.
    double best = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        double start = Seconds();
        work();
        best = std::min(best, Seconds() - start);
    }
    return best;
}

void Report(const char* what, double seconds, size_t bytes) {
    // The rate uses millions of bytes: 5,300,000 bytes in 10 ms is 530.0 MB/s. The callers pass
    // the UTF-8 size even for UTF-16 parsing, so the rates share one basis.
    std::printf("  %-44s %8.2f ms  %7.1f MB/s\n", what, seconds * 1000.0, bytes / seconds / 1e6);
}

} // namespace

int wmain() {
    std::string utf8 = MakeDocument();
    CString utf16 = Utf8ToWide(utf8);
    std::printf("document: %zu bytes UTF-8, %d UTF-16 units; best of %d runs\n", utf8.size(), utf16.GetLength(),
                kRuns);

    // Every run starts cold, for both parsers: a new document, its storage
    // allocated inside the timed part.
    uint32_t elements = 0;
    bool wellFormed = false;
    double ours = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        auto document = std::make_unique<XmlDocument>();
        // The clock starts after the empty document is made and is read before the document is
        // destroyed, so only SetText is timed.
        double start = Seconds();
        wellFormed = document->SetText(utf16);
        ours = std::min(ours, Seconds() - start);
        // One record is left out of the number reported as elements.
        elements = document->GetRecordCount() - 1;
    }
    std::printf("XmlDocument: %u elements, well formed: %s\n", elements, wellFormed ? "yes" : "no");
    Report("XmlDocument::SetText (copy and parse, UTF-16)", ours, utf8.size());

    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    std::wstring path = std::wstring(folder) + L"kestrel-xml-bench.xml";
    // Writes the file that both parsers' loading tests read, so it has to exist before either
    // starts.
    XmlDocument::SaveTextFile(path.c_str(), utf16);
    double oursFile = Best([&] {
        // Here the document is built and destroyed inside the timed work. The pugixml file test
        // below does the same, so those two figures compare like with like.
        XmlDocument loaded;
        loaded.Load(path.c_str());
    });
    Report("XmlDocument::Load (file, UTF-8 to UTF-16)", oursFile, utf8.size());

#ifdef KESTREL_WITH_PUGIXML
    std::vector<char> buffer(utf8.size());
    double pugi = 1e9;
    size_t nodes = 0;
    for (int i = 0; i < kRuns; ++i) {
        std::copy(utf8.begin(), utf8.end(), buffer.begin()); // in-place parsing consumes the buffer
        auto pugiDocument = std::make_unique<pugi::xml_document>();
        double start = Seconds();
        // The parsed document keeps pointing into the buffer, so the buffer is declared outside
        // the loop and outlives each document.
        pugiDocument->load_buffer_inplace(buffer.data(), buffer.size(), pugi::parse_default, pugi::encoding_utf8);
        pugi = std::min(pugi, Seconds() - start);
        nodes = 0;
        // Counts each row and its keys, so a row of 24 keys adds 25; the layout element itself
        // isn't counted.
        for (pugi::xml_node row : pugiDocument->child("layout").children())
            nodes += 1 + std::distance(row.begin(), row.end());
    }
    std::printf("pugixml: %zu elements\n", nodes);
    Report("pugixml load_buffer_inplace (UTF-8 bytes)", pugi, utf8.size());
    double pugiWide = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        auto wide = std::make_unique<pugi::xml_document>();
        double start = Seconds();
        // GetLength counts UTF-16 units while pugixml wants bytes, hence the factor. This call
        // works on its own copy, so the same text serves each run.
        wide->load_buffer(utf16.GetString(), utf16.GetLength() * sizeof(wchar_t), pugi::parse_default,
                          pugi::encoding_utf16_le);
        pugiWide = std::min(pugiWide, Seconds() - start);
    }
    Report("pugixml load_buffer (copy and parse, UTF-16)", pugiWide, utf8.size());
    double pugiFile = Best([&] {
        pugi::xml_document loaded;
        loaded.load_file(path.c_str());
    });
    Report("pugixml load_file", pugiFile, utf8.size());

    // Below 1 means XmlDocument was faster. This ratio also carries the difference between UTF-16
    // and UTF-8 input, which the next one removes.
    std::printf("ratio XmlDocument / pugixml, parsing in memory, each in its own text form: %.2f\n", ours / pugi);
    std::printf("ratio XmlDocument / pugixml, both over the same UTF-16 text: %.2f\n", ours / pugiWide);
    std::printf("ratio XmlDocument / pugixml, loading the file: %.2f\n", oursFile / pugiFile);
#else
    std::printf("pugixml is not available: run scripts/bench-xml.sh to fetch it\n");
#endif
    // Placed after the conditional part so that the file is removed in both builds, once the last
    // reader is done with it.
    DeleteFileW(path.c_str());
    return 0;
}
