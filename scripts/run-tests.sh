#!/usr/bin/env bash
# Installs what the tests need, then builds and runs every test through CTest:
#   1. the test configuration (gcc, Release, JUCE assertions and leaks reported): unit, host and gui tests, then the
#      VST3 validators on its bundle when ../shared/validators is there (scripts/run-validators.sh);
#   2. AddressSanitizer + UndefinedBehaviorSanitizer (clang): unit and host tests, then each fuzzer for a bounded time;
#   3. ThreadSanitizer (clang): the concurrency tests.
# HALVORINE_QUICK=1 runs stage 1 only (for a quick local check; CI runs everything).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test

jobs=$(nproc)
fuzz_seconds=${HALVORINE_FUZZ_SECONDS:-60}

run_ctest() # build folder, ctest arguments...
{
    local folder=$1
    shift
    # Components need a display; nothing here touches the real one.
    (cd "$folder" && xvfb-run -a -s "-screen 0 1920x1080x24" \
        ctest --output-on-failure --no-tests=error -j "$jobs" "$@")
}

fuzz_summary() # build folder: each fuzzer's executions and the coverage it reached, from libFuzzer's stats
{
    local log=$1/Testing/Temporary/LastTest.log
    [[ -f "$log" ]] || return 0
    awk '/^[0-9]+\/[0-9]+ Testing: / { name = $3 }
         /cov: [0-9]+ ft: [0-9]+/ { match($0, /cov: [0-9]+ ft: [0-9]+/); coverage[name] = substr($0, RSTART, RLENGTH) }
         /stat::number_of_executed_units:/ { runs[name] = $2 }
         /stat::average_exec_per_sec:/ { rate[name] = $2 }
         END { for (n in runs) printf "  %s: %s executions (%s a second), %s\n", n, runs[n], rate[n], coverage[n] }' "$log"
}

echo "== Test build"
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORINE_CHECKED=ON
cmake --build build-tests -j "$jobs"
run_ctest build-tests
bash scripts/run-validators.sh build-tests/Halvorine_artefacts/Release/VST3/Halvorine.vst3

if [[ "${HALVORINE_QUICK:-0}" == "1" ]]; then
    exit 0
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORINE_CHECKED=ON \
    -DHALVORINE_SANITIZE="address,undefined" -DHALVORINE_BUILD_FUZZERS=ON -DHALVORINE_BUILD_BENCH=OFF \
    -DHALVORINE_FUZZ_SECONDS="$fuzz_seconds"
# Only what this stage runs: the GUI tests and the snapshot program run in the test build.
cmake --build build-asan -j "$jobs" --target HalvorineUnitTests HalvorineConcurrencyTests HalvorineHostTests HalvorineHostEditorTests \
    halvorine-host HalvorineFuzzers
run_ctest build-asan -L "unit|host"
fuzz_status=0
run_ctest build-asan -L fuzz || fuzz_status=$?
echo "== Fuzzing: executions and coverage"
fuzz_summary build-asan
(( fuzz_status == 0 )) || exit "$fuzz_status"

echo "== ThreadSanitizer build"
CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORINE_CHECKED=ON \
    -DHALVORINE_SANITIZE=thread -DHALVORINE_BUILD_BENCH=OFF
cmake --build build-tsan -j "$jobs" --target HalvorineConcurrencyTests
run_ctest build-tsan -L unit -R Concurrency
