#pragma once

namespace Pelk {

// How long a balloon shows: 4 stays until hidden, any other value hides
// itself after five seconds (the buttons pass 5).
enum AIRBLADDER_TYPE {
    AIRBLADDER_TYPE_TIMED = 1,
    AIRBLADDER_TYPE_STAY = 4,
    AIRBLADDER_TYPE_BUTTON = 5,
};

// Where a balloon lies relative to its point.
enum AIRBLADDER_MODE {
    AIRBLADDER_MODE_RIGHT = 1,       // right of it, centred vertically
    AIRBLADDER_MODE_LEFT = 2,        // left of it
    AIRBLADDER_MODE_BELOW = 3,       // below it
    AIRBLADDER_MODE_ABOVE = 4,       // centred above it
    AIRBLADDER_MODE_RIGHT_SHORT = 5, // right of it in a shorter box; stays on focus loss
};

} // namespace Pelk
