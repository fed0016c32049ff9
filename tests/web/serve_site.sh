# Sourced by the page tests (after tests/support/poll.sh): the site served on a free port of
# localhost for the test's run.
#
# serve_site SOURCE_DIR SITE_DIR LOG [serve.mjs OPTIONS...]: starts web/tools/serve.mjs, waits
# (bounded) until it listens, and sets $url to the site's address and $server to its process,
# which the test's exit stops (a test may stop it sooner: kill $server; server=).
server=
trap '[ -n "$server" ] && kill $server 2>/dev/null' EXIT
serve_site() {
    local source=$1 site=$2 log=$3
    shift 3
    node "$source/web/tools/serve.mjs" --port 0 "$@" "$site" >"$log" 2>&1 &
    server=$!
    poll 100 0.1 grep -q '^serving ' "$log" || { echo "the server did not start:"; cat "$log"; exit 1; }
    url=$(sed -n 's/^serving //p' "$log")
}
