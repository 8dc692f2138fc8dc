#!/usr/bin/env bash
# Runs the VST3 validators on a built bundle when ../shared/validators (beside the clone) is there, and says in
# one line that it skipped them when it is not:
#   1. pluginval at strictness 10 with the editor, under Xvfb;
#   2. pluginval at strictness 10 without the editor, tests in a random order with random values, once per seed
#      of the fixed list below;
#   3. the VST3 SDK's validator, extensive (-e).
# Any failure, crash or assertion of the plug-in fails the stage, except the two known ones below.
# Usage: scripts/run-validators.sh [bundle]   (default: the test build's bundle)
set -euo pipefail
cd "$(dirname "$0")/.."

bundle=${1:-build-tests/Halvorine_artefacts/Release/VST3/Halvorine.vst3}
validators=../shared/validators
seeds=(0x86a484 1 2 3 4 5 6 7 8 9 10 11)

if [[ ! -d "$validators" ]]; then
    echo "== Validators: skipped, $validators is not there"
    exit 0
fi

bundle=$(realpath "$bundle")
[[ -d "$bundle" ]] || { echo "no bundle at $bundle" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

# Each run gets an empty home of its own: the validators and the plug-in write settings there.
run() # log name, command...
{
    local log=$scratch/$1.log home
    shift
    home=$(mktemp -d "$scratch/home.XXXXXX")
    local status=0
    HOME=$home XDG_CONFIG_HOME=$home/.config "$@" >"$log" 2>&1 || status=$?
    echo "$status"
}

report() # log name, verdict: prints the verdict and, for a failure, the log
{
    local log=$scratch/$1.log
    echo "  $1: $2"

    if [[ "$2" != ok* ]]; then
        sed 's/^/    | /' "$log"
        failed=1
    fi
}

# The plug-in reports its own assertions on stderr (the test build keeps them).
assertions() # log name
{
    grep -c "JUCE Assertion failure" "$scratch/$1.log" || true
}

# pluginval: every test group ends (completed or with its failures counted), the run ends, and every failure
# is the known one: at the start of its state restoration test pluginval reads the first parameter (Power, an
# on/off switch) as the raw value it last set itself, say 0.88, and expects that back within 0.1; the state
# holds the switch as on or off, and a load brings back exactly 1 or 0.
pluginval_verdict() # log name, exit status
{
    local log=$scratch/$1.log
    awk -v status="$2" -v asserted="$(assertions "$1")" '
        /^Starting tests in: / { ++started }
        /^Completed tests in / { ++ended }
        /^FAILED!!  [0-9]+ tests? failed/ { ++ended; counted += $2 }
        /^!!! Test [0-9]+ failed: / {
            ++failures
            known = 0
            if (match($0, /: Power not restored on setStateInformation -- Expected value  within 0\.1 of: [0-9.e-]+, Actual value: [01]$/)) {
                n = split($0, words, " ")
                expected = words[n - 3]; sub(/,$/, "", expected)
                actual = words[n]
                known = (actual == ((expected + 0 >= 0.5) ? "1" : "0"))
            }
            if (known) ++tolerated; else unexpected = unexpected "\n    unexpected: " $0
        }
        NF { last = $0 }
        END {
            complete = started > 0 && started == ended && counted == failures
            if (asserted > 0) print "the plug-in asserted " asserted " time(s)"
            else if (!complete) print "did not run to the end"
            else if (status == 0 && last == "SUCCESS") print "ok"
            else if (status != 0 && last == "*** FAILED" && failures > 0 && tolerated == failures)
                print "ok (" tolerated " known Power state failure)"
            else print "failed"
            if (unexpected != "") print substr(unexpected, 2)
        }' "$log"
}

# SDK validator: it reaches its result line, and the one failed test is the known one: the factory's program
# list holds one program, with an empty name, kept on purpose.
sdk_verdict() # log name, exit status
{
    local log=$scratch/$1.log
    awk -v status="$2" -v asserted="$(assertions "$1")" '
        /^\[/ && !/^\[(Succeeded|XXXXXXX Failed)\]$/ { test = $0 }
        /^ERROR:/ { errors[test] = errors[test] $0 "\n"; ++errorCount }
        /^\[XXXXXXX Failed\]$/ { failedTests[++failedCount] = test }
        /^Result: [0-9]+ tests passed, [0-9]+ tests failed$/ { result = $0; reportedFailures = $5 }
        END {
            known = failedCount == 1 && failedTests[1] == "[Scan Programs]" && errorCount == 1 &&
                    errors["[Scan Programs]"] == "ERROR: Programlist 000->Program 000: has no name!!!\n"
            if (asserted > 0) print "the plug-in asserted " asserted " time(s)"
            else if (result == "") print "did not reach its result (crashed?)"
            else if (status == 0 && failedCount == 0 && reportedFailures == 0) print "ok (the known program name failure is gone)"
            else if (status == 255 && known && reportedFailures == 1) print "ok (1 known program name failure)"
            else print "failed"
        }' "$log"
}

echo "== Validators ($bundle)"
start=$SECONDS

status=$(run pluginval-editor xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$validators/pluginval" --strictness-level 10 --validate "$bundle")
report pluginval-editor "$(pluginval_verdict pluginval-editor "$status")"

for seed in "${seeds[@]}"; do
    status=$(run "pluginval-seed-$seed" "$validators/pluginval" --strictness-level 10 --skip-gui-tests --randomise \
        --random-seed "$seed" --validate "$bundle")
    report "pluginval-seed-$seed" "$(pluginval_verdict "pluginval-seed-$seed" "$status")"
done

status=$(run sdk-validator "$validators/validator" -e "$bundle")
report sdk-validator "$(sdk_verdict sdk-validator "$status")"

echo "== Validators: $((SECONDS - start)) s"
exit "$failed"
