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
cd "$KESTREL_BUILD_DIR/bin"
status=0
wine Kestrel.exe || status=$?
case $status in
  0) echo "Another Kestrel of the same device name runs: it was brought to the front." ;;
  1) echo "Kestrel.exe set itself up (settings key, language, data folder) and ended:" \
          "its main window is not built yet." ;;
  *) echo "Kestrel.exe ended with exit code $status." >&2; exit "$status" ;;
esac
