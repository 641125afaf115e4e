#!/usr/bin/env bash
# Builds everything and starts Kestrel under Wine, on the current X display,
# or on a private Xvfb when there is none: then a screenshot of the main
# window is saved once it shows. An interrupt (Ctrl+C) ends the program.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

kestrel_install_packages
kestrel_build
kestrel_wine_prefix
private_display=0
if [ -z "${DISPLAY:-}" ]; then
  kestrel_start_xvfb
  private_display=1
  echo "No display: running on a private Xvfb, $DISPLAY"
fi
trap kestrel_stop_session EXIT
kestrel_start_wineserver
cd "$KESTREL_BUILD_DIR/bin"

# The main window's title is the device name of config.xml.
device_name=$(sed -n 's/.*<software name="\([^"]*\)".*/\1/p' config.xml | head -n 1)
device_name=${device_name:-Kestrel}
screenshot="$KESTREL_BUILD_DIR/main-window.png"

# Waits (while the program runs, at most two minutes) for the main window to
# be shown and drawn, then saves it.
save_main_window() {
  local window="" _
  for _ in $(seq 1 240); do
    kill -0 "$program" 2>/dev/null || return 0
    window=$(xdotool search --onlyvisible --name "^${device_name}\$" 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    sleep 0.5
  done
  if [ -z "$window" ]; then
    echo "The main window did not show within two minutes: no screenshot." >&2
    return 0
  fi
  sleep 2 # its first frame is drawn after it shows
  if /usr/bin/import -window "$window" "$screenshot" 2>/dev/null; then
    echo "Screenshot of the main window: $screenshot"
  else
    echo "Could not take a screenshot of the main window." >&2
  fi
}

end_program() {
  trap - INT TERM
  echo "Interrupted: ending Kestrel."
  [ -n "${watcher:-}" ] && kill "$watcher" 2>/dev/null
  kill "$program" 2>/dev/null || true
  wait "$program" 2>/dev/null || true
  exit 130
}

rm -f "$screenshot"
wine Kestrel.exe </dev/null &
program=$!
trap end_program INT TERM
watcher=""
if [ "$private_display" = 1 ]; then
  save_main_window &
  watcher=$!
fi
status=0
wait "$program" || status=$?
trap - INT TERM
[ -n "$watcher" ] && kill "$watcher" 2>/dev/null
case $status in
  0) echo "Kestrel ended (or brought the copy already running under its device name to the front)." ;;
  *) echo "Kestrel.exe ended with exit code $status." >&2; exit "$status" ;;
esac
