#!/usr/bin/env bash
# Runs two builds of kx on the same decks and compares every file they write, byte for byte,
# apart from the clock times of the run banners and the CPU-time line of the runtime statistics.
#
# usage: bench/compare_outputs.sh KX_A KX_B DECK_DIR [DECK_DIR ...]
#   KX_A, KX_B  the two kx executables
#   DECK_DIR    a directory holding "kx_con.npt" and the files it names (copied, never written)
# Exit status 0 when every deck gives the same outputs and the same exit status under both builds.
set -uo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 KX_A KX_B DECK_DIR [DECK_DIR ...]" >&2
  exit 2
fi
kx_a=$(realpath "$1"); kx_b=$(realpath "$2"); shift 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/clock_mask.sh
. "$(dirname "$0")/clock_mask.sh"

status=0
for deck in "$@"; do
  name=$(basename "$deck")
  for side in a b; do
    rm -rf "$work/$side"; mkdir -p "$work/$side"
    cp -r "$deck/." "$work/$side/"
  done
  (cd "$work/a" && "$kx_a" >stdout.txt 2>stderr.txt; echo $? >exit_status.txt) &
  (cd "$work/b" && "$kx_b" >stdout.txt 2>stderr.txt; echo $? >exit_status.txt) &
  wait
  differ=0
  for f in $( (cd "$work/a" && find . -type f; cd "$work/b" && find . -type f) | sort -u); do
    if [ ! -f "$work/a/$f" ] || [ ! -f "$work/b/$f" ]; then
      echo "$name: $f is written by one build only"; differ=1; continue
    fi
    if ! cmp -s <(mask_clock_times "$work/a/$f") <(mask_clock_times "$work/b/$f"); then
      echo "$name: $f differs"; differ=1
    fi
  done
  if [ $differ -eq 0 ]; then
    echo "$name: identical (exit status $(cat "$work/a/exit_status.txt"))"
  else
    status=1
  fi
done
exit $status
