/*
 * Checks the XML parser and the cursor that walks over its result. Giving a document a text builds
 * a flat array of records in document order, where record 0 holds the whole text and the others
 * link to parent, first child and siblings by index. Parsing goes on after an error: each problem
 * is added to the result string with its offset, and the document counts as not well-formed. The
 * cursor then moves through the records with FindElement, EnterElement and LeaveElement, and
 * attributes are read from the tag at its position. Later tests cover the limits of the record
 * fields, escaping, and the format of the result string.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "XmlDocument.h"

namespace {

// Reports a missing record as a failed check and returns an all-zero one, so the checks behind it
// fail normally and do not dereference null. It is static because a reference to it is returned.
const ElementRecord& recordOf(const XmlDocument& document, uint32_t index) {
    const ElementRecord* record = document.GetRecord(index);
    EXPECT_NE(record, nullptr) << "no record " << index;
    static const ElementRecord none{};
    return record ? *record : none;
}

TEST(XmlParseTest, RecordsHoldWhereEachElementLies) {
    XmlDocument document(L"<a><b/></a>");
    EXPECT_TRUE(document.IsWellFormed());
    EXPECT_STREQ(document.GetResult(), L"");
    ASSERT_EQ(document.GetRecordCount(), 3u);

    // The text is 3 + 4 + 4 = 11 characters long. Record 0 spans all of it and record 1, the root,
    // happens to span the same range. An empty element such as b counts its whole tag as start tag
    // and has an end tag length of 0.
    const ElementRecord& holder = recordOf(document, 0);
    EXPECT_EQ(holder.length, 11u);
    EXPECT_EQ(holder.firstChild, 1u);

    const ElementRecord& a = recordOf(document, 1);
    EXPECT_EQ(a.start, 0u);
    EXPECT_EQ(a.length, 11u);
    EXPECT_EQ(a.StartTagLength(), 3u);
    EXPECT_EQ(a.EndTagLength(), 4u);
    EXPECT_EQ(a.Level(), 0u);
    EXPECT_EQ(a.firstChild, 2u);

    const ElementRecord& b = recordOf(document, 2);
    EXPECT_EQ(b.start, 3u);
    EXPECT_EQ(b.length, 4u);
    EXPECT_EQ(b.StartTagLength(), 4u);
    EXPECT_EQ(b.EndTagLength(), 0u);
    EXPECT_EQ(b.Level(), 1u);
    EXPECT_EQ(b.parent, 1u);
    EXPECT_TRUE(b.Has(ElementRecord::kFirstChild));
    EXPECT_EQ(b.previous, 2u) << "a first child's previous is the last child";
}

TEST(XmlParseTest, SiblingsLinkBothWays) {
    XmlDocument document(L"<r><a/><b/><c/></r>");
    ASSERT_TRUE(document.IsWellFormed());
    // Records are numbered in document order, so r is 1 and a, b and c are 2, 3 and 4. A next of 0
    // ends the list, which works because record 0 can never be a sibling. The first child points
    // back to the last one, so the end of the list is reached in one step.
    const ElementRecord& a = recordOf(document, 2);
    EXPECT_EQ(a.next, 3u);
    EXPECT_EQ(a.previous, 4u);
    EXPECT_EQ(recordOf(document, 3).previous, 2u);
    EXPECT_EQ(recordOf(document, 4).next, 0u);
    EXPECT_FALSE(recordOf(document, 3).Has(ElementRecord::kFirstChild));
}

TEST(XmlParseTest, WellFormedNeedsOneRootAndNothingBroken) {
    // In the unended records, offset is where the open tag starts. offset2 is where the name in
    // the closing tag of the outer element starts, or the end of the text if nothing closes it.
    // For the b inside a, the end tag starts at 6 and its name at 8. An unquoted value takes the
    // slash with it, so x=1/ leaves its tag open, while the quoted form closes itself.
    struct Case {
        const wchar_t* text;
        bool wellFormed;
        const wchar_t* result;
    };
    const Case cases[] = {
        {L"<a/><b/>", false, L"<root_has_sibling/>"},
        {L"<?xml version=\"1.0\"?><!-- only a comment -->", false, L"<no_root_element/>"},
        {L"", false, L""},
        {L"<a><b></a>", false, L"<unended_start_tag tagname=\"b\" offset=\"3\" offset2=\"8\"/>"},
        {L"<r></x></r>", false, L"<lone_end_tag tagname=\"x\" offset=\"3\"/>"},
        {L"<r><a x=1/></r>", false, L"<unended_start_tag tagname=\"a\" offset=\"3\" offset2=\"13\"/>"},
        {L"<r><a x=\"1\"/></r>", true, L""},
        {L"<r a=\"x>y\" b='<'/>", true, L""},
        {L"<r><!-- <x> --><![CDATA[ <y> ]]></r>", true, L""},
        {L"<?xml version=\"1.0\"?>\r\n<!DOCTYPE r [<!ELEMENT r ANY><!ATTLIST r a CDATA \"x>y\"><!-- > -->]>\r\n<r/>",
         true, L""},
        {L"<r>text &amp; more<?pi <x>?></r>\r\n", true, L""},
        {L"<r><a/></R>", false, L"<lone_end_tag tagname=\"R\" offset=\"7\"/>"
                                L"<unended_start_tag tagname=\"r\" offset=\"0\" offset2=\"11\"/><root_has_sibling/>"},
    };
    for (const Case& c : cases) {
        XmlDocument document(c.text);
        EXPECT_EQ(document.IsWellFormed(), c.wellFormed) << testing::PrintToString(std::wstring(c.text));
        EXPECT_STREQ(document.GetResult(), c.result) << testing::PrintToString(std::wstring(c.text));
    }
}

TEST(XmlParseTest, MalformedMarkupIsRecordedAndSkipped) {
    // The offsets point at the opening bracket of the broken markup. An unterminated start tag
    // gets no record, so the text has no root either. An open quote swallows everything up to the
    // end of the text, which is why the closing tag behind it is not seen. In the document type
    // case the outer error is noted before the inner one at 13.
    struct Case {
        const wchar_t* text;
        const wchar_t* result;
    };
    const Case cases[] = {
        {L"<r><1x/></r>", L"<first_tag_syntax offset=\"3\"/>"},
        {L"<r>< r/></r>", L"<first_tag_syntax offset=\"3\"/>"},
        {L"<r><!x></r>", L"<exclamation_tag_syntax offset=\"3\"/>"},
        {L"<r><!-x></r>", L"<comment_tag_syntax offset=\"3\"/>"},
        {L"<r><![x]></r>", L"<cdata_section_syntax offset=\"3\"/>"},
        {L"<!DOCTYPE r [<!X>]><r/>", L"<doctype_tag_syntax offset=\"0\"/><exclamation_tag_syntax offset=\"13\"/>"},
        {L"<r", L"<unterminated_tag_syntax type=\"start_tag\" offset=\"0\"/><no_root_element/>"},
        {L"<r a=\"x></r>", L"<unterminated_tag_syntax type=\"start_tag\" offset=\"0\"/><no_root_element/>"},
        {L"<r></r", L"<unterminated_tag_syntax type=\"end_tag\" offset=\"3\"/>"
                    L"<unended_start_tag tagname=\"r\" offset=\"0\" offset2=\"6\"/>"},
        {L"<r/><!-- x", L"<unterminated_tag_syntax type=\"comment\" offset=\"4\"/>"},
        {L"<r/><![CDATA[ x", L"<unterminated_tag_syntax type=\"cdata_section\" offset=\"4\"/>"},
        {L"<r/><?pi x", L"<unterminated_tag_syntax type=\"processing_instruction\" offset=\"4\"/>"},
        {L"<r/><!DOCTYPE r [", L"<unterminated_tag_syntax type=\"document_type\" offset=\"4\"/>"},
        {L"<r/><1 'x", L"<first_tag_syntax offset=\"4\"/><unterminated_tag_syntax type=\"tag\" offset=\"4\"/>"},
    };
    for (const Case& c : cases) {
        XmlDocument document(c.text);
        EXPECT_FALSE(document.IsWellFormed()) << testing::PrintToString(std::wstring(c.text));
        EXPECT_STREQ(document.GetResult(), c.result) << testing::PrintToString(std::wstring(c.text));
    }
    // The element behind the malformed node is still found.
    XmlDocument document(L"<r><1x/><k/></r>");
    ASSERT_TRUE(document.FindElement(L"r"));
    ASSERT_TRUE(document.EnterElement());
    EXPECT_TRUE(document.FindElement(L"k"));
    // The flag for broken content sits on the element that directly contains it, and record 0
    // carries the one for the whole document.
    EXPECT_TRUE(recordOf(document, 1).Has(ElementRecord::kContentIllFormed));
    EXPECT_TRUE(recordOf(document, 0).Has(ElementRecord::kDocumentIllFormed));
}

TEST(XmlParseTest, ChildrenOfAnElementWithoutEndTagMoveUp) {
    XmlDocument document(L"<r><a><b/><c/></r>");
    EXPECT_FALSE(document.IsWellFormed());
    // When r closes, a is still open. It is cut down to its start tag and loses its children, and
    // b and c become its siblings under r. That is why the loop below finds all three names on one
    // level, in document order.
    const ElementRecord& a = recordOf(document, 2);
    EXPECT_TRUE(a.Has(ElementRecord::kNoEndTag));
    EXPECT_EQ(a.length, a.StartTagLength());
    EXPECT_EQ(a.firstChild, 0u);
    EXPECT_EQ(recordOf(document, 1).length, 18u) << "r still closes at its own end tag";

    ASSERT_TRUE(document.FindElement(L"r"));
    ASSERT_TRUE(document.EnterElement());
    for (const wchar_t* name : {L"a", L"b", L"c"}) EXPECT_TRUE(document.FindElement(name)) << name;
    // An empty name matches any element, so false here means that nothing follows c.
    EXPECT_FALSE(document.FindElement(L""));
}

TEST(XmlParseTest, ManyUnendedElementsCloseInOnePass) {
    // Each element would otherwise move all the ones inside it again.
    std::wstring text;
    for (int i = 0; i < 60000; ++i) text += L"<a>";
    XmlDocument document(text.c_str());
    EXPECT_FALSE(document.IsWellFormed());
    // One record for each element and one for the whole text.
    EXPECT_EQ(document.GetRecordCount(), 60001u);
    uint32_t count = 0;
    while (document.FindElement(L"a")) ++count;
    EXPECT_EQ(count, 60000u) << "all of them end up side by side at the top";
    // Every element here lacks its end tag, but the result stops growing once it has reached its
    // limit, so it does not hold 60000 entries.
    EXPECT_GE(document.GetResult().GetLength(), XmlDocument::kMaxResultLength);
}

TEST(XmlParseTest, EndTagsCloseTheSameElementAtAnyDepth) {
    // An end tag closes the innermost open element of its name, or of a name
    // that goes on with "=", "[" or "]" behind it. Deep inside other
    // elements the search for it must find what it finds near the top.
    struct Case {
        // The end tag a closes an open a=1, because the name goes on with an equals sign, but not
        // ab or a-b. The end tag a[ does not close a[2], since the next character is a 2. When
        // both elements fit, the inner one is closed.
        const wchar_t* outer;
        const wchar_t* inner;
        const wchar_t* end;
        int closed; // 1 outer, 2 inner, 0 none
    };
    const Case cases[] = {
        {L"a", L"b", L"a", 1},       {L"a", L"b", L"b", 2},        {L"a", L"a", L"a", 2},
        {L"a=1", L"b", L"a", 1},     {L"a[1]", L"b", L"a", 1},     {L"a[1]", L"b", L"a[1", 1},
        {L"a[1]", L"b", L"a[1]", 1}, {L"a]", L"b", L"a", 1},       {L"a[[", L"b", L"a[", 1},
        {L"ab", L"b", L"a", 0},      {L"a-b", L"c", L"a", 0},      {L"a", L"c", L"ab", 0},
        {L"a[2]", L"a=1", L"a[", 0}, {L"a=1", L"a[2]", L"a", 2},   {L"x", L"a==", L"a=", 2},
        {L"a=1", L"a", L"a=1", 1},   {L"\u4E2D", L"b", L"\u4E2D", 1}, {L"b", L"a", L"", 0},
    };
    for (const Case& c : cases) {
        // The fillers stay open between the pair and the end tag, so the same answer is required
        // with 0, 3 and 40 elements lying in between.
        for (int fillers : {0, 3, 40}) {
            std::wstring text = L"<" + std::wstring(c.outer) + L"><" + c.inner + L">";
            for (int i = 0; i < fillers; ++i) text += L"<f>";
            text += L"</" + std::wstring(c.end) + L">";
            XmlDocument document(text.c_str());
            SCOPED_TRACE(testing::PrintToString(text));
            // Two characters before the name and one behind it.
            int endTag = static_cast<int>(std::wcslen(c.end)) + 3;
            EXPECT_EQ(recordOf(document, 1).EndTagLength(), c.closed == 1 ? endTag : 0);
            EXPECT_EQ(recordOf(document, 2).EndTagLength(), c.closed == 2 ? endTag : 0);
            // The stray tag is met before the end of the text, where the open elements are
            // reported, so its record comes first in the result.
            bool lone = document.GetResult().Find(L"<lone_end_tag") == 0;
            EXPECT_EQ(lone, c.closed == 0) << document.GetResult().GetString();
        }
    }
}

TEST(XmlParseTest, StrayEndTagsUnderDeepNestingAreMatchedInBoundedTime) {
    // 64 Mi characters: the deepest nesting a record can hold, then stray end
    // tags. Comparing every end tag with every open element would take about
    // a million million comparisons and not finish within the test's time.
    constexpr int kDepth = static_cast<int>(ElementRecord::kMaxLevel);
    constexpr size_t kLength = size_t{64} << 20;
    std::wstring text;
    // Reserving the full size once avoids copying a text of this size each time it grows.
    text.reserve(kLength);
    for (int i = 0; i < kDepth; ++i) text += L"<a>";
    // All stray tags begin here, so this is the offset the first error must name.
    size_t strayStart = text.size();
    while (text.size() + 4 * (kDepth + 1) <= kLength) text += L"</b>";
    // The loop above stopped while there was still room for these closing tags, four characters
    // each, so the text stays within 64 Mi characters.
    for (int i = 0; i < kDepth; ++i) text += L"</a>";

    XmlDocument document(text.c_str());
    EXPECT_FALSE(document.IsWellFormed());
    EXPECT_EQ(document.GetResult().Find(L"<lone_end_tag tagname=\"b\" offset=\"" +
                                        CString(std::to_wstring(strayStart).c_str()) + L"\"/>"),
              0)
        << document.GetResult().Left(200).GetString();
    // Stray end tags add no records: there is one for each opened element and one for the whole
    // text.
    EXPECT_EQ(document.GetRecordCount(), static_cast<uint32_t>(kDepth) + 1);
    const ElementRecord& root = recordOf(document, 1);
    EXPECT_EQ(root.EndTagLength(), 4u);
    // The last end tag closes the root, so its range covers the stray tags too.
    EXPECT_EQ(root.length, text.size());
    EXPECT_EQ(recordOf(document, kDepth).EndTagLength(), 4u) << "the innermost closes first";
    EXPECT_EQ(recordOf(document, kDepth).Level(), static_cast<uint32_t>(kDepth) - 1);
}

TEST(XmlParseTest, TagsLongerThanTheirRecordFieldAreNotWellFormed) {
    // The tag is the value plus 9 characters, 6 before it and 3 behind, so it exceeds the limit by
    // 9. The fitting case below takes those 9 off and lands exactly on the limit, which is still
    // allowed.
    std::wstring longStart = L"<r><a v=\"" + std::wstring(ElementRecord::kMaxStartTagLength, L'x') + L"\"/></r>";
    XmlDocument start(longStart.c_str());
    EXPECT_FALSE(start.IsWellFormed());
    EXPECT_STREQ(start.GetResult(), L"<tag_too_long offset=\"3\"/>");
    // What remains is the record of the whole text and the one of r; the long element is left out.
    EXPECT_EQ(start.GetRecordCount(), 2u) << "no record with a cut length";

    std::wstring fits = L"<r><a v=\"" + std::wstring(ElementRecord::kMaxStartTagLength - 9, L'x') + L"\"/></r>";
    XmlDocument fitting(fits.c_str());
    EXPECT_TRUE(fitting.IsWellFormed());
    EXPECT_EQ(recordOf(fitting, 2).StartTagLength(), ElementRecord::kMaxStartTagLength);

    // The end tag is the limit plus 4 characters long. It is refused, so a stays open until r
    // closes. The 1035 follows from a limit of 1023: 6 characters before the tag, 1027 for the tag
    // itself and 2 up to the name in the next end tag.
    std::wstring longEnd = L"<r><a></a" + std::wstring(ElementRecord::kMaxEndTagLength, L' ') + L"></r>";
    XmlDocument end(longEnd.c_str());
    EXPECT_FALSE(end.IsWellFormed());
    EXPECT_STREQ(end.GetResult(), L"<tag_too_long offset=\"6\"/>"
                                  L"<unended_start_tag tagname=\"a\" offset=\"3\" offset2=\"1035\"/>");
}

TEST(XmlParseTest, NestingDeeperThanTheLevelFieldIsNotWellFormed) {
    std::wstring text;
    // The loop runs one step past the deepest level, so its last element is the one that does not
    // fit. Its offset is 3 characters times 65536 elements before it, which is 196608.
    for (uint32_t i = 0; i <= ElementRecord::kMaxLevel + 1; ++i) text += L"<a>";
    for (uint32_t i = 0; i <= ElementRecord::kMaxLevel + 1; ++i) text += L"</a>";
    XmlDocument document(text.c_str());
    EXPECT_FALSE(document.IsWellFormed());
    EXPECT_NE(document.GetResult().Find(L"<nesting_too_deep offset=\"196608\"/>"), -1);
}

TEST(XmlParseTest, AttributesAreReadFromTheTag) {
    XmlDocument document(L"<r><k code=\"0x2A\" name='Esc' flag>x</k><e a = \"1\" b=2 c=\"&lt;&#x41;\"/></r>");
    ASSERT_TRUE(document.FindElement(L"r"));
    ASSERT_TRUE(document.EnterElement());
    ASSERT_TRUE(document.FindElement(L"k"));
    EXPECT_STREQ(document.GetAttribute(L"code"), L"0x2A");
    EXPECT_STREQ(document.GetAttribute(L"name"), L"Esc");
    // An attribute without a value returns its own name, so it can be told apart from a missing
    // one, which returns an empty string.
    EXPECT_STREQ(document.GetAttribute(L"flag"), L"flag");
    EXPECT_STREQ(document.GetAttribute(L"missing"), L"");
    EXPECT_STREQ(document.GetAttribute(L"Code"), L"") << "attribute names count letter case";
    EXPECT_STREQ(document.GetAttribute(L"k"), L"") << "the tag name is no attribute";
    EXPECT_STREQ(document.GetAttribute(L"co"), L"");

    // Remembers the index, so that the attribute of k can still be read by GetAttributeAt after
    // the cursor has moved on to e.
    uint32_t k = document.GetCurrent();
    ASSERT_TRUE(document.FindElement(L"e"));
    // The values of e cover spaces around the equals sign, a value without quotes, and references,
    // which are resolved when the value is read.
    EXPECT_STREQ(document.GetAttribute(L"a"), L"1");
    EXPECT_STREQ(document.GetAttribute(L"b"), L"2");
    EXPECT_STREQ(document.GetAttribute(L"c"), L"<A");
    EXPECT_STREQ(document.GetAttributeAt(k, L"name"), L"Esc");
    // Record 0 has no tag of its own and 99 lies beyond the array; both give an empty string.
    EXPECT_STREQ(document.GetAttributeAt(0, L"name"), L"");
    EXPECT_STREQ(document.GetAttributeAt(99, L"name"), L"");
}

TEST(XmlParseTest, FindElementOnlyMovesForward) {
    XmlDocument document(L"<config><keyboard id=\"1\"/><mode/><keyboard id=\"2\"/></config>");
    ASSERT_TRUE(document.FindElement(L"config"));
    ASSERT_TRUE(document.EnterElement());
    ASSERT_TRUE(document.FindElement(L"keyboard"));
    EXPECT_STREQ(document.GetAttribute(L"id"), L"1");
    ASSERT_TRUE(document.FindElement(L"mode"));
    ASSERT_TRUE(document.FindElement(L"keyboard"));
    EXPECT_STREQ(document.GetAttribute(L"id"), L"2");
    uint32_t second = document.GetCurrent();
    // The only mode element lies before the current one, and the search does not wrap around.
    EXPECT_FALSE(document.FindElement(L"mode"));
    EXPECT_EQ(document.GetCurrent(), second) << "a failed search leaves the position";
}

TEST(XmlParseTest, TagNamesMatchWholeAndWithLetterCase) {
    XmlDocument document(L"<r><keyboard/><key/></r>");
    ASSERT_TRUE(document.FindElement(L"r"));
    ASSERT_TRUE(document.EnterElement());
    EXPECT_FALSE(document.FindElement(L"Keyboard"));
    EXPECT_FALSE(document.FindElement(L"keyboar"));
    ASSERT_TRUE(document.FindElement(L"key"));
    EXPECT_EQ(document.GetCurrent(), 3u) << "\"key\" passes over <keyboard>";
    // Leaving and entering again does not start over at the first child. The position returns to
    // key, the third record, and the search goes on behind it, so the earlier keyboard is out of
    // reach.
    ASSERT_TRUE(document.LeaveElement());
    ASSERT_TRUE(document.EnterElement());
    EXPECT_FALSE(document.FindElement(L"keyboard")) << "the remembered child is <key>";
}

TEST(XmlParseTest, SearchNamesMayCarryPathsAndConditions) {
    struct Case {
        const wchar_t* name;
        bool found;
    };
    // Only the leading tag name is compared; what follows it must have the form of a path or
    // condition but is not evaluated. The text has a single item, yet item[2] finds it, and so
    // does a condition on x with another value. Incomplete forms such as item[ or item[@] find
    // nothing.
    const Case cases[] = {
        {L"", true},          {L"item", true},         {L"item/sub", true},       {L"item[2]", true},
        {L"item[@x]", true},  {L"item[@x=1 2]", true}, {L"item[name]", true},     {L"/item", false},
        {L"item x", false},   {L"item=", false},       {L"item[", false},         {L"item]", false},
        {L"item[@]", false},  {L"it", false},          {L"item[2][@x=y]", true},
    };
    for (const Case& c : cases) {
        // Each case needs a new document, because a successful search would leave the cursor on
        // the only element.
        XmlDocument document(L"<item x=\"1\"/>");
        EXPECT_EQ(document.FindElement(c.name), c.found) << testing::PrintToString(std::wstring(c.name));
    }
}

TEST(XmlParseTest, EnterAndLeaveRememberTheChild) {
    XmlDocument document(L"<r><a><x/></a><b/></r>");
    EXPECT_FALSE(document.FindElement(L"missing"));
    EXPECT_FALSE(document.EnterElement()) << "no current element at the top";
    EXPECT_FALSE(document.LeaveElement());

    ASSERT_TRUE(document.FindElement(L"r"));
    ASSERT_TRUE(document.EnterElement());
    // The records are r 1, a 2, x 3 and b 4. Entering makes r the parent and leaves no current
    // child, shown as 0, until a search finds one.
    EXPECT_EQ(document.GetParent(), 1u);
    EXPECT_EQ(document.GetCurrent(), 0u);
    EXPECT_STREQ(document.GetAttribute(L"any"), L"");
    ASSERT_TRUE(document.FindElement(L"a"));
    ASSERT_TRUE(document.LeaveElement());
    // Leaving makes the parent current again and keeps the child, here 2, so that the next
    // EnterElement can go back to it.
    EXPECT_EQ(document.GetCurrent(), 1u);
    EXPECT_EQ(document.GetChild(), 2u);
    ASSERT_TRUE(document.EnterElement());
    EXPECT_EQ(document.GetCurrent(), 2u) << "back at <a>";
    EXPECT_TRUE(document.FindElement(L"b"));
    EXPECT_TRUE(document.EnterElement()) << "an element without children can be entered";
    EXPECT_FALSE(document.FindElement(L""));
    EXPECT_TRUE(document.LeaveElement());
    EXPECT_EQ(document.GetCurrent(), 4u);

    document.SetText(L"<r/>");
    EXPECT_EQ(document.GetParent(), 0u) << "a new text resets the position";
    EXPECT_EQ(document.GetCurrent(), 0u);
}

TEST(XmlParseTest, UnescapingReadsReferences) {
    // A reference that cannot be resolved stays in the text as it was: unknown names, a zero or
    // empty number, a space inside, or no semicolon. The case of a name counts where two entities
    // differ by it, as with lArr and larr, but AMP is accepted as well. Numbers above 0xFFFF
    // become a surrogate pair. After an ampersand that leads nowhere, reading resumes at the next
    // character, so the reference behind it still resolves.
    struct Case {
        const wchar_t* text;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"&#x41;&#66;&lt;", L"AB<"},
        {L"&bogus;", L"&bogus;"},
        {L"& x;", L"& x;"},
        {L"&#0;", L"&#0;"},
        {L"&#x;", L"&#x;"},
        {L"&;", L"&;"},
        {L"&amp;&AMP;&quot;&apos;&gt;", L"&&\"'>"},
        {L"&eacute;&Eacute;&EACUTE;", L"\u00E9\u00C9\u00C9"},
        {L"&thetasym;&lArr;&larr;", L"\u03D1\u21D0\u2190"},
        {L"&#X1F600;&#128512;", L"\U0001F600\U0001F600"},
        {L"&toolongname;", L"&toolongname;"},
        {L"&\u00E9;", L"&\u00E9;"},
        {L"a&amp", L"a&amp"},
        {L"&&lt;", L"&<"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(XmlDocument::UnescapeText(c.text, static_cast<int>(wcslen(c.text))), c.expected)
            << testing::PrintToString(std::wstring(c.text));
    }
    EXPECT_STREQ(XmlDocument::UnescapeText(L"&lt;&gt;", 3), L"&lt") << "only the given length is read";
}

TEST(XmlParseTest, EscapingDiffersForTextAndAttributes) {
    // The flag chooses the attribute form, which also replaces both kinds of quotes. The text form
    // leaves quotes alone but still replaces the angle brackets and the ampersand.
    EXPECT_STREQ(XmlDocument::EscapeText(L"a<b & 'c'", true), L"a&lt;b &amp; &apos;c&apos;");
    EXPECT_STREQ(XmlDocument::EscapeText(L"\"x\" > 'y'", false), L"\"x\" &gt; 'y'");
    EXPECT_STREQ(XmlDocument::EscapeText(L"\"", true), L"&quot;");
    EXPECT_STREQ(XmlDocument::EscapeText(L"", true), L"");
}

TEST(XmlParseTest, ResultRecordsUseTheOptionsAttributeNames) {
    CString record;
    XmlDocument::AppendResult(record, L"bom", 0);
    // The option bits choose which attributes are written and under which name; the values come
    // from the text and the numbers behind them.
    XmlDocument::AppendResult(record, L"read", XmlDocument::ResultEncoding | XmlDocument::ResultLength, L"", 0);
    XmlDocument::AppendResult(record, L"file_error", XmlDocument::ResultMsg | XmlDocument::ResultN, L"a \"b\"", 2);
    XmlDocument::AppendResult(record, L"nulls_removed", XmlDocument::ResultCount, nullptr, 3);
    // The -1 stands for a number that is not given, so offset is left out while offset2 is
    // written.
    XmlDocument::AppendResult(record, L"x", XmlDocument::ResultType, L"t", -1, 9);
    // An update changes the earlier record in place: the empty encoding becomes UTF-8 and the
    // length stays. If no record has that name, as with absent, nothing is added.
    XmlDocument::AppendResult(record, L"read", XmlDocument::ResultUpdate | XmlDocument::ResultEncoding, L"UTF-8");
    XmlDocument::AppendResult(record, L"absent", XmlDocument::ResultUpdate | XmlDocument::ResultEncoding, L"x");
    EXPECT_STREQ(record, L"<bom/><read encoding=\"UTF-8\" length=\"0\"/>"
                         L"<file_error msg=\"a &quot;b&quot;\" n=\"2\"/><nulls_removed count=\"3\"/>"
                         L"<x type=\"t\" offset2=\"9\"/>");

    // When the record lacks the attribute, the update adds it behind the ones already there.
    CString update(L"<read length=\"5\"/>");
    XmlDocument::AppendResult(update, L"read", XmlDocument::ResultUpdate | XmlDocument::ResultEncoding, L"UTF-8");
    EXPECT_STREQ(update, L"<read length=\"5\" encoding=\"UTF-8\"/>");
}

TEST(XmlParseTest, ResultRecordStopsGrowingAtAThousandCharacters) {
    // The limit is checked before a record is added, not after. At 999 characters the 6 of the bom
    // record still go in, giving 1005, and the next one is dropped, so records are never cut in
    // the middle.
    CString record(std::wstring(999, L'x').c_str());
    XmlDocument::AppendResult(record, L"bom", 0);
    EXPECT_EQ(record.GetLength(), 1005);
    XmlDocument::AppendResult(record, L"bom", 0);
    EXPECT_EQ(record.GetLength(), 1005);

    std::wstring text = L"<r>";
    for (int i = 0; i < 200; ++i) text += L"</x>";
    XmlDocument document((text + L"</r>").c_str());
    EXPECT_GE(document.GetResult().GetLength(), XmlDocument::kMaxResultLength);
    // The margin of 64 leaves room for the one record that may cross the limit; each of these is
    // about 40 characters long.
    EXPECT_LT(document.GetResult().GetLength(), XmlDocument::kMaxResultLength + 64);
}

TEST(XmlParseTest, SetTextWithoutTextEmptiesTheDocument) {
    XmlDocument document(L"<r><a/></r>");
    EXPECT_TRUE(document.IsWellFormed());
    // A null text fails but still clears the previous one. The record of the whole text remains,
    // so the count is 1, and the document can be given a new text afterwards.
    EXPECT_FALSE(document.SetText(nullptr));
    EXPECT_STREQ(document.GetText(), L"");
    EXPECT_EQ(document.GetRecordCount(), 1u);
    EXPECT_FALSE(document.FindElement(L""));
    EXPECT_TRUE(document.SetText(L"<r/>"));
    EXPECT_TRUE(document.FindElement(L"r"));
}

} // namespace
