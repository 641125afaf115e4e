/*
 * Exercises XmlDocument's editing and saving through its public calls. The build tests add
 * elements and attributes, compare the resulting text exactly, and then usually re-parse that text
 * to check that the edited records agree with it. The position inside the document drives the
 * edits: an element is added relative to it, so tests find or enter an element first and leave it
 * to go back up. The save tests write into a temporary folder and compare raw bytes, the result
 * markup and the flags, and several load the file again.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "FileBytes.h"
#include "TestEnvironment.h"
#include "XmlDocument.h"

namespace {

// Ends in a line break of its own, so the first element added behind it starts on a fresh line.
const wchar_t kDeclaration[] = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// The records of an edited document must describe its text as parsing it
// does: edits keep every start, length and link in step. Elements added in
// the middle carry later indexes, so the trees are compared in document order.
void ExpectRecordsMatchText(const XmlDocument& edited) {
    XmlDocument fresh(edited.GetText());
    // Equal counts let the one loop bound serve both trees. A failing ASSERT leaves this helper
    // but not the test that called it.
    ASSERT_EQ(fresh.GetRecordCount(), edited.GetRecordCount());
    // Two cursors are needed because the same element may have different indexes in the two
    // documents. Both start at record 0, which stands for the document itself.
    uint32_t a = 0, b = 0;
    for (uint32_t visited = 0; visited < fresh.GetRecordCount(); ++visited) {
        const ElementRecord& x = *fresh.GetRecord(a);
        const ElementRecord& y = *edited.GetRecord(b);
        ASSERT_EQ(x.start, y.start) << "element " << visited;
        ASSERT_EQ(x.length, y.length) << "element " << visited;
        ASSERT_EQ(x.StartTagLength(), y.StartTagLength()) << "element " << visited;
        ASSERT_EQ(x.EndTagLength(), y.EndTagLength()) << "element " << visited;
        ASSERT_EQ(x.Level(), y.Level()) << "element " << visited;
        // Index values can't be compared between the documents, so this checks that both or
        // neither have a child. The descent below relies on it when it takes y.firstChild.
        ASSERT_EQ(x.firstChild == 0, y.firstChild == 0) << "element " << visited;
        // The previous links are compared through the start offsets of the records they lead to,
        // again because the indexes may differ.
        ASSERT_EQ(fresh.GetRecord(x.previous)->start, edited.GetRecord(y.previous)->start) << "element " << visited;
        // Next in document order: first child, else the next sibling of the
        // element or of its nearest ancestor that has one.
        if (x.firstChild) {
            a = x.firstChild;
            b = y.firstChild;
            continue;
        }
        // Climbs from a last sibling until some ancestor has a next one. Both cursors must climb
        // in step, so the edited tree has to run out of siblings at the same levels. Reaching
        // index 0 means the whole tree was walked.
        while (a && !fresh.GetRecord(a)->next) {
            ASSERT_TRUE(b && !edited.GetRecord(b)->next);
            a = fresh.GetRecord(a)->parent;
            b = edited.GetRecord(b)->parent;
        }
        if (!a) break;
        a = fresh.GetRecord(a)->next;
        b = edited.GetRecord(b)->next;
    }
}

// Every line gets a line break, the last one included, so the expected text ends in \r\n just as
// the built text does.
std::wstring Lines(std::initializer_list<const wchar_t*> lines) {
    std::wstring text;
    for (const wchar_t* line : lines) text += std::wstring(line) + L"\r\n";
    return text;
}

TEST(XmlBuildTest, ElementsGoOnLinesOfTheirOwn) {
    XmlDocument document;
    document.SetText(kDeclaration);
    ASSERT_TRUE(document.AddElement(L"a"));
    EXPECT_EQ(std::wstring(document.GetText()), Lines({L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", L"<a/>"}));

    // Entering an empty element makes it the parent of the next addition, which turns <a/> into a
    // start and an end tag with the child between them.
    ASSERT_TRUE(document.EnterElement());
    ASSERT_TRUE(document.AddElement(L"b"));
    EXPECT_EQ(std::wstring(document.GetText()),
              Lines({L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", L"<a>", L"<b/>", L"</a>"}));
    // The position is on b after it was added, so c goes behind b and stays inside a.
    ASSERT_TRUE(document.AddElement(L"c"));
    EXPECT_EQ(std::wstring(document.GetText()),
              Lines({L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", L"<a>", L"<b/>", L"<c/>", L"</a>"}));
    ExpectRecordsMatchText(document);
    EXPECT_TRUE(XmlDocument(document.GetText()).IsWellFormed());
}

TEST(XmlBuildTest, SetAttributeWritesAndReplacesValues) {
    XmlDocument document;
    document.SetText(kDeclaration);
    document.AddElement(L"a");
    document.EnterElement();
    document.AddElement(L"b");
    // The index is kept across later edits: adding c and widening tags must not change which
    // element it names.
    uint32_t b = document.GetCurrent();
    document.AddElement(L"c");
    uint32_t c = document.GetCurrent();
    // Set before b is widened, so that reading it back at the end goes through offsets that have
    // moved since.
    ASSERT_TRUE(document.SetAttribute(c, L"id", L"C"));

    ASSERT_TRUE(document.SetAttribute(b, L"x", L"1"));
    EXPECT_NE(document.GetText().Find(L"<b x=\"1\"/>"), -1);
    // Replacing a value must escape the quotes, since the value is written between double quotes.
    // The new text is longer than the old, so everything behind it shifts.
    ASSERT_TRUE(document.SetAttribute(b, L"x", L"say \"hi\""));
    EXPECT_NE(document.GetText().Find(L"<b x=\"say &quot;hi&quot;\"/>"), -1);
    ASSERT_TRUE(document.SetAttribute(b, L"y", L"<&>"));
    EXPECT_NE(document.GetText().Find(L"<b x=\"say &quot;hi&quot;\" y=\"&lt;&amp;&gt;\"/>"), -1);

    EXPECT_STREQ(document.GetAttributeAt(c, L"id"), L"C") << "the edit moved the element behind it";
    // Reading undoes the escaping: the text holds &quot; while the caller gets plain quotes.
    EXPECT_STREQ(document.GetAttributeAt(b, L"x"), L"say \"hi\"");
    ExpectRecordsMatchText(document);
}

TEST(XmlBuildTest, SetAttributeFitsIntoExistingTags) {
    struct Case {
        const wchar_t* text;
        const wchar_t* name;
        const wchar_t* edited;
    };
    // A name without a value gains one, and unquoted or single-quoted values become double-quoted
    // while their neighbours stay as they were. Spaces around the equals sign survive. A new
    // attribute goes right behind the last one, or behind the tag name if there is none, and ahead
    // of any white space that precedes the closing > or />.
    const Case cases[] = {
        {L"<r><k flag></k></r>", L"flag", L"<r><k flag=\"1\"></k></r>"},
        {L"<r><k a=7 b='x'></k></r>", L"a", L"<r><k a=\"1\" b='x'></k></r>"},
        {L"<r><k a=7 b='x'></k></r>", L"b", L"<r><k a=7 b=\"1\"></k></r>"},
        {L"<r><k a = \"7\" /></r>", L"a", L"<r><k a = \"1\" /></r>"},
        {L"<r><k a=\"7\" /></r>", L"z", L"<r><k a=\"7\" z=\"1\" /></r>"},
        {L"<r><k\r\n  a=\"7\"\r\n></k></r>", L"z", L"<r><k\r\n  a=\"7\" z=\"1\"\r\n></k></r>"},
        {L"<r><k/></r>", L"z", L"<r><k z=\"1\"/></r>"},
    };
    for (const Case& c : cases) {
        XmlDocument document(c.text);
        ASSERT_TRUE(document.FindElement(L"r"));
        ASSERT_TRUE(document.EnterElement());
        ASSERT_TRUE(document.FindElement(L"k"));
        ASSERT_TRUE(document.SetAttribute(document.GetCurrent(), c.name, L"1"));
        EXPECT_STREQ(document.GetText(), c.edited) << testing::PrintToString(std::wstring(c.text));
        // Read through the current position, which must still be on k after its tag changed
        // length.
        EXPECT_STREQ(document.GetAttribute(c.name), L"1");
        ExpectRecordsMatchText(document);
    }
}

TEST(XmlBuildTest, SetAttributeNeedsAnElementPosition) {
    XmlDocument document(L"<r><a/></r>");
    ASSERT_TRUE(document.FindElement(L"r"));
    // Index 0 is the document's own record, which has no tag to write into, even though the
    // position is on r here.
    EXPECT_FALSE(document.SetAttribute(0, L"x", L"1"));
    ASSERT_TRUE(document.EnterElement());
    // Index 1 lies within the three records, but after EnterElement no child has been selected
    // yet, and the call is refused for that reason.
    EXPECT_FALSE(document.SetAttribute(1, L"x", L"1")) << "the position is no element";
    // Far beyond the last record, so the index has to be checked before it is used.
    EXPECT_FALSE(document.SetAttribute(99, L"x", L"1"));
    EXPECT_STREQ(document.GetText(), L"<r><a/></r>");
}

TEST(XmlBuildTest, AnAttributeThatWouldOverflowTheTagIsRefused) {
    XmlDocument document(L"<r/>");
    ASSERT_TRUE(document.FindElement(L"r"));
    // The value alone is as long as the longest start tag allowed. With the name, quotes and
    // brackets around it the tag must exceed the limit.
    std::wstring huge(ElementRecord::kMaxStartTagLength, L'v');
    EXPECT_FALSE(document.SetAttribute(document.GetCurrent(), L"x", huge.c_str()));
    // The refusal has to come before the text is touched, or a half-made edit would remain.
    EXPECT_STREQ(document.GetText(), L"<r/>");
    EXPECT_FALSE(document.AddElement(L"")) << "an element needs a name";
}

TEST(XmlBuildTest, NamesThatWouldBreakTheMarkupAreRefused) {
    XmlDocument document(L"<r/>");
    ASSERT_TRUE(document.FindElement(L"r"));
    uint32_t r = document.GetCurrent();
    for (const wchar_t* name : {L"a<b", L"a>", L"a/b", L"/", L"a\"", L"a=b", L"a b", L"a\tb", L"a\r\nb", L"a?b", L"?xml",
                                L"a!b", L"!--", L"a;b", L"a\\b", L"a'b", L"1a", L"9", L"-a", L".a", L"a&b", L"a#b",
                                L"a(b)", L"a*", L"a,b", L"a[1]", L"a{b}", L"a|b", L"a%b", L"a@b", L"a$b", L"a+b"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        EXPECT_FALSE(document.SetAttribute(r, name, L"1"));
        EXPECT_FALSE(document.AddElement(name));
        // A refused name must leave both text and position alone, which also gives the next name
        // in the list the same starting state.
        EXPECT_STREQ(document.GetText(), L"<r/>");
        EXPECT_EQ(document.GetCurrent(), r);
    }
    // Names beyond ASCII, and with the punctuation XML names take, are fine.
    ASSERT_TRUE(document.SetAttribute(r, L"_a1", L"v"));
    ASSERT_TRUE(document.SetAttribute(r, L"x:\u540D-1", L"v"));
    // Without entering r first, the new element would not become its child.
    ASSERT_TRUE(document.EnterElement());
    ASSERT_TRUE(document.AddElement(L"k.\u952E_2", XmlDocument::AddNoLineBreak));
    EXPECT_STREQ(document.GetText(), L"<r _a1=\"v\" x:\u540D-1=\"v\"><k.\u952E_2/></r>");
    ExpectRecordsMatchText(document);
}

TEST(XmlBuildTest, WithoutLineBreaksAnEmptyParentOpensOnOneLine) {
    XmlDocument document(L"<p/>");
    ASSERT_TRUE(document.FindElement(L"p"));
    ASSERT_TRUE(document.EnterElement());
    // The flag suppresses the breaks around the child as well as those between the parent's tags,
    // so <p/> opens to <p><c/></p>.
    ASSERT_TRUE(document.AddElement(L"c", XmlDocument::AddNoLineBreak));
    EXPECT_STREQ(document.GetText(), L"<p><c/></p>");
    ASSERT_TRUE(document.AddElement(L"d", XmlDocument::AddNoLineBreak));
    EXPECT_STREQ(document.GetText(), L"<p><c/><d/></p>");
    ExpectRecordsMatchText(document);
}

TEST(XmlBuildTest, ElementsJoinParsedDocuments) {
    struct Case {
        const wchar_t* text;
        const wchar_t* after; // the sibling to add behind, or null for the parent's end
        const wchar_t* edited;
    };
    // An empty parent gets a break after its start tag. Where the preceding sibling already ends
    // its line, the new element simply takes the next one. Where something follows on the same
    // line, no break is put in front, just one behind: <a/>text becomes <a/><n/>, a break, then
    // text. A sibling with children is passed as a whole, so <n/> lands behind </a>.
    const Case cases[] = {
        {L"<r></r>", nullptr, L"<r>\r\n<n/>\r\n</r>"},
        {L"<r>\r\n<a/>\r\n</r>\r\n", L"a", L"<r>\r\n<a/>\r\n<n/>\r\n</r>\r\n"},
        {L"<r>\r\n<a/>\r\n</r>\r\n", nullptr, L"<r>\r\n<a/>\r\n<n/>\r\n</r>\r\n"},
        {L"<r><a/>text</r>", L"a", L"<r><a/><n/>\r\ntext</r>"},
        {L"<r><a><x/></a><b/></r>", L"a", L"<r><a><x/></a><n/>\r\n<b/></r>"},
    };
    for (const Case& c : cases) {
        XmlDocument document(c.text);
        ASSERT_TRUE(document.FindElement(L"r"));
        ASSERT_TRUE(document.EnterElement());
        // When this is skipped, no child is selected and the element is added behind the parent's
        // last child.
        if (c.after) ASSERT_TRUE(document.FindElement(c.after));
        ASSERT_TRUE(document.AddElement(L"n"));
        EXPECT_STREQ(document.GetText(), c.edited) << testing::PrintToString(std::wstring(c.text));
        EXPECT_TRUE(XmlDocument(document.GetText()).IsWellFormed());
        ExpectRecordsMatchText(document);
    }
}

TEST(XmlBuildTest, ALargeDocumentStaysInStep) {
    XmlDocument document;
    document.SetText(kDeclaration);
    document.AddElement(L"layout");
    document.EnterElement();
    for (int row = 0; row < 40; ++row) {
        // From the second round on, the position is on the row just left, so the new row becomes
        // its next sibling.
        document.AddElement(L"row");
        document.SetAttribute(document.GetCurrent(), L"index", std::to_wstring(row).c_str());
        document.EnterElement();
        for (int key = 0; key < 30; ++key) {
            document.AddElement(L"key");
            document.SetAttribute(document.GetCurrent(), L"code", std::to_wstring(key).c_str());
        }
        // Without this the next row would be nested inside the current one.
        document.LeaveElement();
    }
    // An edit early in the text moves everything behind it.
    document.LeaveElement();
    // Inserts 33 characters: 25 for the value and 8 for the space, name, equals sign and quotes.
    // The layout element grows by that much and each row and key starts that much later.
    ASSERT_TRUE(document.SetAttribute(document.GetCurrent(), L"name", L"a longer name than before"));
    // One record for the document, one for layout, 40 rows and 1200 keys make 1242.
    EXPECT_EQ(document.GetRecordCount(), 1u + 1 + 40 + 40 * 30);
    ExpectRecordsMatchText(document);
}

// Gives each test a folder made in SetUp. PathOf merely joins the strings, so the folder name has
// to end in a separator for the files to land inside it.
class XmlSaveTest : public testing::Test {
protected:
    void SetUp() override { folder_ = TestEnvironment::MakeTempFolder(L"xml-save"); }
    std::wstring PathOf(const wchar_t* name) const { return folder_ + name; }
    std::wstring folder_;
};

// Built the way the profile export builds its file.
void BuildProfile(XmlDocument& document, const wchar_t* profileName) {
    document.SetText(kDeclaration);
    document.AddElement(L"profile");
    document.EnterElement();
    document.AddElement(L"profileinfo");
    document.SetAttribute(document.GetCurrent(), L"name", profileName);
    // profileinfo was never entered, so keyitems becomes its sibling.
    document.AddElement(L"keyitems");
    document.EnterElement();
    document.AddElement(L"item");
    const wchar_t* item[][2] = {{L"fn_layer", L"0"},      {L"key_code", L"41"},    {L"layout_value", L"0"},
                                {L"layout_desc", L"Esc"}, {L"macro_type", L"3"},   {L"macro_value", L"7"},
                                {L"macro_value2", L"0"},  {L"macro_value3", L"0"}, {L"macro_desc", L"Combo"}};
    // The attributes appear in the text in the order of the array, which the byte comparison
    // depends on.
    for (auto& attribute : item) document.SetAttribute(document.GetCurrent(), attribute[0], attribute[1]);
    // Back on keyitems, so that macroinfo follows it instead of joining its items.
    document.LeaveElement();
    document.AddElement(L"macroinfo");
    const wchar_t* macro[][2] = {
        {L"name", L"Combo"}, {L"macro_id", L"7"}, {L"times", L"1"}, {L"type", L"0"}, {L"delaytime", L"10"}};
    for (auto& attribute : macro) document.SetAttribute(document.GetCurrent(), attribute[0], attribute[1]);
    // Entered after its attributes are set, because SetAttribute needs the position to be on an
    // element.
    document.EnterElement();
    document.AddElement(L"macroitems");
    document.EnterElement();
    document.AddElement(L"item");
    const wchar_t* event[][2] = {{L"desc", L"A"}, {L"type", L"1"}, {L"value", L"4"}, {L"delay_time", L"10"}};
    for (auto& attribute : event) document.SetAttribute(document.GetCurrent(), attribute[0], attribute[1]);
    // Two levels were entered, so two are left: first to macroitems, then to macroinfo.
    document.LeaveElement();
    document.LeaveElement();
}

TEST_F(XmlSaveTest, ExchangeFileIsWrittenByteForByte) {
    XmlDocument document;
    BuildProfile(document, L"Gaming & more");
    std::wstring path = PathOf(L"profile.xml");
    ASSERT_TRUE(document.Save(path.c_str()));

    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<profile>\r\n"
        "<profileinfo name=\"Gaming &amp; more\"/>\r\n"
        "<keyitems>\r\n"
        "<item fn_layer=\"0\" key_code=\"41\" layout_value=\"0\" layout_desc=\"Esc\" macro_type=\"3\" "
        "macro_value=\"7\" macro_value2=\"0\" macro_value3=\"0\" macro_desc=\"Combo\"/>\r\n"
        "</keyitems>\r\n"
        "<macroinfo name=\"Combo\" macro_id=\"7\" times=\"1\" type=\"0\" delaytime=\"10\">\r\n"
        "<macroitems>\r\n"
        "<item desc=\"A\" type=\"1\" value=\"4\" delay_time=\"10\"/>\r\n"
        "</macroitems>\r\n"
        "</macroinfo>\r\n"
        "</profile>\r\n";
    EXPECT_EQ(FileBytes::Read(path), expected);
    // Both lengths can be the same number because this text is pure ASCII: one UTF-16 unit becomes
    // one UTF-8 byte.
    std::wstring records = L"<converted_from encoding=\"UTF-16\" length=\"" + std::to_wstring(expected.size()) +
                           L"\"/><write encoding=\"UTF-8\" length=\"" + std::to_wstring(expected.size()) + L"\"/>";
    EXPECT_EQ(std::wstring(document.GetResult()), records);
    EXPECT_EQ(document.GetFlags(), 0u);
}

TEST_F(XmlSaveTest, SavedFilesReadBackTheSame) {
    // Mixes characters that need escaping with ones that take two, three and four bytes in UTF-8.
    // The last is a surrogate pair in UTF-16.
    const wchar_t* name = L"a<b & \"c\" 'd' \u00E9\u4E2D\U0001F600";
    XmlDocument written;
    BuildProfile(written, name);
    std::wstring path = PathOf(L"round-trip.xml");
    ASSERT_TRUE(written.Save(path.c_str()));
    EXPECT_EQ(FileBytes::Read(path).substr(0, 5), "<?xml") << "UTF-8 without a byte-order mark";

    XmlDocument read;
    ASSERT_TRUE(read.Load(path.c_str()));
    EXPECT_STREQ(read.GetText(), written.GetText());
    ASSERT_TRUE(read.FindElement(L"profile"));
    ASSERT_TRUE(read.EnterElement());
    ASSERT_TRUE(read.FindElement(L"profileinfo"));
    EXPECT_STREQ(read.GetAttribute(L"name"), name);
    ASSERT_TRUE(read.FindElement(L"keyitems"));
    ASSERT_TRUE(read.EnterElement());
    ASSERT_TRUE(read.FindElement(L"item"));
    EXPECT_STREQ(read.GetAttribute(L"macro_desc"), L"Combo");
    // Returns from the item to keyitems, the level on which macroinfo is found.
    ASSERT_TRUE(read.LeaveElement());
    ASSERT_TRUE(read.FindElement(L"macroinfo"));
    EXPECT_STREQ(read.GetAttribute(L"delaytime"), L"10");
}

TEST_F(XmlSaveTest, MarksFromTheFlagsAreWritten) {
    // Ten UTF-16 units. In UTF-8 the accented letter takes two bytes, which makes the 11 in the
    // first case.
    const wchar_t text[] = L"<r v=\"\u00E9\"/>";
    struct Case {
        unsigned flags;
        std::string bytes;
        const wchar_t* result;
    };
    // The UTF-16 strings need an explicit size, as a plain literal would stop at its first zero
    // byte: 2 bytes of mark plus 10 units of 2 bytes give 22. The lengths in the result leave the
    // mark out and, for UTF-16, count units and not bytes.
    const Case cases[] = {
        {XmlDocument::BomUtf8, "\xEF\xBB\xBF<r v=\"\xC3\xA9\"/>",
         L"<bom/><converted_from encoding=\"UTF-16\" length=\"10\"/><write encoding=\"UTF-8\" length=\"11\"/>"},
        {XmlDocument::BomUtf16Le, std::string("\xFF\xFE<\0r\0 \0v\0=\0\"\0\xE9\0\"\0/\0>\0", 22),
         L"<bom/><write encoding=\"UTF-16LE\" length=\"10\"/>"},
        {XmlDocument::BomUtf16Be, std::string("\xFE\xFF\0<\0r\0 \0v\0=\0\"\0\xE9\0\"\0/\0>", 22),
         L"<bom/><endian_swap/><write encoding=\"UTF-16BE\" length=\"10\"/>"},
    };
    for (const Case& c : cases) {
        std::wstring path = PathOf(L"marked.xml");
        CString result;
        // SaveTextFile takes the flags by pointer and may change them, so it gets a copy to
        // compare with the case afterwards.
        unsigned flags = c.flags;
        ASSERT_TRUE(XmlDocument::SaveTextFile(path.c_str(), text, &result, &flags));
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(FileBytes::Read(path), c.bytes) << c.flags;
        EXPECT_STREQ(result, c.result) << c.flags;
    }
}

TEST_F(XmlSaveTest, DeclaredCodePageIsWrittenAndLossReported) {
    std::wstring path = PathOf(L"gb.xml");
    CString result;
    const wchar_t text[] = L"<?xml version=\"1.0\" encoding=\"GB2312\"?><r v=\"\u4E2D\u6587\"/>";
    // No flags are passed, so the encoding named in the declaration decides how the text is
    // written. Each of the two characters becomes two bytes.
    ASSERT_TRUE(XmlDocument::SaveTextFile(path.c_str(), text, &result));
    EXPECT_EQ(FileBytes::Read(path), "<?xml version=\"1.0\" encoding=\"GB2312\"?><r v=\"\xD6\xD0\xCE\xC4\"/>");
    EXPECT_EQ(result.Find(L"conversion_loss"), -1);

    // This Thai letter has no place in GB2312. The save still succeeds, and the loss is visible
    // just in the result.
    const wchar_t lossy[] = L"<?xml version=\"1.0\" encoding=\"GB2312\"?><r v=\"\u0E01\"/>";
    ASSERT_TRUE(XmlDocument::SaveTextFile(path.c_str(), lossy, &result));
    EXPECT_NE(result.Find(L"<conversion_loss/>"), -1) << result.GetString();
}

TEST_F(XmlSaveTest, Utf16DeclarationGetsAMarkSoItReadsBack) {
    XmlDocument document(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><r v=\"\u4E2D\"/>");
    std::wstring path = PathOf(L"utf16.xml");
    ASSERT_TRUE(document.Save(path.c_str()));
    EXPECT_EQ(FileBytes::Read(path).substr(0, 4), std::string("\xFF\xFE<\0", 4));
    // The document started without the flag. Save reports the mark it added by setting it here.
    EXPECT_EQ(document.GetFlags(), static_cast<unsigned>(XmlDocument::BomUtf16Le));

    XmlDocument read;
    ASSERT_TRUE(read.Load(path.c_str()));
    ASSERT_TRUE(read.FindElement(L"r"));
    EXPECT_STREQ(read.GetAttribute(L"v"), L"\u4E2D");
}

TEST_F(XmlSaveTest, Utf32DeclarationGetsAMarkSoItReadsBack) {
    const wchar_t* text = L"<?xml version=\"1.0\" encoding=\"UTF-32\"?><r v=\"\u00E9\u4E2D\U0001F600\"/>";
    XmlDocument document(text);
    std::wstring path = PathOf(L"utf32.xml");
    ASSERT_TRUE(document.Save(path.c_str()));
    std::string bytes = FileBytes::Read(path);
    // The mark takes four bytes and its first two equal the UTF-16LE mark, so the two zero bytes
    // after them tell the encodings apart.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\xFF\xFE\0\0<\0\0\0", 8));
    // wcslen counts the pair as two units, hence the minus one: 52 units are 51 values, and with
    // the mark that makes 4 + 4 * 51 = 208 bytes.
    EXPECT_EQ(bytes.size(), 4 + 4 * (std::wcslen(text) - 1)) << "the surrogate pair is one value";

    XmlDocument read;
    ASSERT_TRUE(read.Load(path.c_str())) << read.GetResult().GetString();
    EXPECT_STREQ(read.GetText(), text);
    ASSERT_TRUE(read.FindElement(L"r"));
    EXPECT_STREQ(read.GetAttribute(L"v"), L"\u00E9\u4E2D\U0001F600");
}

TEST_F(XmlSaveTest, EmptyTextAndUnwritablePaths) {
    std::wstring path = PathOf(L"empty.xml");
    CString result;
    ASSERT_TRUE(XmlDocument::SaveTextFile(path.c_str(), CString(), &result));
    // Empty text is no error: the file is created with no bytes, and the result names no encoding.
    EXPECT_STREQ(result, L"<write encoding=\"\" length=\"0\"/>");
    EXPECT_EQ(FileBytes::Read(path), "");

    XmlDocument document(L"<r/>");
    std::wstring missing = PathOf(L"no\\such\\folder\\r.xml");
    EXPECT_FALSE(document.Save(missing.c_str()));
    EXPECT_EQ(document.GetResult().Find(L"<file_error msg=\""), 0) << document.GetResult().GetString();
    // Windows reports error 3, path not found, when a folder on the way is missing. Error 2 would
    // mean that just the file was.
    EXPECT_NE(document.GetResult().Find(L"\" n=\"3\"/>"), -1) << document.GetResult().GetString();
}

} // namespace
