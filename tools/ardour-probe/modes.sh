#!/bin/bash
# After the Ardour kit's run.sh (/tmp/ardour-check): Stutter and Repeat next to the kit's Reverse, exported with
# ardour7-export and played in real time, each checked for "window k plays window k-1" (modes_check.py).
# usage: PLUGIN=/path/Halvorine.vst3 bash tools/ardour-probe/modes.sh      results: $WORK/modes-results.txt
set -uo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
BASE=/tmp/ardour-check
export SCRIPTS=$BASE/scripts WORK=${WORK:-$BASE/work} SESS_NAME=halvorine_test
export SESS_DIR=$WORK/session/$SESS_NAME
export XDG_CONFIG_HOME=$WORK/xdg/config XDG_CACHE_HOME=$WORK/xdg/cache XDG_DATA_HOME=$WORK/xdg/data
PLUGIN=${PLUGIN:-$HOME/.vst3/Halvorine.vst3}
export VST3_PATH=$(dirname "$PLUGIN")
R=$WORK/renders L=$WORK/logs
[ -d "$SESS_DIR" ] || { echo "run the kit's run.sh first"; exit 1; }
# Ardour skips a plug-in whose cache entry is older than its module.
touch -d '+5 seconds' "$XDG_CACHE_HOME"/ardour7/vst/*.v3i

ardour7-lua "$HERE/make_mode_snapshots.lua" >"$L/modes-setup.log" 2>&1 || { echo "snapshot setup failed"; exit 1; }

# Ardour's export sometimes deadlocks or aborts in its own clean-up: up to three tries.
for snap in stutter repeat; do
  for try in 1 2 3; do
    rm -f "$R/$snap.wav"
    timeout 120 ardour7-export -b float -o "$R/$snap.wav" "$SESS_DIR" "$snap" >"$L/modes-export-$snap-$try.log" 2>&1
    rc=$?
    echo "export $snap try $try: rc=$rc"
    [ -s "$R/$snap.wav" ] && [ $rc -eq 0 ] && break
  done
  AF=$SESS_DIR/interchange/$SESS_NAME/audiofiles
  if SNAPSHOT=$snap CAPTURE_SECONDS=11 timeout 120 ardour7-lua "$SCRIPTS/04_realtime_capture.lua" >"$L/modes-realtime-$snap.log" 2>&1; then
    mapfile -t F <"$WORK/capture_$snap.txt"
    sox -M "$AF/${F[0]}" "$AF/${F[1]}" "$R/realtime_$snap.wav" 2>/dev/null
  fi
done

lag=$(grep -o 'lags the timeline by [0-9-]* samples' "$WORK/results.txt" | grep -o '[0-9-]*' | head -1)
echo "real-time capture lag: ${lag:-unknown}"
{
  /usr/bin/python3 "$HERE/modes_check.py" "$WORK/input.wav" 0 reverse "$R/processed.wav" stutter "$R/stutter.wav" \
    repeat "$R/repeat.wav"
  [ -n "$lag" ] && /usr/bin/python3 "$HERE/modes_check.py" "$WORK/input.wav" "$lag" reverse "$R/realtime_processed.wav" \
    stutter "$R/realtime_stutter.wav" repeat "$R/realtime_repeat.wav"
} | tee "$WORK/modes-results.txt" | grep VERDICT
