#!/usr/bin/env bash
# Builds and runs the XML parsing benchmark: XmlDocument against pugixml on
# the same generated 5 MB layout document. pugixml is compiled into the
# benchmark only, from Debian's source package, which is fetched into the
# third-party prefix the first time.
#
#   bash scripts/bench-xml.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

prefix=${KESTREL_DEPS_PREFIX:-$KESTREL_BUILD_DIR/deps}
target=$prefix/include/pugixml
if [ ! -f "$target/pugixml.cpp" ]; then
  work=$(mktemp -d)
  (cd "$work" && apt-get source -q pugixml >/dev/null 2>&1) || {
    echo "apt-get source pugixml failed (is a deb-src entry configured? run scripts/install-packages.sh)" >&2
    exit 1
  }
  mkdir -p "$target"
  cp "$work"/pugixml-*/src/pugixml.hpp "$work"/pugixml-*/src/pugiconfig.hpp "$work"/pugixml-*/src/pugixml.cpp "$target/"
  rm -rf "$work"
  # The benchmark source looks for pugixml when it is compiled.
  touch "$KESTREL_ROOT/bench/xml_bench.cpp"
fi

kestrel_build
kestrel_wine_prefix
cd "$KESTREL_BUILD_DIR/bin"
wine ./xml_bench.exe
wineserver -k >/dev/null 2>&1 || true
