#pragma once

// One row of t_key_light_data: the colour of one key in a colour slot.
struct KeyLight {
    int keylight_id = 0;
    int profile = 0;  // the lighting profile, always 1
    int light_id = 0; // the colour slot: 128 for the user's per-key colours (not a t_light_data id)
    int key_code = 0; // the key's USB HID usage
    int key_rgb = 0;  // 0x00BBGGRR
};
