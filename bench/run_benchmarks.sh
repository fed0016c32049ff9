#!/usr/bin/env bash
# Runs the benchmarks; the window's under a virtual X server when no display is set.
set -euo pipefail
build=${1:-build-bench}
if [ -n "${DISPLAY:-}" ]; then
  "$build/bench/vilo_bench"
else
  xvfb-run -a -s "-screen 0 1600x1200x24" "$build/bench/vilo_bench"
fi
