/*
 * Checks that CString copies, which share one buffer until a write, stay independent of each
 * other. The tests grow a string while older copies are kept, format a string from its own
 * contents, and change copies of one string on two threads. Another converts text to UTF-8 and
 * back.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "CString.h"
#include "TextConversion.h"

namespace {

TEST(StringSharingTest, GrowingNeverReachesIntoACopy) {
    CString text;
    std::vector<CString> snapshots;
    for (int i = 0; i < 5000; ++i) {
        text.AppendChar(static_cast<wchar_t>(L'a' + i % 26));
        if (i % 500 == 0) snapshots.push_back(text);
    }
    ASSERT_EQ(text.GetLength(), 5000);
    for (size_t n = 0; n < snapshots.size(); ++n) {
        // Snapshot n was taken at i = 500 * n, just after that pass appended its character:
        // snapshot 0 holds 1 character, snapshot 9 holds 4501.
        int length = static_cast<int>(n) * 500 + 1;
        ASSERT_EQ(snapshots[n].GetLength(), length);
        EXPECT_EQ(snapshots[n], text.Left(length));
    }
    // Writing through the buffer of a shared string unshares it first.
    CString shared(text);
    wchar_t* buffer = shared.GetBuffer(6000);
    buffer[0] = L'#';
    // GetBuffer asked for room for 6000 characters; this sets the length back to the 5000 in use.
    shared.ReleaseBuffer(5000);
    EXPECT_EQ(text[0], L'a');
    EXPECT_EQ(shared[0], L'#');
    EXPECT_EQ(shared.Mid(1), text.Mid(1));
}

TEST(StringSharingTest, FormattingMayReadTheStringItWrites) {
    CString text(L"0123456789");
    // The arguments point into the buffer being appended to, so it must stay readable until
    // formatting is done, even if the string has to grow.
    text.AppendFormat(L"|%s|%s|%d", text.GetString(), text.GetString(), text.GetLength());
    EXPECT_STREQ(text, L"0123456789|0123456789|0123456789|10");
    CString grown(L"x");
    for (int i = 0; i < 12; ++i) grown.AppendFormat(L"%s", grown.GetString());
    // Each pass doubles the length, from 1 to 2 to the 12th power.
    EXPECT_EQ(grown.GetLength(), 4096);
    text.Format(L"[%s]", text.GetString());
    EXPECT_STREQ(text, L"[0123456789|0123456789|0123456789|10]");
    text.Format(L"%s", L"");
    EXPECT_TRUE(text.IsEmpty());
}

TEST(StringSharingTest, Utf8RoundTripsEveryPlane) {
    struct Case {
        const wchar_t* wide;
        const char* utf8;
    } cases[] = {
        {L"Kestrel", "Kestrel"},
        {L"caf\u00E9", "caf\xC3\xA9"},
        {L"\u952E\u76D8\u914D\u7F6E", "\xE9\x94\xAE\xE7\x9B\x98\xE9\x85\x8D\xE7\xBD\xAE"},
        {L"\U0001F3B9 keys", "\xF0\x9F\x8E\xB9 keys"},
        {L"", ""},
    };
    for (const Case& c : cases) {
        CString wide(c.wide);
        EXPECT_EQ(WideToUtf8(wide), std::string(c.utf8));
        CString back = Utf8ToWide(c.utf8);
        EXPECT_EQ(back, wide);
        // Lengths count UTF-16 units, so the character beyond the basic plane counts as two and
        // "\U0001F3B9 keys" has length 7.
        EXPECT_EQ(back.GetLength(), static_cast<int>(std::wcslen(c.wide)));
    }
    EXPECT_TRUE(Utf8ToWide(static_cast<const char*>(nullptr)).IsEmpty());
}

TEST(StringSharingTest, TwoThreadsChangingCopiesOfOneString) {
    const CString original(L"shared by two threads");
    auto work = [&original](wchar_t mark, CString* result) {
        CString mine;
        for (int i = 0; i < 20000; ++i) {
            mine = original;        // share
            mine.SetAt(0, mark);    // and unshare
            mine += mark;
            // Checked on every pass, since a race may spoil just one of them; abort ends the whole
            // test program.
            if (mine.GetLength() != original.GetLength() + 1 || mine[0] != mark) std::abort();
        }
        *result = mine;
    };
    CString first;
    CString second;
    std::thread a(work, L'A', &first);
    std::thread b(work, L'B', &second);
    a.join();
    b.join();
    EXPECT_STREQ(original, L"shared by two threads");
    EXPECT_STREQ(first, L"Ahared by two threadsA");
    EXPECT_STREQ(second, L"Bhared by two threadsB");
}

} // namespace
