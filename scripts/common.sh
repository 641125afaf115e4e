# Shared by build.sh, test.sh and run.sh: package set-up, the cross build,
# and a private Wine prefix with its own X display.
set -euo pipefail

KESTREL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KESTREL_BUILD_DIR=${KESTREL_BUILD_DIR:-$KESTREL_ROOT/build}
export WINEPREFIX=${WINEPREFIX:-$KESTREL_BUILD_DIR/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
# winedbg is kept from starting: a crashing test process would wait in it for
# ever instead of ending, and keep its desktop from the other tests.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}
export WINEARCH=win64

kestrel_install_packages() {
  if [ "$(id -u)" = 0 ]; then
    bash "$KESTREL_ROOT/scripts/install-packages.sh"
  elif ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || ! command -v wine >/dev/null; then
    echo "Packages are missing: run scripts/install-packages.sh as root first." >&2
    exit 1
  fi
}

kestrel_build() {
  local jobs; jobs=${KESTREL_JOBS:-$(nproc)}
  cmake -S "$KESTREL_ROOT" -B "$KESTREL_BUILD_DIR" \
    -DCMAKE_TOOLCHAIN_FILE="$KESTREL_ROOT/cmake/mingw-w64-x86_64.cmake" "$@" >/dev/null
  cmake --build "$KESTREL_BUILD_DIR" -j "$jobs"
}

kestrel_wine_prefix() {
  if [ ! -f "$WINEPREFIX/.kestrel-ready" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    touch "$WINEPREFIX/.kestrel-ready"
  fi
}

# Starts a private Xvfb on the first free display number from 90 on; sets
# DISPLAY and KESTREL_XVFB_PID.
kestrel_start_xvfb() {
  local n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  KESTREL_XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && return 0
    if ! kill -0 "$KESTREL_XVFB_PID" 2>/dev/null; then
      # Lost a race for this number: try the next one.
      kestrel_start_xvfb
      return
    fi
    sleep 0.1
  done
  echo "Xvfb did not start on :$n" >&2
  exit 1
}

# Keeps one wineserver for the whole run, and starts Wine's background
# services now with their output detached: a service started by a test would
# inherit ctest's pipe and keep ctest waiting after the test ended.
kestrel_start_wineserver() {
  wineserver -p
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
  kestrel_unmanaged_tests
}

# Xvfb runs no window manager, and Wine waits two seconds for one each time
# it hides a window that it leaves to the manager (a popup with a system
# menu, or one that was activated). The tests that show and hide such popups
# by the hundred run their windows unmanaged.
KESTREL_UNMANAGED_TESTS="shadow_test balloon_test key_tip_test loading_window_test popups_screenshot_test popups_stress_test edit_field_test
  message_box_test busy_dialog_test close_behaviour_dialog_test prompt_dialogs_stress_test prompt_dialogs_screenshot_test
  main_window_dispatch_test main_window_dispatch_stress_test
  worker_pass_test worker_stress_test"
kestrel_unmanaged_tests() {
  local name
  for name in $KESTREL_UNMANAGED_TESTS; do
    wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$name.exe\\X11 Driver" /v Managed /d N /f \
      </dev/null >/dev/null 2>&1 || true
  done
}

kestrel_stop_session() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "${KESTREL_XVFB_PID:-}" ]; then kill "$KESTREL_XVFB_PID" 2>/dev/null || true; fi
}

# --- Lanes: several private desktops for one test run ----------------------
# A test that shows windows, moves the pointer or types needs a desktop, and
# tests that type queue for it (DesktopInputLock). One desktop makes a full
# run wait in that queue with most cores idle, so a run has several lanes:
# each an Xvfb display of its own with a Wine prefix and a wineserver of its
# own. ctest hands each desktop test one slot of a lane (a resource of the
# resource file written here) and scripts/test-lane.sh points the test at it;
# tests that need no desktop take no slot and run beside them. The lanes'
# prefixes are copies of the build folder's one prefix, made once.
KESTREL_LANES_DIR=$KESTREL_BUILD_DIR/lanes
KESTREL_LANE_COUNT=0
KESTREL_LANE_XVFB_PIDS=()
KESTREL_LANE_START_PIDS=()
KESTREL_CTEST_PID=

