#!/usr/bin/env bash
# Whole-run benchmark: runs kx on the example reservoir (a year) and on the larger deck written by
# the large_deck program (200 segments x 60 layers, ten constituents, four days), and reports
# cell-steps per second of each run. When valgrind is on the machine it also reports instructions
# per cell-step, counted by callgrind over two shortened copies of each deck and taken from their
# difference, so that start-up and the final outputs drop out.
#
# usage: bench/run_bench.sh KX LARGE_DECK [--no-timing] [--no-count]
#   KX          the kx executable (a Release build)
#   LARGE_DECK  the large_deck program (built with -DKX_BUILD_BENCH=ON and the tests)
set -uo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 KX LARGE_DECK [--no-timing] [--no-count]" >&2
  exit 2
fi
kx=$(realpath "$1"); writer=$(realpath "$2"); shift 2
timing=1; count=1
for a in "$@"; do
  case "$a" in
    --no-timing) timing=0 ;;
    --no-count) count=0 ;;
    *) echo "unknown option $a" >&2; exit 2 ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
example="$here/../examples/reservoir"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The example deck with its end day replaced (the time-control record holds start, end, year).
example_copy() {  # DIR END_DAY
  mkdir -p "$1"; cp -r "$example/." "$1/"
  sed -i -E "/^time control/{n;n;s/^( +[0-9.]+) +[0-9.]+ +([0-9]+)$/\1$(printf '%8s' "$2")    \2/}" "$1/kx_con.npt"
}
large_copy() {  # DIR END_DAY
  "$writer" "$1" "$2" || exit 1
}

# Active cells times steps of a finished run, from the run statistics of its snapshot file.
cell_steps() {  # DIR
  awk '/Maximum active cells/{c=$NF} /Total iterations/{n=$NF} END{printf "%d %d\n", c, n}' "$1/snp_wb1.opt"
}

run_timed() {  # NAME DIR
  (cd "$2" && /usr/bin/time -f "%U %e" -o time.txt "$kx" >stdout.txt 2>stderr.txt) || true
  read -r cells steps < <(cell_steps "$2")
  read -r user wall < "$2/time.txt"
  awk -v n="$1" -v c="$cells" -v s="$steps" -v u="$user" -v w="$wall" 'BEGIN{
    printf "%-8s cells %6d  steps %7d  cell-steps %11.0f  user %7.2f s  wall %7.2f s  cell-steps/s %10.0f\n",
           n, c, s, c * s, u, w, (u > 0 ? c * s / u : 0)}'
}

count_run() {  # DIR -> "instructions cells steps"
  (cd "$1" && valgrind --tool=callgrind --callgrind-out-file=cg.out "$kx" >stdout.txt 2>cg.txt) || true
  local ir
  ir=$(awk '/Collected/{print $NF}' "$1/cg.txt" | tr -d ,)
  read -r cells steps < <(cell_steps "$1")
  echo "$ir $cells $steps"
}

count_pair() {  # NAME DIR_SHORT DIR_LONG
  read -r ir1 c1 s1 < <(count_run "$2")
  read -r ir2 c2 s2 < <(count_run "$3")
  awk -v n="$1" -v a="$ir1" -v b="$ir2" -v c="$c2" -v s1="$s1" -v s2="$s2" 'BEGIN{
    printf "%-8s instructions %.4g (%d steps), %.4g (%d steps); per cell-step %.0f (whole short run %.0f)\n",
           n, a, s1, b, s2, (b - a) / (c * (s2 - s1)), a / (c * s1)}'
}

if [ $timing -eq 1 ]; then
  example_copy "$work/ex" 366.
  run_timed example "$work/ex"
  large_copy "$work/large" 104
  run_timed large "$work/large"
fi
if [ $count -eq 1 ] && command -v valgrind >/dev/null; then
  example_copy "$work/ex3" 3.
  example_copy "$work/ex5" 5.
  count_pair example "$work/ex3" "$work/ex5"
  large_copy "$work/lg1" 100.25
  large_copy "$work/lg2" 100.5
  count_pair large "$work/lg1" "$work/lg2"
fi
