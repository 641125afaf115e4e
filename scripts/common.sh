# Shared by build.sh, test.sh and run.sh: package set-up, the cross build,
# and a private Wine prefix with its own X display.
set -euo pipefail

KESTREL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KESTREL_BUILD_DIR=${KESTREL_BUILD_DIR:-$KESTREL_ROOT/build}
export WINEPREFIX=${WINEPREFIX:-$KESTREL_BUILD_DIR/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
# winedbg is kept from starting: a crashing test process would wait in it for
# ever instead of ending, and keep the shared desktop from the other tests.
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

# Starts a private Xvfb on the first free display number from 90 on.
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
  message_box_test busy_dialog_test close_behaviour_dialog_test prompt_dialogs_stress_test prompt_dialogs_screenshot_test"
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
