/*
 * Checks how the store keeps light modes, per-key colours and music layers in SQLite tables.
 * Records go in through store_ and are compared with what the store reads back and, in many tests,
 * with the raw rows that Host returns, one line per row with "|" between the columns. Light modes
 * are found by profile and mode, colours by slot, music layers by id. The fixture opens the store
 * before each test, and the expected ids start at 1, so they depend on the order of the inserts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeyLight.h"
#include "LightModeRecord.h"
#include "MusicLayerRecord.h"
#include "ProfileStore.h"
#include "StoreTest.h"
#include "TextConversion.h"

namespace {

using LightModeList = OwnedRecords<LightModeRecord>;
using KeyLightList = OwnedRecords<KeyLight>;

constexpr int LightProfile = 1;
// The light_id under which the key colours are filed. No t_light_data row with this id is made
// here, so the store has to accept a slot number that stands by itself.
constexpr int UserColours = 128;

// Sets just the fields that name a row. The others keep what a new LightModeRecord holds, which
// the update test sees stored as zeros.
LightModeRecord Mode(int mode, const wchar_t* name, int profile = LightProfile) {
    LightModeRecord record;
    record.profile = profile;
    record.name = name;
    record.mode = mode;
    return record;
}

// The slot goes into light_id, the value that reads and deletes select by. The row's own
// keylight_id is left to the database.
KeyLight Colour(int keyCode, int rgb, int slot = UserColours) {
    KeyLight light;
    light.profile = LightProfile;
    light.light_id = slot;
    light.key_code = keyCode;
    light.key_rgb = rgb;
    return light;
}

// The slot's keys and colours as "key=rgb" in the order read.
std::string Describe(const std::vector<KeyLight*>& lights) {
    std::string text;
    for (const KeyLight* light : lights) {
        if (!text.empty()) text += ",";
        text += std::to_string(light->key_code) + "=" + std::to_string(light->key_rgb);
    }
    return text;
}

class LightStoreTest : public StoreTest {
protected:
    // An ASSERT that fails in SetUp makes googletest skip the test body, so no test goes on with a
    // store that did not open.
    void SetUp() override { ASSERT_TRUE(Open()); }
};

TEST_F(LightStoreTest, LightModeFieldsGoToTheirColumnsAndBack) {
    LightModeRecord record = Mode(5, L"\u547C\u5438");
    record.light_id = 40; // not written
    record.brightness = 4;
    record.speed = 3;
    record.direction = 1;
    record.colorful = 1;
    record.colorindex = 6;
    record.color_value = 0x00FF8040;
    record.config_func = 0x200;
    record.reserved = 9;
    record.status = 1;
    ASSERT_EQ(store_.AddLightMode(record), 1);
    LightModeRecord read;
    ASSERT_TRUE(store_.GetLightMode(LightProfile, 5, read));
    // The id comes from the table's counter, which gives 1 to the first row, and not from the 40
    // in the record.
    EXPECT_EQ(read.light_id, 1);
    EXPECT_EQ(read.profile, LightProfile);
    EXPECT_EQ(read.name, L"\u547C\u5438");
    EXPECT_EQ(read.mode, 5);
    EXPECT_EQ(read.brightness, 4);
    EXPECT_EQ(read.speed, 3);
    EXPECT_EQ(read.direction, 1);
    EXPECT_EQ(read.colorful, 1);
    EXPECT_EQ(read.colorindex, 6);
    EXPECT_EQ(read.color_value, 0x00FF8040);
    EXPECT_EQ(read.config_func, 0x200);
    EXPECT_EQ(read.reserved, 9);
    EXPECT_EQ(read.status, 1);
    // Reading back through the store would miss two columns swapped on both write and read, so the
    // raw row is compared too. It shows numbers in decimal: 0x00FF8040 is 16744512 and 0x200 is
    // 512.
    EXPECT_EQ(Host("SELECT * FROM t_light_data;"),
              "1|1|" + WideToUtf8(L"\u547C\u5438") + "|5|4|3|1|1|6|16744512|512|9|1\n");
}

// The row is chosen by the profile and mode arguments. Profile 3, mode 77, the name and status 1
// in the record must leave no trace, and the row of profile 2 with the same mode 5 must stay as it
// was.
TEST_F(LightStoreTest, UpdateWritesTheEightParametersOfTheMatchingRow) {
    ASSERT_EQ(store_.AddLightMode(Mode(5, L"wave")), 1);
    ASSERT_EQ(store_.AddLightMode(Mode(5, L"other profile", 2)), 2);
    LightModeRecord change = Mode(77, L"not written", 3);
    change.brightness = 1;
    change.speed = 2;
    change.direction = 3;
    change.colorful = 4;
    change.colorindex = 5;
    change.color_value = 6;
    change.config_func = 7;
    change.reserved = 8;
    change.status = 1;
    // True says that the statement ran, not that a row matched: the call for mode 6 below returns
    // true as well.
    ASSERT_TRUE(store_.UpdateLightMode(LightProfile, 5, change));
    EXPECT_TRUE(store_.UpdateLightMode(LightProfile, 6, change)); // no such row: nothing changes
    EXPECT_EQ(Host("SELECT * FROM t_light_data;"),
              "1|1|wave|5|1|2|3|4|5|6|7|8|0\n"
              "2|2|other profile|5|0|0|0|0|0|0|0|0|0\n");
}

// The active mode is the row whose status is 1. Setting one clears the status in all profiles
// first, and a result of 0 from the getter means that the profile has no active mode.
TEST_F(LightStoreTest, ActiveModeIsOneRowOfAllProfiles) {
    for (int mode : {1, 2, 3}) store_.AddLightMode(Mode(mode, L"m"));
    store_.AddLightMode(Mode(1, L"m", 2));
    EXPECT_EQ(store_.CountLightModes(LightProfile), 3);
    EXPECT_EQ(store_.CountLightModes(2), 1);
    EXPECT_EQ(store_.CountLightModes(3), 0);
    EXPECT_EQ(store_.GetActiveLightMode(LightProfile), 0);

    // Profile 2 is activated first so that the second call has a foreign row to clear.
    ASSERT_TRUE(store_.SetActiveLightMode(2, 1));
    ASSERT_TRUE(store_.SetActiveLightMode(LightProfile, 3));
    EXPECT_EQ(store_.GetActiveLightMode(LightProfile), 3);
    EXPECT_EQ(store_.GetActiveLightMode(2), 0); // cleared in every profile
    // Mode 9 has no row, so the clearing takes effect and nothing is set after it. The sum of 0
    // below confirms that no status is left in either profile.
    ASSERT_TRUE(store_.SetActiveLightMode(LightProfile, 9));
    EXPECT_EQ(store_.GetActiveLightMode(LightProfile), 0);
    EXPECT_EQ(Host("SELECT sum(status) FROM t_light_data;"), "0\n");
}

TEST_F(LightStoreTest, ModeListReadsOneProfileInIdOrder) {
    // Modes 7, 2 and 4 get the ids 1, 2 and 3, so a list sorted by mode would come out as 2, 4, 7
    // and fail.
    for (int mode : {7, 2, 4}) store_.AddLightMode(Mode(mode, L"m"));
    store_.AddLightMode(Mode(1, L"m", 2));
    LightModeList list;
    // A record already in the vector must not survive the read: index 0 has to be the first row
    // from the table.
    list.records = {new LightModeRecord};
    ASSERT_EQ(store_.GetLightModes(LightProfile, list.records), 3);
    EXPECT_EQ(list.records[0]->mode, 7);
    EXPECT_EQ(list.records[1]->mode, 2);
    EXPECT_EQ(list.records[2]->mode, 4);
    // Mode 1 exists in profile 2 only. The failed read must leave the caller's record as it was.
    LightModeRecord untouched = Mode(99, L"kept");
    EXPECT_FALSE(store_.GetLightMode(LightProfile, 1, untouched));
    EXPECT_EQ(untouched.mode, 99);
    EXPECT_EQ(untouched.name, L"kept");
}

TEST_F(LightStoreTest, RewritingTheUserColoursReplacesTheSlot) {
    KeyLightList list;
    EXPECT_EQ(store_.GetKeyLights(UserColours, list.records), 0);
    EXPECT_EQ(store_.AddKeyLights({}), 0);

    KeyLight first = Colour(4, 0x0000FF);
    first.keylight_id = 55; // not written
    EXPECT_EQ(store_.AddKeyLights({first, Colour(5, 0x00FF00), Colour(6, 0xFF0000)}), 3);
    // Slot 130 holds key 4 too, so a delete or read that ignored the slot would show up below.
    EXPECT_EQ(store_.AddKeyLights({Colour(4, 0x123456, UserColours + 2)}), 1);

    // Adding does not replace what a slot holds, so a rewrite is a delete followed by an add. The
    // delete removes ids 1 to 3 and leaves id 4 of the other slot.
    ASSERT_TRUE(store_.DeleteKeyLights(UserColours));
    EXPECT_EQ(store_.AddKeyLights({Colour(6, 0x111111), Colour(7, 0x222222)}), 2);
    ASSERT_EQ(store_.GetKeyLights(UserColours, list.records), 2);
    // Colours print in decimal: 0x111111 is 1118481 and 0x222222 is 2236962.
    EXPECT_EQ(Describe(list.records), "6=1118481,7=2236962");
    // Four rows were inserted before, and AUTOINCREMENT does not hand out the deleted ids again,
    // so the new rows get 5 and 6.
    EXPECT_EQ(list.records[0]->keylight_id, 5);
    EXPECT_EQ(list.records[0]->profile, LightProfile);
    EXPECT_EQ(list.records[0]->light_id, UserColours);
    ASSERT_EQ(store_.GetKeyLights(UserColours + 2, list.records), 1);
    EXPECT_EQ(Host("SELECT * FROM t_key_light_data ORDER BY keylight_id;"),
              "4|1|130|4|1193046\n5|1|128|6|1118481\n6|1|128|7|2236962\n");
}

TEST_F(LightStoreTest, ColourCountIsWhatWasStored) {
    // The trigger makes one insert of a batch fail. RAISE(ABORT) undoes just the statement that
    // hit it, so the rows around it can still be stored.
    Host("CREATE TRIGGER refuse BEFORE INSERT ON t_key_light_data WHEN NEW.key_code = 99 "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    ASSERT_TRUE(Open());
    // The result counts the stored rows, not the ones passed in: key 99 is refused, while key 5
    // after it still goes in.
    EXPECT_EQ(store_.AddKeyLights({Colour(4, 1), Colour(99, 2), Colour(5, 3)}), 2);
    KeyLightList list;
    ASSERT_EQ(store_.GetKeyLights(UserColours, list.records), 2);
    EXPECT_EQ(Describe(list.records), "4=1,5=3");
}

TEST_F(LightStoreTest, NewMusicLayerHasTheDefaultsAndIsNotSelected) {
    EXPECT_EQ(store_.CountMusicLayers(LightProfile), 0);
    // The caller supplies the profile, the name and foremode; the amplitude of 300 and the
    // backb_right of 100 come from the store.
    ASSERT_EQ(store_.AddMusicLayer(LightProfile, L"\u97F3\u4E50", 17), 1);
    EXPECT_EQ(store_.CountMusicLayers(LightProfile), 1);
    EXPECT_EQ(store_.GetSelectedMusicLayer(LightProfile), 0);
    MusicLayerRecord layer;
    ASSERT_TRUE(store_.GetMusicLayer(1, layer));
    EXPECT_EQ(layer.layer_id, 1);
    EXPECT_EQ(layer.profile, LightProfile);
    EXPECT_EQ(layer.name, L"\u97F3\u4E50");
    EXPECT_EQ(layer.deviceindex, 0);
    EXPECT_EQ(layer.foremode, 17);
    EXPECT_EQ(layer.fore_amplitude, 300);
    EXPECT_EQ(layer.backmode, 0);
    EXPECT_EQ(layer.backb_right, 100);

    ASSERT_TRUE(store_.SelectMusicLayer(LightProfile, 1));
    EXPECT_EQ(store_.GetSelectedMusicLayer(LightProfile), 1);
    // The last column is sel, which selecting turned from 0 to 1.
    EXPECT_EQ(Host("SELECT * FROM t_musiclayer_data;"), "1|1|" + WideToUtf8(L"\u97F3\u4E50") + "|0|17|300|0|100|1\n");
}

// The five settings are deviceindex, foremode, fore_amplitude, backmode and backb_right. Name,
// profile and sel keep their values whatever the record says.
TEST_F(LightStoreTest, MusicLayerUpdateWritesItsFiveSettings) {
    ASSERT_EQ(store_.AddMusicLayer(LightProfile, L"one", 1), 1);
    ASSERT_EQ(store_.AddMusicLayer(LightProfile, L"two", 1), 2);
    // Selecting layer 2 and then layer 1 must move the mark: the final rows end in 1 for the first
    // and 0 for the second.
    ASSERT_TRUE(store_.SelectMusicLayer(LightProfile, 2));
    ASSERT_TRUE(store_.SelectMusicLayer(LightProfile, 1));

    MusicLayerRecord layer;
    ASSERT_TRUE(store_.GetMusicLayer(1, layer));
    layer.fore_amplitude = 250;
    layer.backmode = 3;
    layer.name = L"not written";
    ASSERT_TRUE(store_.UpdateMusicLayer(1, layer));
    // A record written back unread carries zeros, the gain included.
    ASSERT_TRUE(store_.UpdateMusicLayer(2, MusicLayerRecord()));
    // An id without a row still gives true, as with light modes, whereas reading that id below
    // gives false.
    EXPECT_TRUE(store_.UpdateMusicLayer(9, layer));

    MusicLayerRecord untouched;
    untouched.foremode = 42;
    EXPECT_FALSE(store_.GetMusicLayer(9, untouched));
    EXPECT_EQ(untouched.foremode, 42);
    EXPECT_EQ(Host("SELECT * FROM t_musiclayer_data;"), "1|1|one|0|1|250|3|100|1\n2|1|two|0|0|0|0|0|0\n");
}

TEST_F(LightStoreTest, WithoutConnectionEveryOperationFails) {
    store_.Close();
    EXPECT_EQ(store_.CountLightModes(LightProfile), 0);
    EXPECT_EQ(store_.AddLightMode(Mode(1, L"m")), 0);
    EXPECT_FALSE(store_.UpdateLightMode(LightProfile, 1, Mode(1, L"m")));
    EXPECT_FALSE(store_.SetActiveLightMode(LightProfile, 1));
    EXPECT_EQ(store_.GetActiveLightMode(LightProfile), 0);
    LightModeRecord record;
    EXPECT_FALSE(store_.GetLightMode(LightProfile, 1, record));
    LightModeList modes;
    // The list starts with a record in it, to show that a failed read empties the vector rather
    // than leaving old data that looks current.
    modes.records = {new LightModeRecord};
    EXPECT_EQ(store_.GetLightModes(LightProfile, modes.records), 0);
    EXPECT_TRUE(modes.records.empty());
    EXPECT_EQ(store_.AddKeyLights({Colour(4, 1)}), 0);
    EXPECT_FALSE(store_.DeleteKeyLights(UserColours));
    KeyLightList lights;
    lights.records = {new KeyLight};
    EXPECT_EQ(store_.GetKeyLights(UserColours, lights.records), 0);
    EXPECT_TRUE(lights.records.empty());
    EXPECT_EQ(store_.CountMusicLayers(LightProfile), 0);
    EXPECT_EQ(store_.AddMusicLayer(LightProfile, L"m", 1), 0);
    MusicLayerRecord layer;
    EXPECT_FALSE(store_.GetMusicLayer(1, layer));
    EXPECT_FALSE(store_.UpdateMusicLayer(1, layer));
    EXPECT_FALSE(store_.SelectMusicLayer(LightProfile, 1));
    EXPECT_EQ(store_.GetSelectedMusicLayer(LightProfile), 0);
}

} // namespace
