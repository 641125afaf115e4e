#!/usr/bin/env bash
# Builds everything and starts Kestrel under Wine (on the current X display,
# or on a private Xvfb when there is none).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

kestrel_install_packages
kestrel_build
kestrel_wine_prefix
if [ -z "${DISPLAY:-}" ]; then
  kestrel_start_xvfb
  echo "No display: running on Xvfb $DISPLAY"
fi
trap kestrel_stop_session EXIT
kestrel_start_wineserver
if [ -f "$KESTREL_BUILD_DIR/bin/Kestrel.exe" ]; then
  cd "$KESTREL_BUILD_DIR/bin"
  wine Kestrel.exe
else
  echo "Built Pelk.dll, the program's code and the tests into $KESTREL_BUILD_DIR/bin."
  echo "Kestrel.exe itself does not exist yet."
fi
