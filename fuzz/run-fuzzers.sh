#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given number of seconds
# (default 60) over a copy of its corpus in fuzz/corpus/<target>/.
#   fuzz/run-fuzzers.sh [seconds]
# Exits 1 when a target crashes or breaks a property, printing the input that reproduces it
# (rerun: build-fuzz/fuzz/<target>_fuzzer <input>); keep that input in the corpus afterwards.
# Exits 0 with a message when clang or libFuzzer is not available. While a target builds or
# runs, a line every 10 s says how far it is. KVL_JOBS sets the build's jobs (default: every
# core).
set -uo pipefail

seconds="${1:-60}"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="$root/build-fuzz"
targets=(kvt_decode kvl_load generate runtime text_read recovery_decode)
jobs="${KVL_JOBS:-$(nproc)}"
tick=10

# with_ticks DESCRIBE LOG COMMAND...: runs the command in the background with its output
# added to LOG, and prints "  " and what DESCRIBE ELAPSED prints every $tick seconds until the
# command ends; returns the command's status.
with_ticks() {
    local describe=$1 log=$2
    shift 2
    "$@" >>"$log" 2>&1 &
    local pid=$! elapsed=0 status=0
    while kill -0 "$pid" 2>/dev/null; do
        sleep 1
        elapsed=$((elapsed + 1))
        if [ $((elapsed % tick)) -eq 0 ] && kill -0 "$pid" 2>/dev/null; then
            echo "  $("$describe" "$elapsed")"
        fi
    done
    wait "$pid" || status=$?
    return "$status"
}

# The build's progress as its log shows it: Make's percentage, or Ninja's count of steps.
build_progress() {
    local last finished
    last=$(tail -c 65536 "$buildlog" | grep -o -E '^\[ *[0-9]+(%|/[0-9]+)\]' | tail -n 1 |
        tr -d '[] ')
    case "$last" in
        */*) finished="${last%/*} of ${last#*/} steps" ;;
        *%) finished="$last" ;;
        *) finished="nothing yet" ;;
    esac
    echo "building ${current}_fuzzer: ${1} s, ${finished} done"
}

# A running target's progress: the time, and the last execution count libFuzzer printed (it
# prints one when the coverage grows and at every power of two).
fuzz_progress() {
    local runs
    runs=$(grep -o -E '^#[0-9]+' "$work/log.txt" 2>/dev/null | tail -n 1 | tr -d '#')
    echo "fuzzing ${current}: ${1} of ${seconds} s, at least ${runs:-0} executions"
}

if ! command -v clang >/dev/null 2>&1 || ! command -v clang++ >/dev/null 2>&1; then
    echo "run-fuzzers: clang is not installed; nothing fuzzed."
    exit 0
fi
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' \
    > "$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1; then
    echo "run-fuzzers: clang has no libFuzzer here; nothing fuzzed."
    exit 0
fi

mkdir -p "$build"
buildlog="$build/build.log"
: >"$buildlog"
configure_progress() {
    echo "configuring the fuzz build: ${1} s"
}
echo "run-fuzzers: configuring the fuzz build in $build with clang"
with_ticks configure_progress "$buildlog" env CC=clang CXX=clang++ cmake -S "$root" -B "$build" \
    -DKVL_BUILD_FUZZ=ON -DKVL_BUILD_GUI=OFF -DKVL_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo || {
    echo "run-fuzzers: configuring failed"
    tail -n 100 "$buildlog"
    exit 1
}
echo "run-fuzzers: building ${#targets[@]} targets with clang in $build (log: $buildlog)"
built=0
for t in "${targets[@]}"; do
    built=$((built + 1))
    echo "run-fuzzers: building ${t}_fuzzer ($built of ${#targets[@]})"
    current=$t
    with_ticks build_progress "$buildlog" \
        cmake --build "$build" -j"$jobs" --target "${t}_fuzzer" || {
        echo "run-fuzzers: building ${t}_fuzzer failed"
        tail -n 100 "$buildlog"
        exit 1
    }
done

failed=0
echo "run-fuzzers: running each target for ${seconds} s, $((${#targets[@]} * seconds)) s in all"
for t in "${targets[@]}"; do
    work="$build/fuzz-run/$t"
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/artifacts"
    cp "$here/corpus/$t/"* "$work/corpus/" 2>/dev/null
    current=$t
    status=0
    with_ticks fuzz_progress "$work/log.txt" \
        "$build/fuzz/${t}_fuzzer" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 \
        -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$work/corpus" || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log.txt")
    rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$work/log.txt")
    echo "fuzzing $t: ${runs:-?} executions in ${seconds} s, peak ${rss:-?} MB"
    if [ "$status" -ne 0 ]; then
        failed=1
        echo "run-fuzzers: $t FAILED (exit $status); log: $work/log.txt"
        tail -n 40 "$work/log.txt" | sed "s/^/  | /"
        for input in "$work/artifacts/"*; do
            [ -e "$input" ] || continue
            echo "  reproduce: $build/fuzz/${t}_fuzzer $input"
            # The build folder does not outlive a CI run: the input itself goes into the log.
            echo "  input ($(wc -c <"$input") bytes, hex):"
            od -An -v -tx1 "$input" | head -n 200 | sed "s/^/   /"
        done
    fi
done
exit "$failed"
