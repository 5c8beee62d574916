#!/usr/bin/env bash
# Builds the fuzzers with clang (AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer) in
# build-fuzz/ and runs each for the given number of seconds (60 by default), one after another,
# starting from the seeds in fuzz/corpus/<target>. What a run finds is kept in
# build-fuzz/findings/<target>/ and the run stops with a non-zero status.
#   fuzz/run.sh [seconds] [target ...]     targets: the decoders bmp gif jpeg tiff ico png, path
#                                          (the path and matrix functions), pen (pens, caps
#                                          and the stroker) and region (region data); all by
#                                          default
# Needs clang and its libFuzzer runtime (Debian: clang, libclang-rt-14-dev), which the ordinary
# build does not.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

command -v clang++ >/dev/null || { echo "fuzz/run.sh needs clang (and libclang-rt-14-dev)" >&2; exit 1; }

seconds="${1:-60}"
shift || true
codecs=("$@")
((${#codecs[@]})) || codecs=(bmp gif jpeg tiff ico png path pen region)

dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCHARART_BUILD_FUZZERS=ON -DCHARART_SANITIZE=ON -DCHARART_BUILD_APP=OFF \
    -DCHARART_BUILD_TESTS=OFF -DCHARART_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j 2 --target $(printf 'fuzz_%s ' "${codecs[@]}")

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
for codec in "${codecs[@]}"; do
    corpus="$dir/corpus/$codec"
    findings="$dir/findings/$codec"
    mkdir -p "$corpus" "$findings"
    echo "== $codec: $seconds s"
    # A path program frees tens of MiB in one operation, and a decoder a picture of up to 20 MiB
    # an input: the allocator's quarantine of freed blocks (256 MiB by default) would fill the
    # memory limit on its own over a long run.
    if ! ASAN_OPTIONS="$ASAN_OPTIONS:quarantine_size_mb=64" "$dir/fuzz/fuzz_$codec" "$corpus" "fuzz/corpus/$codec" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=512 -max_len=65536 \
        -artifact_prefix="$findings/" -print_final_stats=1 2>"$dir/fuzz_$codec.log"; then
        echo "   found a fault: see $dir/fuzz_$codec.log and $findings/"
        status=1
    fi
    grep -E "^stat::number_of_executed_units|^stat::new_units_added|^stat::peak_rss_mb" \
        "$dir/fuzz_$codec.log" | sed 's/^/   /' || true
done
exit $status
