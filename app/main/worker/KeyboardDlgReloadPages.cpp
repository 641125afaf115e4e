// Command 5: the pages' data read again for the keyboard that connected.
#include "window/KeyboardDlg.h"

#include "KeyAssignment.h"
#include "ProfileRecord.h"
#include "ProfileStore.h"
#include "worker/OwnedRecords.h"

namespace {

constexpr int kKeyPageFlag = 0x01;

} // namespace

void KeyboardDlg::ReloadPages() {
    if (menuFlags & kKeyPageFlag) PruneKeyAssignments();
}

void KeyboardDlg::PruneKeyAssignments() {
    // Only the second family's layouts list every key the keyboard has; a
    // layout that gave no keys says nothing about which are gone.
    if (!IsSecondFamily() || keyIndexMap.empty()) return;
    ProfileStore& store = ProfileStore::Instance();
    OwnedRecords<ProfileRecord> profiles;
    store.GetAllProfiles(profiles.records);
    for (const ProfileRecord* profile : profiles.records) {
        OwnedRecords<KeyAssignment> keys;
        store.GetKeyAssignments(profile->profile, fnLayer, keys.records);
        for (KeyAssignment* key : keys.records) {
            if (keyIndexMap.count(key->key_code)) continue;
            // A row saved without a function is deleted.
            key->macro_value = 0;
            key->macro_value2 = 0;
            store.SaveKeyAssignment(*key);
        }
    }
}
