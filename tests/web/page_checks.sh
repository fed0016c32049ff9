#!/usr/bin/env bash
# The page's controls in headless chromium (web/tools/page_checks.mjs: the layout, the keyboard,
# the key bar, the mouse, the beep, the legend, the text field, a screenshot after input), served
# with the isolation headers (the worker build) or, plain, without (the single-thread build).
# TOOL names another tool of web/tools that takes the same arguments (page_faults: the drive
# under faults; page_resume: the sessions kept).
#   page_checks.sh SOURCE_DIR SITE_DIR OUT_DIR [CHECK [isolated|plain [TOOL]]]
set -u
source=$1 site=$2 out=$3
only=()
[ $# -ge 4 ] && only=(--only "$4")
isolation=()
build=(--build worker)
[ "${5:-isolated}" = plain ] && isolation=(--no-isolation) build=(--build single)
. "$source/tests/support/poll.sh"
. "$source/tests/web/serve_site.sh"
rm -rf "$out"; mkdir -p "$out"
serve_site "$source" "$site" "$out/serve.txt" "${isolation[@]}"
node "$source/web/tools/${6:-page_checks}.mjs" "$url" "${only[@]}" "${build[@]}"
