/*
 * Checks how the store keeps macros, their recorded events and the link to the keys that play
 * them. Macros and events sit in separate tables joined by macro_id, so the tests follow what
 * happens to one when the other changes, above all on delete and replace, where a failure must
 * leave both as they were. Triggers added through Host force such failures, and the store is
 * opened again before it is used. Results are read back through the store or as raw rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeyAssignment.h"
#include "KeyFunctionType.h"
#include "MacroEvent.h"
#include "MacroInfo.h"
#include "ProfileStore.h"
#include "StoreTest.h"
#include "TextConversion.h"

namespace {

using EventList = OwnedRecords<MacroEvent>;
using MacroList = OwnedRecords<MacroInfo>;

// The index decides the place in the macro when events are read back, independent of the order of
// insertion. The record_id is left unset because the table assigns it.
MacroEvent Event(int macroId, int index, int type, int value, const wchar_t* desc, int delay = 10) {
    MacroEvent event;
    event.macro_id = macroId;
    event.record_index = index;
    event.type = type;
    event.value = value;
    event.desc = desc;
    event.delay_time = delay;
    return event;
}

// A macro's events as "index:desc" in the order read.
std::string Describe(const std::vector<MacroEvent*>& events) {
    std::string text;
    for (const MacroEvent* event : events) {
        if (!text.empty()) text += ",";
        text += std::to_string(event->record_index) + ":" + WideToUtf8(event->desc);
    }
    return text;
}

class MacroStoreTest : public StoreTest {
protected:
    void SetUp() override { ASSERT_TRUE(Open()); }

    // Returns void because the ASSERT macros need that. A failure leaves this helper only, not the
    // test that called it. The macro id is stored in macro_value, and the type tells whether that
    // value means a macro.
    void AssignMacroKey(int profile, int keyCode, int type, int macroId) {
        KeyAssignment record;
        record.profile = profile;
        record.key_code = keyCode;
        record.macro_type = type;
        record.macro_value = macroId;
        ASSERT_GT(store_.SaveKeyAssignment(record), 0);
    }
};

TEST_F(MacroStoreTest, NewMacroHasTheDefaultsInTheirColumns) {
    // A new macro plays once with delay type 1, and its other numbers are 0. In the raw row below
    // the name comes last, after link_count.
    ASSERT_EQ(store_.AddMacro(L"\u5B8F 1"), 1);
    MacroInfo macro;
    ASSERT_TRUE(store_.GetMacro(1, macro));
    EXPECT_EQ(macro.macro_id, 1);
    EXPECT_EQ(macro.name, L"\u5B8F 1");
    EXPECT_EQ(macro.play_times, 1);
    EXPECT_EQ(macro.delay_type, 1);
    EXPECT_EQ(macro.delay_time, 0);
    EXPECT_EQ(macro.link_count, 0);
    EXPECT_EQ(Host("SELECT * FROM t_macro_data;"), "1|1|1|0|0|" + WideToUtf8(L"\u5B8F 1") + "\n");
}

TEST_F(MacroStoreTest, CopyGetsANewIdAndTheSourceSettings) {
    MacroInfo source;
    // The first macro takes id 1 before the copy is added, so using this value instead of a new
    // one would collide with an existing row.
    source.macro_id = 1; // ignored
    source.name = L"copy -";
    source.play_times = 3;
    source.delay_type = 2;
    source.delay_time = 40;
    source.link_count = 5;
    ASSERT_EQ(store_.AddMacro(L"first"), 1);
    ASSERT_EQ(store_.AddMacroEx(source), 2);
    MacroList list;
    ASSERT_EQ(store_.GetAllMacros(list.records), 2);
    const MacroInfo& copy = *list.records[1];
    EXPECT_EQ(copy.macro_id, 2);
    EXPECT_EQ(copy.name, L"copy -");
    EXPECT_EQ(copy.play_times, 3);
    EXPECT_EQ(copy.delay_type, 2);
    EXPECT_EQ(copy.delay_time, 40);
    EXPECT_EQ(copy.link_count, 5);
}

// The two updates split the row: one writes the play times and the delay settings, the other the
// name. The link_count of 9 is not written, so the raw row ends with the original 4 before the new
// name.
TEST_F(MacroStoreTest, UpdatesChangeOnlyTheirColumns) {
    MacroInfo source;
    source.name = L"m";
    source.link_count = 4;
    ASSERT_EQ(store_.AddMacroEx(source), 1);
    MacroInfo changed;
    changed.macro_id = 1;
    changed.name = L"not written";
    changed.link_count = 9;
    changed.play_times = 7;
    changed.delay_type = 3;
    changed.delay_time = 250;
    // The row is found by the macro_id in the record, as there is no separate id argument.
    ASSERT_TRUE(store_.UpdateMacroInfo(changed));
    ASSERT_TRUE(store_.RenameMacro(1, L"renamed"));
    EXPECT_TRUE(store_.RenameMacro(5, L"nobody"));

    int playTimes = 0;
    EXPECT_TRUE(store_.GetMacroPlayTimes(1, playTimes));
    EXPECT_EQ(playTimes, 7);
    // The -1 is a value no read would give here, so it proves that a failed read leaves the
    // caller's variable alone.
    playTimes = -1;
    EXPECT_FALSE(store_.GetMacroPlayTimes(5, playTimes));
    EXPECT_EQ(playTimes, -1);
    MacroInfo untouched;
    untouched.name = L"kept";
    EXPECT_FALSE(store_.GetMacro(5, untouched));
    EXPECT_EQ(untouched.name, L"kept");
    EXPECT_EQ(Host("SELECT * FROM t_macro_data;"), "1|7|3|250|4|renamed\n");
}

TEST_F(MacroStoreTest, EventsComeBackInRecordIndexOrderWithTheirColumns) {
    // The event with index 2 is inserted first and gets record_id 1, so reading by id would give
    // 2, 0, 1 instead of 0, 1, 2.
    ASSERT_EQ(store_.AddMacroEvent(Event(1, 2, 3, 0x41, L"A \u2191", 30)), 1);
    ASSERT_EQ(store_.AddMacroEvent(Event(1, 0, 2, 0x10, L"Shift \u2193", 10)), 2);
    ASSERT_EQ(store_.AddMacroEvent(Event(1, 1, 2, 0x41, L"A \u2193", 20)), 3);
    ASSERT_EQ(store_.AddMacroEvent(Event(2, 0, 2, 0x42, L"other macro")), 4);

    EventList list;
    ASSERT_EQ(store_.GetMacroEvents(1, list.records), 3);
    EXPECT_EQ(Describe(list.records), WideToUtf8(L"0:Shift \u2193,1:A \u2193,2:A \u2191"));
    // Last in playing order but first inserted, hence record_id 1.
    const MacroEvent& last = *list.records[2];
    EXPECT_EQ(last.record_id, 1);
    EXPECT_EQ(last.macro_id, 1);
    EXPECT_EQ(last.type, 3);
    EXPECT_EQ(last.value, 0x41);
    EXPECT_EQ(last.delay_time, 30);
    // In the table, type stands before record_index, so the row reads 3 and then 2. The value 0x41
    // shows as 65.
    EXPECT_EQ(Host("SELECT * FROM t_macrorecord WHERE record_id = 1;"), "1|1|3|2|" + WideToUtf8(L"A \u2191") + "|65|30\n");
}

TEST_F(MacroStoreTest, ManyEventsAreStoredTogether) {
    EXPECT_EQ(store_.AddMacroEvents({}), 0);
    std::vector<MacroEvent> events;
    // The types alternate between 2 and 3 and never reach 1, so the key event count at the end
    // must include all 100.
    for (int i = 0; i < 100; ++i) events.push_back(Event(1, i, 2 + i % 2, 0x41 + i % 26, L"key"));
    EXPECT_EQ(store_.AddMacroEvents(events), 100);
    EventList list;
    EXPECT_EQ(store_.GetMacroEvents(1, list.records), 100);
    EXPECT_EQ(list.records[99]->record_index, 99);
    EXPECT_EQ(store_.CountMacroKeyEvents(1), 100);
}

// Macro 2 has the types 1, 2 and 3 and counts 2. A count of 0 can mean just type 1 events or no
// events, as macros 1 and 3 show.
TEST_F(MacroStoreTest, KeyEventCountLeavesOutTypeOne) {
    store_.AddMacroEvents({Event(1, 0, 1, 0, L"wait"), Event(1, 1, 1, 0, L"wait")});
    store_.AddMacroEvents({Event(2, 0, 1, 0, L"wait"), Event(2, 1, 2, 0x41, L"A"), Event(2, 2, 3, 0x41, L"A")});
    EXPECT_EQ(store_.CountMacroKeyEvents(1), 0);
    EXPECT_EQ(store_.CountMacroKeyEvents(2), 2);
    EXPECT_EQ(store_.CountMacroKeyEvents(3), 0); // no events at all
}

TEST_F(MacroStoreTest, DeletingAMacroTakesItsEventsAndTheKeysThatPlayIt) {
    ASSERT_EQ(store_.AddMacro(L"doomed"), 1);
    ASSERT_EQ(store_.AddMacro(L"kept"), 2);
    store_.AddMacroEvents({Event(1, 0, 2, 0x41, L"a"), Event(2, 0, 2, 0x42, L"b")});
    // Keys 4 and 5 play macro 1 in two profiles and must both go. Keys 6 and 7 each differ in one
    // respect, the macro or the type, so the delete has to test both columns.
    AssignMacroKey(1, 4, KeyFunctionMacro, 1);
    AssignMacroKey(2, 5, KeyFunctionMacro, 1); // another profile
    AssignMacroKey(1, 6, KeyFunctionMacro, 2); // another macro
    AssignMacroKey(1, 7, KeyFunctionKey, 1);   // a key whose value happens to be 1

    EXPECT_TRUE(store_.DeleteMacro(1));
    EXPECT_EQ(Host("SELECT group_concat(macro_id) FROM t_macro_data;"), "2\n");
    EXPECT_EQ(Host("SELECT group_concat(macro_id) FROM t_macrorecord;"), "2\n");
    EXPECT_EQ(Host("SELECT group_concat(key_code) FROM t_key_macro_data;"), "6,7\n");

    // When the macro row itself cannot go, its events and keys stay too.
    Host("CREATE TRIGGER keep BEFORE DELETE ON t_macro_data BEGIN SELECT RAISE(ABORT, 'kept'); END;");
    ASSERT_TRUE(Open());
    // A false result must mean that nothing was removed. Event and key assignment of macro 2 are
    // still there, so the three deletes have to succeed or be undone together.
    EXPECT_FALSE(store_.DeleteMacro(2));
    EXPECT_EQ(store_.CountMacroKeyEvents(2), 1);
    EXPECT_EQ(Host("SELECT group_concat(key_code) FROM t_key_macro_data;"), "6,7\n");
}

TEST_F(MacroStoreTest, ReplacingEventsIsAllOrNothing) {
    store_.AddMacroEvents({Event(1, 0, 2, 0x41, L"old 0"), Event(1, 1, 3, 0x41, L"old 1")});
    // The events carry macro_id 9, but the id passed as the argument wins. Otherwise they would be
    // stored where macro 1 cannot find them.
    ASSERT_TRUE(store_.ReplaceMacroEvents(1, {Event(9, 0, 2, 0x42, L"new 0"), Event(9, 1, 3, 0x42, L"new 1"),
                                              Event(9, 2, 1, 0, L"new 2")}));
    EventList list;
    ASSERT_EQ(store_.GetMacroEvents(1, list.records), 3); // stored under the macro replaced
    EXPECT_EQ(Describe(list.records), "0:new 0,1:new 1,2:new 2");
    EXPECT_EQ(store_.GetMacroEvents(9, list.records), 0);

    // Fails the insert of one chosen event, so that a batch can break in its middle.
    Host("CREATE TRIGGER refuse BEFORE INSERT ON t_macrorecord WHEN NEW.desc = 'refused' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    ASSERT_TRUE(Open());
    // The first event could be stored, the second is refused. By then the old events are gone and
    // one new one is in, and both changes must be undone.
    EXPECT_FALSE(store_.ReplaceMacroEvents(1, {Event(1, 0, 2, 0x43, L"lost 0"), Event(1, 1, 2, 0x43, L"refused")}));
    ASSERT_EQ(store_.GetMacroEvents(1, list.records), 3);
    EXPECT_EQ(Describe(list.records), "0:new 0,1:new 1,2:new 2");

    // Adding in one transaction keeps the events that could be stored.
    EXPECT_EQ(store_.AddMacroEvents({Event(2, 0, 2, 0x44, L"a"), Event(2, 1, 2, 0x44, L"refused"),
                                     Event(2, 2, 2, 0x44, L"c")}),
              2);
    ASSERT_EQ(store_.GetMacroEvents(2, list.records), 2);
    EXPECT_EQ(Describe(list.records), "0:a,2:c");
    EXPECT_TRUE(store_.DeleteMacroEvents(2));
    EXPECT_EQ(store_.GetMacroEvents(2, list.records), 0);
}

TEST_F(MacroStoreTest, WithoutConnectionEveryOperationFails) {
    store_.Close();
    EXPECT_EQ(store_.AddMacro(L"m"), 0);
    EXPECT_EQ(store_.AddMacroEx(MacroInfo()), 0);
    EXPECT_FALSE(store_.RenameMacro(1, L"n"));
    EXPECT_FALSE(store_.UpdateMacroInfo(MacroInfo()));
    EXPECT_FALSE(store_.DeleteMacro(1));
    int playTimes = 0;
    EXPECT_FALSE(store_.GetMacroPlayTimes(1, playTimes));
    MacroInfo macro;
    EXPECT_FALSE(store_.GetMacro(1, macro));
    MacroList macros;
    // The vector is filled beforehand to show that a read without a connection still empties it.
    macros.records = {new MacroInfo};
    EXPECT_EQ(store_.GetAllMacros(macros.records), 0);
    EXPECT_TRUE(macros.records.empty());
    EXPECT_EQ(store_.AddMacroEvent(Event(1, 0, 2, 0x41, L"a")), 0);
    EXPECT_EQ(store_.AddMacroEvents({Event(1, 0, 2, 0x41, L"a")}), 0);
    EventList events;
    events.records = {new MacroEvent};
    EXPECT_EQ(store_.GetMacroEvents(1, events.records), 0);
    EXPECT_TRUE(events.records.empty());
    EXPECT_FALSE(store_.DeleteMacroEvents(1));
    // An empty replacement inserts nothing, yet it has to report the missing connection instead of
    // counting as done.
    EXPECT_FALSE(store_.ReplaceMacroEvents(1, {}));
    EXPECT_EQ(store_.CountMacroKeyEvents(1), 0);
}

} // namespace