# How many lanes: KESTREL_DESKTOPS, else one for every four cores, at least two.
kestrel_lane_count() {
  if [ -n "${KESTREL_DESKTOPS:-}" ]; then
    if ! [[ "$KESTREL_DESKTOPS" =~ ^[1-9][0-9]*$ ]]; then
      echo "KESTREL_DESKTOPS must be a whole number of at least 1, not '$KESTREL_DESKTOPS'" >&2
      exit 1
    fi
    echo "$KESTREL_DESKTOPS"
    return
  fi
  local count=$(( $(nproc) / 4 ))
  echo $(( count < 2 ? 2 : count ))
}

kestrel_lane_prefix() { echo "$KESTREL_LANES_DIR/$1/wineprefix"; }

# A lane's prefix is a copy of the build folder's (kestrel_wine_prefix first),
# made again when that one is newer. Debian's wineserver notes the folder of
# its socket in the prefix ("wineserver"): the copy leaves that note out, so
# each lane's wineserver makes its own.
kestrel_lane_make_prefix() {
  local prefix; prefix=$(kestrel_lane_prefix "$1")
  if [ -f "$prefix/.kestrel-ready" ] && ! [ "$prefix/.kestrel-ready" -ot "$WINEPREFIX/.kestrel-ready" ]; then
    return 0
  fi
  rm -rf "$prefix" "$prefix.new"
  mkdir -p "$(dirname "$prefix")"
  cp -a "$WINEPREFIX" "$prefix.new"
  rm -f "$prefix.new/wineserver"
  mv "$prefix.new" "$prefix"
}

# Starts lanes 1..count: their displays one after another (each takes the
# next free number), then their wineservers and Wine's services side by side.
# kestrel_stop_lanes ends everything started here.
kestrel_start_lanes() {
  local count=$1 slots=$2 lane
  for lane in $(seq 1 "$count"); do kestrel_lane_make_prefix "$lane"; done
  KESTREL_LANE_COUNT=$count
  for lane in $(seq 1 "$count"); do
    kestrel_start_xvfb
    KESTREL_LANE_XVFB_PIDS+=("$KESTREL_XVFB_PID")
    echo "$DISPLAY" >"$KESTREL_LANES_DIR/$lane/display"
    (export WINEPREFIX; WINEPREFIX=$(kestrel_lane_prefix "$lane"); kestrel_start_wineserver) &
    KESTREL_LANE_START_PIDS+=($!)
  done
  unset DISPLAY KESTREL_XVFB_PID
  local pid
  for pid in "${KESTREL_LANE_START_PIDS[@]}"; do wait "$pid" || true; done
  KESTREL_LANE_START_PIDS=()
  kestrel_write_lane_resources "$count" "$slots"
  export KESTREL_LANES_DIR KESTREL_LANE_COUNT
}

# The resource file ctest reads: one "desktops" resource per lane, with
# as many slots as test programs may share that lane's desktop at once.
kestrel_write_lane_resources() {
  local count=$1 slots=$2 lane entries=
  for lane in $(seq 1 "$count"); do
    entries+="${entries:+,}{\"id\":\"$lane\",\"slots\":$slots}"
  done
  printf '{"version":{"major":1,"minor":0},"local":[{"desktops":[%s]}]}\n' "$entries" \
    >"$KESTREL_LANES_DIR/resources.json"
}

# Ends the run's ctest (when the run is interrupted) and then every lane's
# wineserver, which takes every Wine process of that lane with it (a test
# ctest timed out, and whatever that test started), and every lane's Xvfb.
kestrel_stop_lanes() {
  local pid lane
  if [ -n "$KESTREL_CTEST_PID" ]; then
    kill "$KESTREL_CTEST_PID" 2>/dev/null || true
    wait "$KESTREL_CTEST_PID" 2>/dev/null || true
  fi
  for pid in "${KESTREL_LANE_START_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  for lane in $(seq 1 "$KESTREL_LANE_COUNT"); do
    WINEPREFIX=$(kestrel_lane_prefix "$lane") wineserver -k >/dev/null 2>&1 || true
  done
  for pid in "${KESTREL_LANE_XVFB_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
