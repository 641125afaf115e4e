// ProfileStore: lighting modes (t_light_data), per-key colours
// (t_key_light_data) and music layers (t_musiclayer_data).
#include "ProfileStore.h"

#include "ProfileStoreRows.h"
#include "SQLiteAutoTransaction.h"
#include "SQLiteStatement.h"
#include "TextConversion.h"

using namespace ProfileStoreRows;

namespace {

// New music layers start with the visualizer's usual gain and a fully
// bright, plain background.
constexpr int NewLayerAmplitude = 300;
constexpr int NewLayerBackBrightness = 100;

// t_light_data columns, in the record's own order.
void ReadLightMode(const SQLiteStatement& row, LightModeRecord& record) {
    // Positions in the table, as the reads use SELECT *. Columns 1 to 12 come in the same order as
    // the parameters of the insert in AddLightMode, so a change to the table has to be carried
    // through both.
    record.light_id = row.GetInt(0);
    record.profile = row.GetInt(1);
    record.name = TextColumn(row, 2);
    record.mode = row.GetInt(3);
    record.brightness = row.GetInt(4);
    record.speed = row.GetInt(5);
    record.direction = row.GetInt(6);
    record.colorful = row.GetInt(7);
    record.colorindex = row.GetInt(8);
    record.color_value = row.GetInt(9);
    record.config_func = row.GetInt(10);
    record.reserved = row.GetInt(11);
    record.status = row.GetInt(12);
}

// t_key_light_data columns, in the record's own order.
void ReadKeyLight(const SQLiteStatement& row, KeyLight& light) {
    // Column 0 is the row's own id. Columns 1 to 4 match parameters 1 to 4 of the insert in
    // AddKeyLights.
    light.keylight_id = row.GetInt(0);
    light.profile = row.GetInt(1);
    light.light_id = row.GetInt(2);
    light.key_code = row.GetInt(3);
    light.key_rgb = row.GetInt(4);
}

// t_musiclayer_data columns but the last (sel), in the record's own order.
void ReadMusicLayer(const SQLiteStatement& row, MusicLayerRecord& record) {
    // Whether a layer is selected is not part of the record. That state is written by
    // SelectMusicLayer and read by GetSelectedMusicLayer.
    record.layer_id = row.GetInt(0);
    record.profile = row.GetInt(1);
    record.name = TextColumn(row, 2);
    record.deviceindex = row.GetInt(3);
    record.foremode = row.GetInt(4);
    record.fore_amplitude = row.GetInt(5);
    record.backmode = row.GetInt(6);
    record.backb_right = row.GetInt(7);
}

} // namespace

int ProfileStore::CountLightModes(int profile) {
    LockGuard guard(lock_);
    return countRows("select count(*) FROM t_light_data WHERE profile = ?", profile);
}

