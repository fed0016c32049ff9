#!/usr/bin/env bash
# Every writable variable of the program's and the machine's libraries lies in the section
# vilo_state, or is listed in unmarked.txt. A listed name that no longer exists fails too.
#   check_marks.sh OBJDUMP UNMARKED_LIST LIBRARY...
set -euo pipefail
objdump=$1
list=$2
shift 2
found=$(mktemp)
listed=$(mktemp)
trap 'rm -f "$found" "$listed"' EXIT
# Data objects in .data or .bss, but not in .data.rel.ro (read-only once relocated) nor
# vilo_state. The compiler's own objects are left out: DW.ref, and the sanitizers' and the
# coverage's (__unnamed_, __sancov_, __asan_). clang's ABI tags ([abi:cxx11]) are dropped.
for lib in "$@"; do
  "$objdump" -t -C "$lib" | awk '/ O / && $0 !~ /vilo_state/' |
    grep -E '\s\.(bss|data)[^ ]*\s' | grep -v '\.data\.rel\.ro' | grep -v 'DW\.ref\.' |
    sed -E -e 's/^[0-9a-f]+ +[lgw!] +O +[^ \t]+\s+[0-9a-f]+\s+//' -e 's/\[abi:[a-z0-9]+\]//g' |
    grep -v -E '^(__unnamed_|__sancov_|__asan_)' || true
done | sort -u > "$found"
grep -v -e '^#' -e '^$' "$list" | sort -u > "$listed"
status=0
if unmarked=$(comm -23 "$found" "$listed") && [ -n "$unmarked" ]; then
  echo "writable variables neither marked PC98_STATE nor listed in $list:"
  echo "$unmarked"
  status=1
fi
if stale=$(comm -13 "$found" "$listed") && [ -n "$stale" ]; then
  echo "listed in $list but not found unmarked:"
  echo "$stale"
  status=1
fi
exit $status
