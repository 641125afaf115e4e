/*
 * Checks how XML and HTML files become UTF-16 text and how they are written back. The fixture
 * tests put exact bytes into a temporary folder, load them, and compare the text, the byte-order
 * mark flags and the result string, in which the loader notes each step as a small record. A mark
 * decides the encoding first, then a declared name, and otherwise the bytes are tested for UTF-8
 * or taken as ANSI. The rules tests at the end call the helpers for detection, name lookup and
 * conversion directly, without files. Lengths in the expected records count bytes for byte
 * encodings and 16-bit units for UTF-16.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "EncodingNames.h"
#include "FileBytes.h"
#include "TestEnvironment.h"
#include "TextConverter.h"
#include "XmlDocument.h"

namespace {

// Text fixtures are written in UTF-8 here and turned into their encoding by
// the host's iconv, so no file depends on this compiler's source charset.
class XmlEncodingTest : public testing::Test {
protected:
    // One folder serves the whole suite, so tests share it and each picks its own file names. The
    // string is held by pointer and lives from here until the teardown.
    static void SetUpTestSuite() { folder_ = new std::wstring(TestEnvironment::MakeTempFolder(L"xml-encoding")); }
    static void TearDownTestSuite() { delete folder_; }

    // The name is appended without a separator, so the folder string has to end with one.
    static std::wstring PathOf(const wchar_t* name) { return *folder_ + name; }

    // Writes the UTF-8 text to a file, lets the host's iconv convert it into a second file with
    // .out added to its name, and reads that back. Both files are overwritten by the next call,
    // which is fine because the bytes are returned first. The path stands in single quotes on the
    // command line, so it must not contain one. A failed conversion is reported but does not stop
    // the test.
    static std::string Iconv(const std::string& utf8, const char* encoding) {
        std::wstring source = PathOf(L"iconv-source.txt");
        EXPECT_TRUE(FileBytes::Write(source, utf8));
        std::string host = TestEnvironment::ToHostPath(source);
        int exitCode = -1;
        TestEnvironment::RunHostCommand("iconv -f UTF-8 -t " + std::string(encoding) + " '" + host + "' > '" + host +
                                            ".out'",
                                        &exitCode);
        EXPECT_EQ(exitCode, 0) << "iconv to " << encoding;
        return FileBytes::Read(source + L".out");
    }

    // A fixture file: an optional byte-order mark and the text in the encoding.
    static std::wstring Fixture(const wchar_t* name, const std::string& mark, const std::string& utf8,
                                const char* encoding) {
        std::wstring path = PathOf(name);
        // The mark is added here and not by iconv. The UTF-16 fixtures therefore name UTF-16LE or
        // UTF-16BE, which produce no mark of their own; a second mark would end up in the text.
        EXPECT_TRUE(FileBytes::Write(path, mark + Iconv(utf8, encoding)));
        return path;
    }

    // Writes the bytes untouched, for fixtures that iconv would refuse or that depend on exact
    // bytes, such as a lone 0xE9 or embedded zeros.
    static std::wstring RawFixture(const wchar_t* name, const std::string& bytes) {
        std::wstring path = PathOf(name);
        EXPECT_TRUE(FileBytes::Write(path, bytes));
        return path;
    }

    // What one call of LoadTextFile handed back. flags goes in as well as out, so a test can see
    // whether a failed load left it alone.
    struct Loaded {
        bool ok;
        CString text;
        CString result;
        unsigned flags;
    };
    static Loaded LoadText(const std::wstring& path, unsigned flags = 0) {
        // The text starts out filled, so an empty text after a failed load shows that the loader
        // cleared it.
        Loaded loaded{false, CString(L"left over"), CString(), flags};
        loaded.ok = XmlDocument::LoadTextFile(path.c_str(), loaded.text, &loaded.result, &loaded.flags);
        return loaded;
    }

    // The marker text keeps a missing root apart from an empty attribute. The search moves the
    // document's position forward, so this works once on a freshly loaded document; a second call
    // would look behind the root.
    static std::wstring AttributeOfRoot(XmlDocument& document, const wchar_t* root, const wchar_t* name) {
        if (!document.FindElement(root)) return L"<no root>";
        return document.GetAttribute(name).GetString();
    }

    static std::wstring* folder_;
};

std::wstring* XmlEncodingTest::folder_ = nullptr;

const std::string kUtf8Bom = "\xEF\xBB\xBF";
const std::string kUtf16LeBom = "\xFF\xFE";
const std::string kUtf16BeBom = "\xFE\xFF";

TEST_F(XmlEncodingTest, Utf8MarkWinsOverTheDeclaration) {
    const std::string text = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<r name=\"caf\xC3\xA9\"/>\r\n";
    std::wstring path = Fixture(L"bom-utf8.xml", kUtf8Bom, text, "UTF-8");
    Loaded loaded = LoadText(path);
    ASSERT_TRUE(loaded.ok);
    // The flag comes from the mark although the declaration says GB2312. The declaration takes 39
    // bytes, the two line ends 4 and the root element 17, which gives 60; the mark's 3 bytes are
    // not counted. The accented letter takes two bytes but one unit, hence 59 after conversion.
    EXPECT_EQ(loaded.flags, XmlDocument::BomUtf8);
    EXPECT_STREQ(loaded.result, L"<bom/><read encoding=\"UTF-8\" length=\"60\"/>"
                                L"<converted_to encoding=\"UTF-16\" length=\"59\"/>");

    XmlDocument document;
    ASSERT_TRUE(document.Load(path.c_str()));
    EXPECT_EQ(AttributeOfRoot(document, L"r", L"name"), L"caf\u00E9");
    std::wstring copy = PathOf(L"bom-utf8-saved.xml");
    ASSERT_TRUE(document.Save(copy.c_str()));
    // The document keeps the flags from its load, so the saved file is UTF-8 with a mark in spite
    // of the GB2312 still standing in its declaration.
    EXPECT_EQ(FileBytes::Read(copy), kUtf8Bom + text) << "saving writes the mark again";
}

TEST_F(XmlEncodingTest, DeclarationWithoutEncodingReadsAsUtf8WithoutDetection) {
    std::wstring path = Fixture(L"plain.xml", "", "<?xml version=\"1.0\"?><r name=\"\xC3\xA9\"/>", "UTF-8");
    Loaded loaded = LoadText(path);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.flags, 0u);
    // A declaration that names no encoding settles on UTF-8 without testing the bytes, so no
    // detection record appears. The 35 bytes become 34 units because of the one two-byte letter.
    EXPECT_STREQ(loaded.result, L"<read encoding=\"UTF-8\" length=\"35\"/>"
                                L"<converted_to encoding=\"UTF-16\" length=\"34\"/>");
    EXPECT_STREQ(loaded.text, L"<?xml version=\"1.0\"?><r name=\"\u00E9\"/>");
}

TEST_F(XmlEncodingTest, UnmarkedTextIsDetectedAsUtf8OrTakenAsAnsi) {
    // The leading space matters: text that starts directly with a tag, as in
    // ZeroBytesAndUnitsAreDropped, is read as UTF-8 without a detection record. Here the bytes do
    // get tested, and the valid pair C3 A9 makes the text UTF-8.
    Loaded utf8 = LoadText(RawFixture(L"detect-utf8.xml", " <r name=\"\xC3\xA9\"/>"));
    ASSERT_TRUE(utf8.ok);
    EXPECT_STREQ(utf8.result, L"<read encoding=\"UTF-8\" length=\"15\"/><utf8_detection/>"
                              L"<converted_to encoding=\"UTF-16\" length=\"14\"/>");
    EXPECT_STREQ(utf8.text, L" <r name=\"\u00E9\"/>");

    // A lone 0xE9 followed by a quote is no UTF-8 sequence, so the test fails and the encoding
    // stays an empty name, which stands for ANSI in the record.
    Loaded ansi = LoadText(RawFixture(L"detect-ansi.xml", " <r name=\"\xE9\"/>"));
    ASSERT_TRUE(ansi.ok);
    EXPECT_STREQ(ansi.result, L"<read encoding=\"\" length=\"14\"/><utf8_detection/>"
                              L"<converted_to encoding=\"UTF-16\" length=\"14\"/>");
    wchar_t expected = 0;
    // The expected letter is computed, since the ANSI code page differs between systems. Index 10
    // is the place right behind the space, the tag name and the opening quote of the attribute.
    MultiByteToWideChar(CP_ACP, 0, "\xE9", 1, &expected, 1);
    EXPECT_EQ(ansi.text[10], expected) << "the system's ANSI code page decodes it";
}

TEST_F(XmlEncodingTest, Utf16FilesWithMarks) {
    // 53 is the number of 16-bit units: 39 for the declaration, 9 up to the opening quote, 2
    // letters and 3 to close the tag. The file holds twice as many bytes plus the mark. No
    // conversion record follows because the text is UTF-16 already; the big-endian file only has
    // its bytes swapped.
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><r name=\"\xC3\xA9\xE4\xB8\xAD\"/>";
    struct Case {
        const wchar_t* file;
        const std::string& mark;
        const char* encoding;
        unsigned flag;
        const wchar_t* result;
    };
    const Case cases[] = {
        {L"utf16le.xml", kUtf16LeBom, "UTF-16LE", XmlDocument::BomUtf16Le,
         L"<bom/><read encoding=\"UTF-16LE\" length=\"53\"/>"},
        {L"utf16be.xml", kUtf16BeBom, "UTF-16BE", XmlDocument::BomUtf16Be,
         L"<bom/><read encoding=\"UTF-16BE\" length=\"53\"/><endian_swap/>"},
    };
    for (const Case& c : cases) {
        std::wstring path = Fixture(c.file, c.mark, text, c.encoding);
        Loaded loaded = LoadText(path);
        ASSERT_TRUE(loaded.ok) << c.encoding;
        EXPECT_EQ(loaded.flags, c.flag) << c.encoding;
        EXPECT_STREQ(loaded.result, c.result) << c.encoding;

        XmlDocument document;
        ASSERT_TRUE(document.Load(path.c_str())) << c.encoding;
        EXPECT_EQ(AttributeOfRoot(document, L"r", L"name"), L"\u00E9\u4E2D") << c.encoding;
        std::wstring copy = PathOf(L"utf16-saved.xml");
        ASSERT_TRUE(document.Save(copy.c_str()));
        // Compares whole files, so the mark and the byte order both have to survive the round
        // trip.
        EXPECT_EQ(FileBytes::Read(copy), FileBytes::Read(path)) << c.encoding << " is written back unchanged";
    }
}

TEST_F(XmlEncodingTest, DeclaredCodePagesDecodeTheText) {
    // declared goes into the file's own declaration, while iconvName goes to the host command.
    // name and expected are the same word, once in UTF-8 for iconv and once as the UTF-16 the
    // loader has to produce.
    struct Case {
        const wchar_t* file;
        const char* declared;
        const char* iconvName;
        const char* name;      // UTF-8
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"gb2312.xml", "GB2312", "GB2312", "\xE4\xB8\xAD\xE6\x96\x87\xE9\x94\xAE\xE7\x9B\x98", L"\u4E2D\u6587\u952E\u76D8"},
        {L"sjis.xml", "Shift_JIS", "SHIFT_JIS", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", L"\u65E5\u672C\u8A9E"},
        {L"sjis-upper.xml", "SHIFT_JIS", "SHIFT_JIS", "\xE3\x82\xAD\xE3\x83\xBC", L"\u30AD\u30FC"},
    };
    for (const Case& c : cases) {
        std::string text = std::string("<?xml version=\"1.0\" encoding=\"") + c.declared + "\"?>\r\n<r name=\"" +
                           c.name + "\"/>";
        std::wstring path = Fixture(c.file, "", text, c.iconvName);
        XmlDocument document;
        ASSERT_TRUE(document.Load(path.c_str())) << c.declared;
        EXPECT_EQ(AttributeOfRoot(document, L"r", L"name"), c.expected) << c.declared;
        EXPECT_EQ(document.GetResult().Find(L"utf8_detection"), -1) << "the declaration names the encoding";
    }
}

TEST_F(XmlEncodingTest, UnknownEncodingNamesFallBackToAnsi) {
    Loaded loaded =
        LoadText(RawFixture(L"bogus.xml", "<?xml version=\"1.0\" encoding=\"bogus-8\"?><r name=\"\xE9\"/>"));
    ASSERT_TRUE(loaded.ok);
    // The record keeps the declared name even though it is unknown, and the bytes are then decoded
    // with the ANSI code page. No UTF-8 detection is tried, unlike for text that names no
    // encoding.
    EXPECT_STREQ(loaded.result, L"<read encoding=\"bogus-8\" length=\"53\"/>"
                                L"<converted_to encoding=\"UTF-16\" length=\"53\"/>");
    wchar_t expected = 0;
    MultiByteToWideChar(CP_ACP, 0, "\xE9", 1, &expected, 1);
    // The declaration is 40 characters long and 9 more lead to the opening quote's end, so the
    // letter sits at index 49.
    EXPECT_EQ(loaded.text[49], expected);
}

TEST_F(XmlEncodingTest, HtmlMetaCharsetNamesTheEncoding) {
    const std::string text =
        "<html>\r\n<head><title>t</title>\r\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
        "</head><body>\xE4\xB8\xAD\xE6\x96\x87</body></html>";
    // The name comes from the meta element and is reported in its own spelling, here in lower
    // case. The body text can only match if the bytes were really decoded with that encoding.
    Loaded loaded = LoadText(Fixture(L"page.html", "", text, "GB2312"));
    ASSERT_TRUE(loaded.ok);
    EXPECT_NE(loaded.result.Find(L"<read encoding=\"gb2312\""), -1) << loaded.result.GetString();
    EXPECT_NE(loaded.text.Find(L"<body>\u4E2D\u6587</body>"), -1);
}

TEST_F(XmlEncodingTest, ZeroBytesAndUnitsAreDropped) {
    // The explicit length is needed because a plain literal would end at its first zero. The
    // string has 11 visible characters and 2 zeros, so 13 bytes are read and 11 units remain.
    Loaded bytes = LoadText(RawFixture(L"nulls.xml", std::string("<r>\0<a/>\0</r>", 13)));
    ASSERT_TRUE(bytes.ok);
    EXPECT_STREQ(bytes.result, L"<read encoding=\"UTF-8\" length=\"13\"/><nulls_removed count=\"2\"/>"
                               L"<converted_to encoding=\"UTF-16\" length=\"11\"/>");
    EXPECT_STREQ(bytes.text, L"<r><a/></r>");

    // Zeros count as whole 16-bit units here. The 10 bytes are 5 units, and only the one in the
    // middle is zero; the zero high bytes of the ASCII letters are part of their units and stay.
    Loaded units = LoadText(RawFixture(L"nulls16.xml", kUtf16LeBom + std::string("<\0r\0\0\0/\0>\0", 10)));
    ASSERT_TRUE(units.ok);
    EXPECT_STREQ(units.result, L"<bom/><read encoding=\"UTF-16LE\" length=\"5\"/><nulls_removed count=\"1\"/>");
    EXPECT_STREQ(units.text, L"<r/>");
}

TEST_F(XmlEncodingTest, EmptyFileReadsAsEmptyTextButDoesNotLoad) {
    std::wstring path = RawFixture(L"empty.xml", "");
    // Reading an empty file succeeds, but a document needs a root element, so Load fails on the
    // same file. The result still holds just the read record, as parsing an empty text adds none.
    Loaded loaded = LoadText(path);
    EXPECT_TRUE(loaded.ok);
    EXPECT_STREQ(loaded.text, L"");
    EXPECT_STREQ(loaded.result, L"<read encoding=\"\" length=\"0\"/>");

    XmlDocument document;
    EXPECT_FALSE(document.Load(path.c_str()));
    EXPECT_STREQ(document.GetResult(), L"<read encoding=\"\" length=\"0\"/>");
}

TEST_F(XmlEncodingTest, MissingAndOversizedFilesAreFileErrors) {
    // A flag is passed in on purpose, so that the check below can tell an untouched value from one
    // reset to zero. The n attribute of the record tells the failures apart: 2 for this missing
    // file, 223 for the oversized one further down.
    Loaded missing = LoadText(PathOf(L"no-such-file.xml"), XmlDocument::BomUtf8);
    EXPECT_FALSE(missing.ok);
    EXPECT_STREQ(missing.text, L"") << "the text is emptied first";
    EXPECT_EQ(missing.flags, static_cast<unsigned>(XmlDocument::BomUtf8)) << "flags are not handed back";
    EXPECT_EQ(missing.result.Find(L"<file_error msg=\""), 0) << missing.result.GetString();
    EXPECT_NE(missing.result.Find(L"\" n=\"2\"/>"), -1) << missing.result.GetString();

    std::wstring large = PathOf(L"large.xml");
    int exitCode = -1;
    // truncate sets the size without writing 65 MiB of data, which keeps the test quick.
    TestEnvironment::RunHostCommand("truncate -s 65M '" + TestEnvironment::ToHostPath(large) + "'", &exitCode);
    ASSERT_EQ(exitCode, 0);
    Loaded refused = LoadText(large);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.result.Find(L"\" n=\"223\"/>"), -1) << refused.result.GetString();

    // Starts with a text, so the checks can show that a failed load clears both the text and its
    // parsed elements.
    XmlDocument document(L"<old/>");
    EXPECT_FALSE(document.Load(large.c_str()));
    EXPECT_STREQ(document.GetText(), L"");
    EXPECT_FALSE(document.FindElement(L"old")) << "nothing of the previous text is left";
}

TEST_F(XmlEncodingTest, BytesThatConvertToNothingAreAFileError) {
    // Declared encodings the platform cannot decode from bytes.
    for (const char* encoding : {"utf-32", "UTF-16"}) {
        SCOPED_TRACE(encoding);
        // The file is plain ASCII, so its declaration can be read, but it names an encoding the
        // bytes are not in. The lower-case spelling matters: utf-32 gives code page 12000, while
        // UTF-32 gives 65005.
        std::wstring path = RawFixture(L"nothing.xml", std::string("<?xml version=\"1.0\" encoding=\"") + encoding +
                                                           "\"?><r/>");
        Loaded loaded = LoadText(path);
        EXPECT_FALSE(loaded.ok);
        EXPECT_STREQ(loaded.text, L"");
        // The error record is searched for anywhere in the result, not only at its start, because
        // this failure comes after the file was read.
        EXPECT_NE(loaded.result.Find(L"<file_error msg=\""), -1) << loaded.result.GetString();
        EXPECT_NE(loaded.result.Find(L"\" n=\"1113\"/>"), -1) << loaded.result.GetString();

        XmlDocument document;
        EXPECT_FALSE(document.Load(path.c_str()));
    }
}

TEST_F(XmlEncodingTest, NullPathsAreFileErrors) {
    // The C runtime's handler would end the program on Windows.
    static int invalidParameters = 0;
    // A null path that reached the C runtime would call this handler, so the count of zero at the
    // end proves that the path is turned away before that.
    _invalid_parameter_handler previous = _set_invalid_parameter_handler(
        [](const wchar_t*, const wchar_t*, const wchar_t*, unsigned, uintptr_t) { ++invalidParameters; });

    CString text, result;
    EXPECT_FALSE(XmlDocument::LoadTextFile(nullptr, text, &result));
    EXPECT_NE(result.Find(L"\" n=\"87\"/>"), -1) << result.GetString();
    EXPECT_FALSE(XmlDocument::SaveTextFile(nullptr, L"<r/>", &result));
    EXPECT_NE(result.Find(L"\" n=\"87\"/>"), -1) << result.GetString();
    XmlDocument document(L"<r/>");
    EXPECT_FALSE(document.Load(nullptr));
    EXPECT_FALSE(document.Save(nullptr));

    // Nothing above leaves the function early, since the checks are all of the EXPECT kind, so the
    // previous handler is put back even after a failed one.
    _set_invalid_parameter_handler(previous);
    EXPECT_EQ(invalidParameters, 0);
}

TEST(XmlEncodingRulesTest, Utf8DetectionChecksSequenceShapesOnly) {
    // The bytes are a std::string so that a case can contain zeros and still carry its full
    // length.
    struct Case {
        std::string bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"", true},
        {"plain <ascii/>", true},
        {"\xC3\xA9", true},
        {"\xE4\xB8\xAD", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xE9", false},
        {"\xC3", false},
        {"\xC3\x41", false},
        {"\xE4\xB8", false},
        {"\xF8\x80\x80\x80\x80", false},
        {"\xFF", false},
        {"\x80\x80", true},          // a stray continuation byte leads a pair
        {"\xB8\x80", true},          // so does any lead up to 0xDF
        {"\xA0\xA0\xA0", false},     // one further byte, then one cut off
        {"\xEF\x80\x80", true},
        {"\xF7\x80\x80\x80", true},
        {"\xF7\x80\x80", false},
        {"\xC0\x80", true},          // overlong forms pass
        {"\xF4\x90\x80\x80", true},  // so do values above U+10FFFF
        {std::string("a\0\xE9", 3), true}, // a zero byte ends the test
        {std::string("\xC3\0", 2), false},
    };
    // The lead byte alone fixes how many bytes must follow: one up to 0xDF, two up to 0xEF, three
    // up to 0xF7, and from 0xF8 on the text is refused. With E4 B8 the second following byte is
    // missing, so the answer is false.
    for (const Case& c : cases)
        EXPECT_EQ(XmlDocument::DetectUtf8(c.bytes.data(), static_cast<int>(c.bytes.size())), c.utf8)
            << testing::PrintToString(c.bytes);
}

// An empty name gives 0 and an unknown one gives -1, so the two can be told apart. Letter case
// makes no difference for names such as Shift_JIS, but it does between UTF-32 and utf-32. Names
// are not trimmed: utf-8 with a space behind it is unknown.
TEST(XmlEncodingRulesTest, EncodingNamesGiveCodePages) {
    struct Case {
        const wchar_t* name;
        int codePage;
    };
    const Case cases[] = {
        {L"", 0},
        {L"UTF-8", 65001},
        {L"utf8", 65001},
        {L"GB2312", 936},
        {L"gbk", 936},
        {L"Shift_JIS", 932},
        {L"SHIFT_JIS", 932},
        {L"shifft_jis", 932},
        {L"UTF-16LE", 1200},
        {L"UTF-16BE", 1201},
        {L"UTF-32", 65005},
        {L"UTF-32BE", 65005},
        {L"utf-32", 12000},
        {L"ISO-8859-1", 28591},
        {L"iso_8859-15", 28605},
        {L"x-mac-ce", 10029},
        {L"_iso-2022-jp$sio", 50222},
        {L"extended_unix_code_packed_format_for_japanese", 20932},
        {L"windows-1252", 1252},
        {L"Big5", 950},
        {L"koi8-r", 20866},
        {L"utf-8 ", -1},
        {L"bogus", -1},
        {L"\u00E9", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetEncodingCodePage(c.name), c.codePage) << testing::PrintToString(std::wstring(c.name));
    // An overlong name has to come back as unknown, just like a short one.
    EXPECT_EQ(GetEncodingCodePage(std::wstring(100, L'a').c_str()), -1);
}

// The XML declaration counts only at the very first character; one space before it is enough to
// lose it. In HTML the first meta element with http-equiv Content-Type decides: if it has no
// charset, a later one is not consulted. The search ends at the closing head tag and at malformed
// markup. The value is returned as written, so a reference in it stays unresolved, but spaces
// around a charset are dropped.
TEST(XmlEncodingRulesTest, DeclaredEncodingComesFromTheDeclarationOrHtmlMeta) {
    struct Case {
        const wchar_t* text;
        const wchar_t* encoding;
    };
    const Case cases[] = {
        {L"<?xml version=\"1.0\" encoding=\"GB2312\"?><r/>", L"GB2312"},
        {L"<?XML Version='1.0' ENCODING='shift_jis'?>", L"shift_jis"},
        {L"<?xml version=\"1.0\"?><r/>", L""},
        {L"<?xml encoding=\"a&amp;b\"?>", L"a&amp;b"},
        {L" <?xml version=\"1.0\" encoding=\"GB2312\"?><r/>", L""},
        {L"<?xml-stylesheet href=\"a\"?><?xml encoding=\"x\"?>", L""},
        {L"<r encoding=\"x\"/>", L""},
        {L"<!-- c --><html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">", L"gb2312"},
        {L"<HTML><META HTTP-EQUIV=content-type CONTENT=\"text/html;CharSet = big5 \">", L"big5"},
        {L"<html><meta content=\"text/html; charset=x\"><meta http-equiv=\"Content-Type\" "
         L"content=\"text/html; charset=y\">",
         L"y"},
        {L"<html><head></head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">", L""},
        {L"<html><meta http-equiv=\"Content-Type\" content=\"text/html\"><meta http-equiv=\"Content-Type\" "
         L"content=\"charset=y\">",
         L""},
        {L"<html><1 x><meta http-equiv=\"Content-Type\" content=\"charset=y\">", L""},
        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(XmlDocument::GetDeclaredEncoding(c.text), c.encoding)
            << testing::PrintToString(std::wstring(c.text));
}

TEST(XmlEncodingRulesTest, Utf32ConvertsThroughSurrogatePairs) {
    const uint32_t values[] = {0x41, 0xE9, 0x1F600};
    // The size is 14 bytes, three whole values and two bytes of a cut-off fourth, which must be
    // ignored.
    TextConverter decoder(L"UTF-32", reinterpret_cast<const char*>(values), sizeof values + 2);
    // A call without a buffer only counts. The result is 1 + 1 + 2 = 4 units, because the last
    // value lies above 0xFFFF and needs a surrogate pair.
    int count = decoder.Convert(nullptr, L"UTF-16");
    ASSERT_EQ(count, 4);
    // Convert writes no terminator within the four units it is given, so the fifth, zeroed element
    // ends the string for the comparison.
    wchar_t text[5] = {};
    decoder.targetCapacity = count;
    EXPECT_EQ(decoder.Convert(text, L"UTF-16"), 4);
    EXPECT_STREQ(text, L"A\u00E9\U0001F600");

    const wchar_t source[] = L"A\U0001F600\xD800";
    // The length of 4 units covers the letter, the surrogate pair and the lone high surrogate,
    // without the terminator. They become three 32-bit values, and targetCapacity counts such
    // values, not bytes.
    TextConverter encoder(source, 4);
    ASSERT_EQ(encoder.Convert(nullptr, L"UTF-32LE"), 3);
    uint32_t encoded[3] = {};
    encoder.targetCapacity = 3;
    EXPECT_EQ(encoder.Convert(encoded, L"UTF-32LE"), 3);
    EXPECT_EQ(encoded[0], 0x41u);
    EXPECT_EQ(encoded[1], 0x1F600u);
    EXPECT_EQ(encoded[2], static_cast<uint32_t>('?')) << "a surrogate at the end";
}

TEST(XmlEncodingRulesTest, CodePageConversionReportsLostCharacters) {
    // The Thai letter at the end does not exist in windows-1252, while the accented one does as
    // 0xE9.
    const wchar_t text[] = L"a\u00E9\u0E01";
    TextConverter converter(text, 3);
    int count = converter.Convert(nullptr, L"windows-1252");
    ASSERT_EQ(count, 3);
    char bytes[4] = {};
    converter.targetCapacity = count + 1;
    EXPECT_EQ(converter.Convert(bytes, L"windows-1252"), 3);
    EXPECT_TRUE(converter.defaultUsed);
    // Only the first two bytes are compared; the third is the substitute for the lost letter.
    EXPECT_EQ(std::string(bytes, 2), "a\xE9");

    TextConverter utf8(text, 3);
    utf8.Convert(nullptr, L"UTF-8");
    EXPECT_FALSE(utf8.defaultUsed) << "UTF-8 holds every character";
}

} // namespace
