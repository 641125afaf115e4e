#!/usr/bin/env bash
# Builds everything and starts Kestrel under Wine, on the current X display,
# or on a private Xvfb when there is none: then a screenshot of the main
# window is saved once it shows. An interrupt (Ctrl+C) ends the program.
#
# Wine has neither the program's drivers (the virtual HID device and the
# filter) nor a keyboard, and Kestrel does not start without its virtual
# device: what starts is its end-to-end build, whose devices are simulated
# by SimulatedDevices.exe (the virtual device, the filter and a keyboard).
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

# The main window's title, the pipe of the simulated devices and the
# settings key are all named after the device name of config.xml.
device_name=$(sed -n 's/.*<software name="\([^"]*\)".*/\1/p' config.xml | head -n 1)
device_name=${device_name:-Kestrel}
screenshot="$KESTREL_BUILD_DIR/main-window.png"
program=""
devices=""
watcher=""

# Waits (while the program runs, at most two minutes) for the main window to
# show and move to its place, then saves it.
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
  # It shows where it is made and is centred once its start-up has run.
  for _ in $(seq 1 40); do
    xdotool getwindowgeometry "$window" 2>/dev/null | grep -q "Position: 0,0 " || break
    sleep 0.5
  done
  sleep 1
  if /usr/bin/import -window "$window" "$screenshot" 2>/dev/null; then
    echo "Screenshot of the main window: $screenshot"
  else
    echo "Could not take a screenshot of the main window." >&2
  fi
}

# Ends what this script started and is still running (by process id).
end_process() {
  if [ -n "$1" ] && kill "$1" 2>/dev/null; then wait "$1" 2>/dev/null || true; fi
}

end_run() {
  end_process "$watcher"
  end_process "$program"
  end_process "$devices"
}

interrupted() {
  trap - INT TERM
  echo "Interrupted: ending Kestrel."
  end_run
  exit 130
}
trap interrupted INT TERM

rm -f "$screenshot"
program_file=Kestrel.exe
if [ -f KestrelEndToEnd.exe ] && [ -f SimulatedDevices.exe ]; then
  echo "Wine has no Kestrel drivers and no keyboard: starting the end-to-end build with simulated devices."
  wine SimulatedDevices.exe "$device_name" </dev/null &
  devices=$!
  program_file=KestrelEndToEnd.exe
fi
wine "$program_file" </dev/null &
program=$!
if [ "$private_display" = 1 ]; then
  save_main_window &
  watcher=$!
fi
status=0
wait "$program" || status=$?
program=""
trap - INT TERM
end_run
case $status in
  0) echo "Kestrel ended (or brought the copy already running under its device name to the front)." ;;
  1) echo "Kestrel ended: its main window was closed." ;;
  *) echo "Kestrel ended with exit code $status." >&2; exit "$status" ;;
esac
