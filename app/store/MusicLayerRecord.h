#pragma once

#include "CString.h"

// One row of t_musiclayer_data: the settings of the music light. The
// column sel (the selected layer) is not kept here.
struct MusicLayerRecord {
    int layer_id = 0;
    int profile = 0;        // the lighting profile, always 1
    CString name;
    int deviceindex = 0;
    int foremode = 0;       // the colour pattern of the bars
    int fore_amplitude = 0; // the input gain
    int backmode = 0;       // the colour pattern behind the bars
    int backb_right = 0;    // the brightness of that pattern, 0 to 100
};
