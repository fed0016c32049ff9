#!/bin/sh
# The page's JavaScript linted by eslint from web/node_modules (npm ci in web/, which make build
# runs) with web/eslint.config.js, warnings refused.
#   js_lint.sh SOURCE_DIR             web/site, web/tools and web/import must pass.
#   js_lint.sh SOURCE_DIR FILE RULE   FILE, linted as a module of web/site, must be refused, and
#                                     eslint must name RULE.
# No node or no eslint fails the test: the lint is never skipped.
set -u
web=$1/web
eslint=$web/node_modules/eslint/bin/eslint.js
if ! command -v node >/dev/null 2>&1; then
    echo "FAIL: no node on PATH (make deps installs nodejs)"
    exit 1
fi
if [ ! -f "$eslint" ]; then
    echo "FAIL: no eslint in $web/node_modules: run npm ci in $web (make build does)"
    exit 1
fi
if [ $# -eq 1 ]; then
    cd "$web" || exit 1
    node "$eslint" --max-warnings 0 site tools import || exit 1
    echo "web/site, web/tools and web/import pass eslint"
    exit 0
fi
file=$(realpath "$2") || exit 1
rule=$3
cd "$web" || exit 1
output=$(node "$eslint" --max-warnings 0 --stdin --stdin-filename site/planted.js <"$file" 2>&1)
status=$?
printf '%s\n' "$output"
# eslint exits 1 for a file it refuses, 2 when it could not lint at all.
if [ $status -ne 1 ]; then
    echo "FAIL: eslint exited with status $status on $file, not 1 (refused)"
    exit 1
fi
case $output in
*"$rule"*) echo "$file is refused for $rule" ;;
*)
    echo "FAIL: eslint refused $file, but not for $rule"
    exit 1
    ;;
esac
