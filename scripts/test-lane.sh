#!/usr/bin/env bash
# Runs one test program of a run of scripts/test.sh in its lane; ctest starts
# every test through this (kestrel_add_test in cmake/KestrelTest.cmake).
#   test-lane.sh desktop|none <program> [arguments...]
# A desktop test runs in the lane whose slot ctest gave it (its resource
# allocation, CTEST_RESOURCE_GROUP_0_DESKTOPS="id:<lane>,slots:1"). A test
# that needs no desktop shares the wineserver of a lane picked by its process
# id, without a display: should it make a window after all, that window
# reaches no X server, so the test fails (or times out) rather than disturb
# a desktop test of that lane.
# Run by ctest without lanes (ctest by hand in the build folder), a test
# keeps the environment it was started with.
set -euo pipefail

kind=$1
shift
lane=
if [ "$kind" = desktop ] && [ -n "${CTEST_RESOURCE_GROUP_0_DESKTOPS:-}" ]; then
  lane=${CTEST_RESOURCE_GROUP_0_DESKTOPS#id:}
  lane=${lane%%,*}
elif [ "$kind" = none ] && [ "${KESTREL_LANE_COUNT:-0}" -gt 0 ]; then
  lane=$(( $$ % KESTREL_LANE_COUNT + 1 ))
fi

if [ -n "$lane" ]; then
  export WINEPREFIX="$KESTREL_LANES_DIR/$lane/wineprefix"
  if [ "$kind" = desktop ]; then
    DISPLAY=$(<"$KESTREL_LANES_DIR/$lane/display")
    export DISPLAY
  else
    unset DISPLAY
  fi
fi
exec "$@"
