#!/usr/bin/env bash
# Runs every fuzz target: first each committed seed once, then fuzzing for the
# given seconds from the committed corpus and the saved one. New inputs go to
# CORPUS_DIR/<target>, crashing ones to BUILD_DIR/artifacts. As many targets
# run at once as there are cores (FUZZ_JOBS to choose). Prints, target by
# target, libFuzzer's final statistics and a summary line, or what went wrong;
# fails when any target finds a fault.
# Usage: fuzz/run.sh BUILD_DIR SECONDS CORPUS_DIR
set -euo pipefail

build=$1
seconds=$2
corpus=$3
here=$(cd "$(dirname "$0")" && pwd)
targets=(prefs_file window_record version_text launch_name password_record address web_app
         file_name icon_choice sign_in web_app_file)

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

mkdir -p "$build/artifacts"

# One target, its report on standard output; fails when it finds a fault.
fuzz_one() {
    local target=$1
    local binary=$build/fuzz/fuzz_$target
    local log=$build/fuzz-$target.log
    mkdir -p "$corpus/$target"

    if ! "$binary" -artifact_prefix="$build/artifacts/$target-" "$here/corpus/$target"/* \
        >"$log" 2>&1; then
        cat "$log"
        echo "fuzz: $target fails on a committed seed; see above"
        return 1
    fi

    local start=$EPOCHREALTIME
    if ! "$binary" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
        -dict="$here/$target.dict" -artifact_prefix="$build/artifacts/$target-" \
        "$corpus/$target" "$here/corpus/$target" >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "fuzz: $target found a fault; the input is in $build/artifacts"
        return 1
    fi
    local end=$EPOCHREALTIME
    grep '^stat::' "$log" | sed "s/^/  $target /"
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    awk -v t="$target" -v n="$runs" -v s="$start" -v e="$end" \
        'BEGIN { printf "%-16s %10d executions in %5.1f s\n", t, n, e - s }'
}

at_once=${FUZZ_JOBS:-$(nproc)}
running=0
failed=0
for target in "${targets[@]}"; do
    if ((running == at_once)); then
        wait -n || failed=1
        running=$((running - 1))
    fi
    fuzz_one "$target" >"$build/fuzz-$target.report" 2>&1 &
    running=$((running + 1))
done
while ((running > 0)); do
    wait -n || failed=1
    running=$((running - 1))
done
for target in "${targets[@]}"; do
    cat "$build/fuzz-$target.report"
done
exit $failed
