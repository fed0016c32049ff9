#!/usr/bin/env bash
# Runs the benchmarks: vilo's start-up first, on its own, then undo's latency, then the others, the
# window's under a virtual X server when no display is set, then the page's sizes, first frame,
# worker playback and undo's latency when a site (make web) is given.
#   run_benchmarks.sh [BENCH_BUILD [SITE_DIR]]
set -euo pipefail
build=${1:-build-bench}
site=${2:-}
"$build/bench/vilo_startup_bench"
"$build/bench/vilo_undo_bench"
if [ -n "${DISPLAY:-}" ]; then
  "$build/bench/vilo_bench"
else
  xvfb-run -a -s "-screen 0 1600x1200x24" "$build/bench/vilo_bench"
fi
if [ -n "$site" ]; then
  "$(dirname "$0")/web_page.sh" "$build/vilo" "$site"
fi