// The record's light_id is ignored, and the new row's id is returned, or 0 on failure. The status
// is stored as given and other rows keep theirs, so a record added with status 1 does not take
// over from the mode that is active already; SetActiveLightMode does that.
int ProfileStore::AddLightMode(const LightModeRecord& record) {
    LockGuard guard(lock_);
    std::string name = WideToUtf8(record.name);
    SQLiteStatement statement;
    prepare(statement, "INSERT INTO t_light_data(profile, name, mode, brightness, speed, direction, \t\t\t\t\t colorful, colorindex, color_value, config_func, reserved, status) \t\t\t\t\t VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
    statement.BindInt(1, record.profile);
    BindUtf8(statement, 2, name);
    statement.BindInt(3, record.mode);
    statement.BindInt(4, record.brightness);
    statement.BindInt(5, record.speed);
    statement.BindInt(6, record.direction);
    statement.BindInt(7, record.colorful);
    statement.BindInt(8, record.colorindex);
    statement.BindInt(9, record.color_value);
    statement.BindInt(10, record.config_func);
    statement.BindInt(11, record.reserved);
    statement.BindInt(12, record.status);
    if (!IsWriteSuccess(statement.Step())) return 0;
    return lastInsertId();
}

// The row is found by the two arguments, and the profile and mode inside record are not used. Name
// and status are left as stored, so editing a mode neither renames nor activates it. True means
// that the statement ran, not that a row matched: an update without a match also ends with Done.
bool ProfileStore::UpdateLightMode(int profile, int mode, const LightModeRecord& record) {
    LockGuard guard(lock_);
    SQLiteStatement statement;
    prepare(statement, "UPDATE t_light_data SET brightness = ?, speed = ?, direction = ?, colorful = ?, colorindex = ?,\t\t\t color_value = ?, config_func = ?, reserved = ? WHERE profile = ? AND mode = ?");
    statement.BindInt(1, record.brightness);
    statement.BindInt(2, record.speed);
    statement.BindInt(3, record.direction);
    statement.BindInt(4, record.colorful);
    statement.BindInt(5, record.colorindex);
    statement.BindInt(6, record.color_value);
    statement.BindInt(7, record.config_func);
    statement.BindInt(8, record.reserved);
    statement.BindInt(9, profile);
    statement.BindInt(10, mode);
    return IsWriteSuccess(statement.Step());
}

bool ProfileStore::SetActiveLightMode(int profile, int mode) {
    LockGuard guard(lock_);
    SQLiteStatement statement;
    // There is no WHERE clause, so the mark is removed from the modes of other profiles too. At
    // most one profile has an active mode after this, unlike the music layers, which keep a
    // selection per profile.
    prepare(statement, "UPDATE t_light_data SET status = ?");
    statement.BindInt(1, 0);
    statement.Step();
    // The mark is set after the clearing, as the reverse order would wipe it again. If the profile
    // has no such mode, no row is marked and the result is still true.
    prepare(statement, "UPDATE t_light_data SET status = ? WHERE profile = ? and mode = ?");
    statement.BindInt(1, 1);
    statement.BindInt(2, profile);
    statement.BindInt(3, mode);
    return IsWriteSuccess(statement.Step());
}

// Gives the mode number, not the light_id. The result is 0 when the profile has no marked row,
// which is the usual case once SetActiveLightMode has run for another profile; a stored mode of 0
// looks the same.
int ProfileStore::GetActiveLightMode(int profile) {
    LockGuard guard(lock_);
    SQLiteStatement statement;
    prepare(statement, "SELECT mode FROM t_light_data WHERE profile = ? and status = ?");
    statement.BindInt(1, profile);
    statement.BindInt(2, 1);
    if (statement.Step() != Row) return 0;
    return statement.GetInt(0);
}

// The first matching row is used, and record stays untouched when there is none.
bool ProfileStore::GetLightMode(int profile, int mode, LightModeRecord& record) {
    LockGuard guard(lock_);
    SQLiteStatement statement;
    prepare(statement, "SELECT * FROM t_light_data WHERE profile = ? AND mode = ?");
    statement.BindInt(1, profile);
    statement.BindInt(2, mode);
    if (statement.Step() != Row) return false;
    ReadLightMode(statement, record);
    return true;
}

int ProfileStore::GetLightModes(int profile, std::vector<LightModeRecord*>& records) {
    LockGuard guard(lock_);
    // The list is emptied before the query, so the count returned below covers this profile's
    // modes alone. The old records are deleted, and the caller owns the new ones.
    DeleteRecords(records);
    SQLiteStatement statement;
    prepare(statement, "SELECT * FROM t_light_data WHERE profile = ?");
    statement.BindInt(1, profile);
    return ReadRows(statement, records, ReadLightMode);
}

// Inserts the colours in one transaction, which spares SQLite a commit for each key. Each light
// carries its own profile and light_id, so one call may serve several modes. Earlier colours are
// not removed: a caller that wants to replace a mode's colours calls DeleteKeyLights first.
int ProfileStore::AddKeyLights(const std::vector<KeyLight>& lights) {
    LockGuard guard(lock_);
    if (!connectionIsCurrent()) return 0;
    SQLiteAutoTransaction transaction(&db_);
    transaction.Begin();
    int stored = 0;
    SQLiteStatement statement;
    prepare(statement, "INSERT INTO t_key_light_data(profile, light_id, key_code, key_rgb) VALUES (?, ?, ?, ?);");
    for (const KeyLight& light : lights) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so
        // without this only the first light would be bound.
        statement.Reset();
        statement.BindInt(1, light.profile);
        statement.BindInt(2, light.light_id);
        statement.BindInt(3, light.key_code);
        statement.BindInt(4, light.key_rgb);
        // A light that fails is left out and the loop goes on. With 100 lights and 2 failures the
        // rest are committed and the result is 98, so callers compare the result with the size of
        // the list to notice a gap.
        if (IsWriteSuccess(statement.Step())) ++stored;
    }
    // A failed commit gives 0 whatever was counted. An empty list gives 0 as well.
    return commitOrRollBack(transaction) ? stored : 0;
}

// Works by light_id alone, across whatever profiles the rows name. Having nothing to delete counts
// as success.
bool ProfileStore::DeleteKeyLights(int lightId) {
    LockGuard guard(lock_);
    SQLiteStatement statement;
    prepare(statement, "DELETE FROM t_key_light_data WHERE light_id = ?");
    statement.BindInt(1, lightId);
    return IsWriteSuccess(statement.Step());
}

