#!/usr/bin/env bash
# Cross-builds SQLite 3, hidapi and minizip for x86_64-w64-mingw32 from
# Debian's source packages into a prefix (include/ and lib/ with static
# archives). A library whose archive is already there is skipped.
#
#   scripts/build-deps.sh <prefix>
set -euo pipefail

prefix=$(realpath -m "${1:?usage: build-deps.sh <prefix>}")
src="$prefix/src"
cc=x86_64-w64-mingw32-gcc-posix
ar=x86_64-w64-mingw32-ar
cflags="-O2 -DNDEBUG"
mkdir -p "$prefix/include" "$prefix/lib" "$src"

fetch() {  # fetch <source package> <directory glob>
  local dir
  dir=$(ls -d "$src"/$2 2>/dev/null | head -n 1 || true)
  if [ -z "$dir" ]; then
    (cd "$src" && apt-get source -q "$1" >/dev/null 2>&1) || {
      echo "apt-get source $1 failed (is a deb-src entry configured? run scripts/install-packages.sh)" >&2
      exit 1
    }
    dir=$(ls -d "$src"/$2 | head -n 1)
  fi
  echo "$dir"
}

archive() {  # archive <name> <objects...>
  local name=$1; shift
  rm -f "$prefix/lib/lib$name.a"
  "$ar" rcs "$prefix/lib/lib$name.a" "$@"
}

build_sqlite() {
  [ -f "$prefix/lib/libsqlite3.a" ] && return
  local dir; dir=$(fetch sqlite3 'sqlite3-[0-9]*')
  local out="$src/sqlite-build"
  if [ ! -f "$out/sqlite3.c" ]; then
    mkdir -p "$out"
    (cd "$out" && "$dir/configure" --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)
  fi
  "$cc" $cflags -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DQS=0 \
    -c "$out/sqlite3.c" -o "$out/sqlite3.o"
  cp "$out/sqlite3.h" "$prefix/include/"
  archive sqlite3 "$out/sqlite3.o"
}

build_hidapi() {
  [ -f "$prefix/lib/libhidapi.a" ] && return
  local dir; dir=$(fetch hidapi 'hidapi-[0-9]*')
  mkdir -p "$prefix/include/hidapi"
  "$cc" $cflags -I"$dir/hidapi" -c "$dir/windows/hid.c" -o "$src/hid.o"
  cp "$dir/hidapi/hidapi.h" "$dir/windows/hidapi_winapi.h" "$prefix/include/hidapi/"
  archive hidapi "$src/hid.o"
}

build_minizip() {
  [ -f "$prefix/lib/libminizip.a" ] && return
  local dir; dir=$(fetch minizip 'minizip-[0-9]*')
  local objs=()
  mkdir -p "$prefix/include/minizip"
  for f in unzip ioapi iowin32; do
    "$cc" $cflags -DNOCRYPT -DNOUNCRYPT -I"$dir" -c "$dir/$f.c" -o "$src/mz_$f.o"
    objs+=("$src/mz_$f.o")
  done
  cp "$dir/unzip.h" "$dir/ioapi.h" "$dir/iowin32.h" "$prefix/include/minizip/"
  archive minizip "${objs[@]}"
}

build_sqlite
build_hidapi
build_minizip
echo "dependencies ready in $prefix"
