#!/usr/bin/env bash
# Builds everything and runs every test under Wine. Extra arguments go to
# ctest (for example -R store to run some of them). The tests that need a
# desktop are spread over several private desktops ("lanes", see common.sh);
# KESTREL_DESKTOPS sets how many.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

kestrel_install_packages
kestrel_build
kestrel_wine_prefix

jobs=${KESTREL_TEST_JOBS:-$(nproc)}
lanes=$(kestrel_lane_count)
# How many test programs share a lane at once. Most desktop tests hold the
# lane's desktop while their windows live, so a third program in a lane would
# only wait there, while a lane with free slots stood idle; two per lane let
# one start up while the other holds the desktop, and ctest hands each next
# program to whichever lane frees first. With a single lane every job may use
# it, as before there were lanes.
if [ "$lanes" -eq 1 ]; then slots=$jobs; else slots=2; fi

# Whatever ends the run (the last test, a failure, Ctrl+C, a kill) ends the
# lanes with it.
trap kestrel_stop_lanes EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
kestrel_start_lanes "$lanes" "$slots"

export LANG=C
cd "$KESTREL_BUILD_DIR"
# A test program that fails is run once more, and its first failure stays in
# the output: on a loaded machine a test program has failed to start under
# Wine, and the clipboard paste of inputcapture_test has timed out once in a
# crowded run, neither reproduced alone.
# ctest runs in the background so that a signal reaches the traps above at
# once rather than after the whole run.
ctest --output-on-failure --repeat until-pass:2 -j "$jobs" \
  --resource-spec-file "$KESTREL_LANES_DIR/resources.json" "$@" &
KESTREL_CTEST_PID=$!
status=0
wait "$KESTREL_CTEST_PID" || status=$?
KESTREL_CTEST_PID=
exit "$status"
