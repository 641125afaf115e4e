#!/usr/bin/env bash
# Builds everything and runs every test under Wine. Extra arguments go to
# ctest (for example -R store to run some of them).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

kestrel_install_packages
kestrel_build
kestrel_wine_prefix
kestrel_start_xvfb
trap kestrel_stop_session EXIT
kestrel_start_wineserver

export LANG=C
cd "$KESTREL_BUILD_DIR"
# A test program that fails is run once more, and its first failure stays in
# the output: on a loaded machine a test program has failed to start under
# Wine, and the clipboard paste of inputcapture_test has timed out once in a
# crowded run, neither reproduced alone.
ctest --output-on-failure --repeat until-pass:2 -j "${KESTREL_TEST_JOBS:-$(nproc)}" "$@"
