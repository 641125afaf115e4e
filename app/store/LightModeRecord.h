#pragma once

#include "CString.h"

// One row of t_light_data: a lighting mode of the keyboard with its
// parameters; also the type of the layout's light-mode templates.
struct LightModeRecord {
    int light_id = 0;
    int profile = 0; // the lighting profile, always 1
    CString name;
    int mode = 0;    // the keyboard's number for the mode
    int brightness = 0;
    int speed = 0;
    int direction = 0;
    int colorful = 0;
    int colorindex = 0;
    int color_value = 0; // 0x00BBGGRR
    int config_func = 0;
    int reserved = 0;
    int status = 0;  // 1 for the active mode
};
