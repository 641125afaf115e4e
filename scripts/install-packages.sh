#!/usr/bin/env bash
# Installs, on Debian 12 as root, every package the build and the tests need.
# Packages already present are left alone; the deb-src entry lets the
# dependency script fetch Debian's sources of SQLite, hidapi and minizip.
set -euo pipefail

packages=(
  cmake make g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
  googletest tcl sqlite3 dpkg-dev
  wine wine64 fonts-wine fonts-liberation xvfb xauth x11-utils imagemagick xdotool python3
  fonts-noto-cjk fonts-open-sans python3-fonttools librsvg2-bin
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

src_list=/etc/apt/sources.list.d/kestrel-deb-src.sources
need_update=0
if [ ! -f "$src_list" ]; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$src_list"
  else
    grep -E '^deb ' /etc/apt/sources.list | sed -e 's/^deb /deb-src /' > /etc/apt/sources.list.d/kestrel-deb-src.list
    src_list=/etc/apt/sources.list.d/kestrel-deb-src.list
  fi
  need_update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ "$need_update" = 1 ] || [ ! -d /var/lib/apt/lists ] || \
   ! ls /var/lib/apt/lists/*Sources* >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  if [ ${#missing[@]} -gt 0 ]; then
    apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
fi