int ProfileStore::GetKeyLights(int lightId, std::vector<KeyLight*>& lights) {
    LockGuard guard(lock_);
    // As in GetLightModes, the records of the previous read are freed first. No order is asked of
    // SQLite, so callers should match colours by key_code and not by position.
    DeleteRecords(lights);
    SQLiteStatement statement;
    prepare(statement, "SELECT * FROM t_key_light_data WHERE light_id = ?");
    statement.BindInt(1, lightId);
    return ReadRows(statement, lights, ReadKeyLight);
}

int ProfileStore::CountMusicLayers(int profile) {
    LockGuard guard(lock_);
    return countRows("select count(*) FROM t_musiclayer_data WHERE profile = ?", profile);
}

// Only the name and foremode are chosen by the caller. The device index, the back mode and sel
// start at 0, so a new layer is not selected until SelectMusicLayer is called. Returns the new
// row's id, or 0 on failure.
int ProfileStore::AddMusicLayer(int profile, const CString& name, int foremode) {
    LockGuard guard(lock_);
    std::string text = WideToUtf8(name);
    SQLiteStatement statement;
    prepare(statement, "INSERT INTO t_musiclayer_data(profile, name, deviceindex, foremode, fore_amplitude, backmode, backb_right, sel) \t\t\t\t\t\t\t\t\t\t\t\t\tVALUES (?, ?, ?, ?, ?, ?, ?, ?);");
    statement.BindInt(1, profile);
    BindUtf8(statement, 2, text);
    statement.BindInt(3, 0);
    statement.BindInt(4, foremode);
    statement.BindInt(5, NewLayerAmplitude);
    statement.BindInt(6, 0);
    statement.BindInt(7, NewLayerBackBrightness);
    statement.BindInt(8, 0);
    if (!IsWriteSuccess(statement.Step())) return 0;
    return lastInsertId();
}

// Looks the layer up by its id alone, so the caller need not know the profile. A missing layer
// leaves record as it was.
bool ProfileStore::GetMusicLayer(int layerId, MusicLayerRecord& record) {
    LockGuard guard(lock_);
    SQLiteStatement statement;
    prepare(statement, "SELECT * FROM t_musiclayer_data WHERE layer_id = ?");
    statement.BindInt(1, layerId);
    if (statement.Step() != Row) return false;
    ReadMusicLayer(statement, record);
    return true;
}

// Writes the five settings and leaves name, profile and sel alone. The layer is chosen by the
// argument, not by the layer_id inside record.
bool ProfileStore::UpdateMusicLayer(int layerId, const MusicLayerRecord& record) {
    LockGuard guard(lock_);
    SQLiteStatement statement;
    prepare(statement, "UPDATE t_musiclayer_data SET deviceindex= ?, foremode= ?, fore_amplitude = ?, backmode= ?, backb_right= ? WHERE layer_id = ?");
    statement.BindInt(1, record.deviceindex);
    statement.BindInt(2, record.foremode);
    statement.BindInt(3, record.fore_amplitude);
    statement.BindInt(4, record.backmode);
    statement.BindInt(5, record.backb_right);
    statement.BindInt(6, layerId);
    return IsWriteSuccess(statement.Step());
}

bool ProfileStore::SelectMusicLayer(int profile, int layerId) {
    LockGuard guard(lock_);
    SQLiteStatement statement;
    // Limited to the one profile, so the selections of other profiles survive.
    prepare(statement, "UPDATE t_musiclayer_data SET sel = ? WHERE profile = ?");
    statement.BindInt(1, 0);
    statement.BindInt(2, profile);
    statement.Step();
    // Both conditions must hold. A layerId that belongs to another profile matches nothing, which
    // leaves this profile without a selection although the result is true.
    prepare(statement, "UPDATE t_musiclayer_data SET sel = ? WHERE profile = ? AND layer_id = ?");
    statement.BindInt(1, 1);
    statement.BindInt(2, profile);
    statement.BindInt(3, layerId);
    return IsWriteSuccess(statement.Step());
}

// The result is 0 when no layer of the profile is selected.
int ProfileStore::GetSelectedMusicLayer(int profile) {
    LockGuard guard(lock_);
    SQLiteStatement statement;
    prepare(statement, "SELECT layer_id FROM t_musiclayer_data WHERE profile = ? AND sel = ?");
    statement.BindInt(1, profile);
    statement.BindInt(2, 1);
    if (statement.Step() != Row) return 0;
    return statement.GetInt(0);
}
