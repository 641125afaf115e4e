#pragma once

#include "CString.h"

// One row of t_profile_data. The field order is not the table's column order
// (profile, name, status, app, type); each column is read by its position
// into the field of its name.
struct ProfileRecord {
    int profile = 0;
    CString name;
    CString app;
    int type = 0;
    int status = 0; // 1 for the active profile
};
