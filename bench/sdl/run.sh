#!/usr/bin/env bash
# Runs the SDL frame benchmark under an Xvfb of its own. Usage: run.sh BUILD_DIR
# (a Release build without sanitizers gives the figures worth quoting).
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR}
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb; rm -rf "$work"' EXIT
for _ in $(seq 100); do grep -q . "$work/display" 2>/dev/null && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
"$build/bench/sdl/bench_sdl_frames"
