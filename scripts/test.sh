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
ctest --output-on-failure -j "${KESTREL_TEST_JOBS:-$(nproc)}" "$@"
