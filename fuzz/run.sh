#!/usr/bin/env bash
# Fuzzes the XML document natively with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer: builds the same sources as the program with the
# platform seams of fuzz/native, then runs over fuzz/corpus and merges the
# inputs that reached new code back into it.
#
#   bash fuzz/run.sh [seconds, default 600] [parallel jobs, default 1]
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
seconds=${1:-600}
jobs=${2:-1}
out=$root/build-fuzz
mkdir -p "$out/new"

if ! command -v clang++ >/dev/null; then
  echo "clang++ is missing: apt-get install clang libclang-rt-14-dev" >&2
  exit 1
fi

sources=(
  "$here/xml_fuzz.cpp"
  "$here"/native/*.cpp
  "$root/ui/core/CString.cpp"
)
for name in XmlDocument XmlDocumentBuild XmlDocumentEncoding OpenElementStack TagEdit TagScanner XmlFile \
    TextConverter ElementRecordStore EncodingNames XmlEntities; do
  sources+=("$root/app/store/$name.cpp")
done

clang++ -std=c++20 -O1 -g -fno-omit-frame-pointer \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Wno-unknown-attributes '-D__declspec(x)=' \
  -I"$here/native" -I"$root/ui/core" -I"$root/app/store" \
  "${sources[@]}" -o "$out/xml_fuzz"

cd "$out"
"$out/xml_fuzz" -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs" \
  -dict="$here/xml.dict" -max_len=4096 -timeout=10 -rss_limit_mb=4096 \
  "$out/new" "$here/corpus"
# Keep only the inputs that add coverage to the committed corpus.
"$out/xml_fuzz" -merge=1 "$here/corpus" "$out/new" >/dev/null 2>&1
echo "fuzzing finished without a finding; corpus: $(ls "$here/corpus" | wc -l) inputs"
