/*
 * Pins down the behaviour of the shared value types: the string with its copy-on-write buffer, the
 * font, theme and path settings, and the rectangle and point classes. The string and geometry
 * tests work on values of their own and don't depend on each other. The settings are static, so
 * the test that changes the font saves it first and puts it back.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "CString.h"
#include "Manager.h"

namespace {

TEST(CStringTest, CopiesShareUntilOneChanges) {
    CString original(L"Kestrel");
    CString copy(original);
    // Equal pointers prove that the copy shares the buffer; the append below must split it off
    // first.
    EXPECT_EQ(original.GetString(), copy.GetString());
    copy += L" 2";
    EXPECT_STREQ(original, L"Kestrel");
    EXPECT_STREQ(copy, L"Kestrel 2");
    copy.SetAt(0, L'k');
    EXPECT_STREQ(original, L"Kestrel");
}

TEST(CStringTest, FormatUsesWideStrings) {
    CString path;
    path.Format(L"db\\%s_data_v1.db", L"K87");
    EXPECT_STREQ(path, L"db\\K87_data_v1.db");
    path.AppendFormat(L"|%d|%04X", -7, 0xBEEF);
    EXPECT_STREQ(path, L"db\\K87_data_v1.db|-7|BEEF");
}

TEST(CStringTest, SearchAndSlicesClampToTheText) {
    CString text(L"a,b,,c");
    EXPECT_EQ(text.Find(L','), 1);
    EXPECT_EQ(text.Find(L",,"), 3);
    EXPECT_EQ(text.ReverseFind(L','), 4);
    EXPECT_EQ(text.Find(L'z'), -1);
    // The count is cut to the four characters left after index 2, and a negative count below gives
    // an empty string.
    EXPECT_STREQ(text.Mid(2, 100), L"b,,c");
    EXPECT_STREQ(text.Left(-3), L"");
    EXPECT_STREQ(text.Right(1), L"c");
    int start = 0;
    std::vector<CString> tokens;
    // Tokenize moves start along and makes it negative when nothing is left. The empty piece
    // between the two commas is skipped, hence three tokens.
    for (CString token = text.Tokenize(L",", start); start >= 0; token = text.Tokenize(L",", start))
        tokens.push_back(token);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_STREQ(tokens[2], L"c");
}

TEST(CStringTest, EditingOperations) {
    CString text(L"  Hello World  ");
    text.Trim();
    EXPECT_STREQ(text, L"Hello World");
    EXPECT_EQ(text.Replace(L"o", L"00"), 2);
    EXPECT_STREQ(text, L"Hell00 W00rld");
    EXPECT_EQ(text.Remove(L'0'), 4);
    // Removing the zeros left "Hell Wrld"; this makes "Hell-- Wrld", and the delete then drops
    // "He".
    text.Insert(4, L"--");
    text.Delete(0, 2);
    EXPECT_STREQ(text, L"ll-- Wrld");
    text.MakeUpper();
    EXPECT_EQ(text.CompareNoCase(L"LL-- wrld"), 0);
    EXPECT_TRUE(text == L"LL-- WRLD");
}

TEST(CStringTest, SelfAppendAndBuffers) {
    CString text(L"ab");
    text += text;
    // The source lies inside the string's own buffer, so appending must cope with that buffer
    // moving: "abab" plus "ba".
    text.Append(text.GetString() + 1, 2);
    EXPECT_STREQ(text, L"ababba");
    wchar_t* buffer = text.GetBuffer(32);
    wcscpy(buffer, L"written through the buffer");
    // Takes the new length from the terminator, which the direct write left behind.
    text.ReleaseBuffer();
    EXPECT_EQ(text.GetLength(), 26);
    text.Empty();
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_STREQ(text, L"");
}

TEST(CStringTest, CopiesOnManyThreadsKeepCountsRight) {
    CString shared(L"shared text");
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&shared] {
            for (int i = 0; i < 20000; ++i) {
                CString copy(shared);
                CString another = copy;
                // Eight threads make and drop 320000 copies of one buffer; a miscounted reference
                // would free it under the others.
                if (another.GetLength() != 11) std::abort();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_STREQ(shared, L"shared text");
}

TEST(ManagerTest, DefaultsAndPaths) {
    // Saved for the restore below, since later code would otherwise see the changed font.
    CString font = Pelk::Manager::GetFontName();
    int width = Pelk::Manager::GetFontWidth();
    Pelk::Manager::SetFont(L"X", 20);
    EXPECT_STREQ(Pelk::Manager::GetFontName(), L"X");
    EXPECT_EQ(Pelk::Manager::GetFontWidth(), 20);
    Pelk::Manager::SetFontName(L"Y");
    EXPECT_EQ(Pelk::Manager::GetFontWidth(), 20);
    Pelk::Manager::SetFont(font, width);
    EXPECT_STREQ(Pelk::Manager::GetTheme(), L"theme1\\");
    CString folder = Pelk::GetModulePath();
    ASSERT_FALSE(folder.IsEmpty());
    // Callers append names straight to the folder, so the trailing backslash is part of the
    // contract.
    EXPECT_EQ(folder[folder.GetLength() - 1], L'\\');
    EXPECT_EQ(Pelk::GetSkinPath(), folder + L"skins\\theme1\\");
}

} // namespace

#include "CRect.h"

namespace {

TEST(GeometryTest, RectanglesFollowTheSystemRules) {
    CRect rect(10, 20, 110, 70);
    EXPECT_EQ(rect.Width(), 100);
    EXPECT_EQ(rect.Height(), 50);
    EXPECT_TRUE(rect.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(rect.PtInRect(CPoint(110, 20))); // right edge is outside
    EXPECT_TRUE(CRect().IsRectEmpty());
    CRect moved = rect;
    moved.MoveToXY(0, 0);
    EXPECT_EQ(moved, CRect(0, 0, 100, 50));
    EXPECT_EQ(rect & CRect(100, 60, 200, 200), CRect(100, 60, 110, 70));
    // The low word holds -5 as 0xFFFB and must be read as signed; unsigned it would be 65531.
    CPoint fromLParam(static_cast<LPARAM>(MAKELPARAM(-5, 7)));
    EXPECT_EQ(fromLParam, CPoint(-5, 7));
}

} // namespace
