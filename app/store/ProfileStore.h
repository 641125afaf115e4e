#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "CString.h"
#include "KeyAssignment.h"
#include "KeyLight.h"
#include "LightModeRecord.h"
#include "MacroEvent.h"
#include "MacroInfo.h"
#include "MusicLayerRecord.h"
#include "ProfileRecord.h"
#include "SQLiteDB.h"

class SQLiteAutoTransaction;

// The process-wide profile database: one SQLite file per keyboard model,
// "<base folder>db\<keyboard name>_data_v1.db", at most one of them open at a
// time. The UI thread and the worker thread both call it; every operation
// holds the store's lock for its whole body, so a statement's prepare, binds,
// steps and the following last-row-id read never interleave with another
// thread's, and opening or closing never overlaps a statement.
//
// Data operations report failure only through their result: 0 for a failed
// insert or count, false for a failed write or a missing row, an empty list.
// List reads delete the records the caller's vector still points to, then
// fill it with new records that the caller owns.
class ProfileStore {
public:
    static ProfileStore& Instance();

    ProfileStore();
    ~ProfileStore();

    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    // Opens the keyboard's file, creating it with the full schema when it is
    // missing; an existing file is opened as it is. The store creates no
    // folders: the "db" folder must exist. A keyboard name holding a path
    // separator or ".." is refused here and by DeleteDbFile.
    bool Open(const CString& baseFolder, const CString& keyboardName);
    void Close();
    // Deletes the keyboard's file and the journal files beside it; true when
    // none of them remains. A file that is still open is not deleted.
    bool DeleteDbFile(const CString& baseFolder, const CString& keyboardName);
    bool CreateSchema();

    // Profiles and settings rows.
    int AddProfile(const ProfileRecord& record);
    bool DeleteProfile(int profile);
    bool RenameProfile(int profile, const CString& name);
    bool GetProfileName(int profile, CString& name);
    int GetAllProfiles(std::vector<ProfileRecord*>& records);
    bool SetActiveProfile(int profile);
    int GetActiveProfile();
    void WriteDefaultConfig(int profile);

    // Key assignments (t_key_macro_data) and key actions (t_key_otherdata).
    // A profile has at most one row per Fn layer and key: saving replaces
    // the key's row, and a record whose macro_value and macro_value2 are both
    // 0 only removes it. Returns the new key_id, 0 when nothing was stored;
    // when the new row cannot be stored the old one stays.
    int SaveKeyAssignment(const KeyAssignment& record);
    bool GetKeyAssignment(int profile, int fnLayer, int keyCode, KeyAssignment& record);
    int GetKeyAssignments(int profile, int fnLayer, std::vector<KeyAssignment*>& records);
    bool DeleteKeyAssignments(int profile);
    int AddKeyAction(const CString& desc, const CString& param, int type);
    // False only without a connection; without such an action the outputs
    // keep their values and the result is true.
    bool GetKeyAction(int id, CString& desc, CString& param, int& type);

    // Macros (t_macro_data) and their events (t_macrorecord).
    int AddMacro(const CString& name);
    int AddMacroEx(const MacroInfo& macro); // the record's macro_id is not used
    bool RenameMacro(int macroId, const CString& name);
    bool UpdateMacroInfo(const MacroInfo& macro);
    // Also removes the macro's events and every key assignment, in every
    // profile, that plays it.
    bool DeleteMacro(int macroId);
    bool GetMacroPlayTimes(int macroId, int& playTimes);
    bool GetMacro(int macroId, MacroInfo& macro);
    int GetAllMacros(std::vector<MacroInfo*>& macros);
    int AddMacroEvent(const MacroEvent& event);
    // Inserts every event in one transaction; an event that cannot be stored
    // does not stop the others. Returns the number stored.
    int AddMacroEvents(const std::vector<MacroEvent>& events);
    // Events in record_index order.
    int GetMacroEvents(int macroId, std::vector<MacroEvent*>& events);
    bool DeleteMacroEvents(int macroId);
    // Replaces the macro's events with these (stored under macroId) in one
    // transaction: either all of them are stored or the old events stay.
    bool ReplaceMacroEvents(int macroId, const std::vector<MacroEvent>& events);
    // The events whose type is not 1.
    int CountMacroKeyEvents(int macroId);

    // Lighting modes (t_light_data), per-key colours (t_key_light_data) and
    // music layers (t_musiclayer_data).
    int CountLightModes(int profile);
    int AddLightMode(const LightModeRecord& record);
    // Writes the record's eight mode parameters into the row of profile and mode.
    bool UpdateLightMode(int profile, int mode, const LightModeRecord& record);
    bool SetActiveLightMode(int profile, int mode);
    int GetActiveLightMode(int profile);
    bool GetLightMode(int profile, int mode, LightModeRecord& record);
    int GetLightModes(int profile, std::vector<LightModeRecord*>& records);
    // Inserts every colour in one transaction; returns the number stored.
    int AddKeyLights(const std::vector<KeyLight>& lights);
    bool DeleteKeyLights(int lightId);
    int GetKeyLights(int lightId, std::vector<KeyLight*>& lights);
    int CountMusicLayers(int profile);
    int AddMusicLayer(int profile, const CString& name, int foremode);
    bool GetMusicLayer(int layerId, MusicLayerRecord& record);
    bool UpdateMusicLayer(int layerId, const MusicLayerRecord& record);
    bool SelectMusicLayer(int profile, int layerId);
    int GetSelectedMusicLayer(int profile);

    // Set by the keyboard selection to the type of the keyboard whose file it
    // opens; the store itself never reads it.
    int deviceType;

protected:
    // The program never derives from the store; this is for tests that need
    // to hold a statement open on the connection, as only a fault would.
    SQLiteDB& connection() { return db_; }

private:
    class LockGuard {
    public:
        explicit LockGuard(CRITICAL_SECTION& lock) : lock_(lock) { EnterCriticalSection(&lock_); }
        ~LockGuard() { LeaveCriticalSection(&lock_); }
        LockGuard(const LockGuard&) = delete;
        LockGuard& operator=(const LockGuard&) = delete;

    private:
        CRITICAL_SECTION& lock_;
    };

    static CString databaseFile(const CString& baseFolder, const CString& keyboardName);
    // Whether the connection is the one of the file last asked for: after a
    // failed switch to another keyboard the old connection may still be open,
    // and nothing may be read from or written into that file any more.
    bool connectionIsCurrent() const;
    int prepare(SQLiteStatement& statement, const char* sql);
    int lastInsertId() const;
    // "END", or "ROLLBACK" when that fails, so that the connection is never
    // left inside a transaction; true when the writes were committed.
    static bool commitOrRollBack(SQLiteAutoTransaction& transaction);
    // Runs a count(*) statement with one int parameter; 0 when it fails.
    int countRows(const char* sql, int parameter);

    SQLiteDB db_;
    CRITICAL_SECTION lock_;
    std::string path_;           // UTF-8 path of the file last asked for
    std::string connectionPath_; // UTF-8 path of the file the connection is on
    bool open_;
};
