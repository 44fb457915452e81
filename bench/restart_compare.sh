#!/usr/bin/env bash
# Runs a deck three times and compares a restarted run with the uninterrupted one:
#   A  the whole run, start day to end day, with restart files from day N on;
#   B  the same deck stopped on day N (its end day set to N), with the same restart output;
#   C  B continued in B's directory from "rsoW.opt" (W the whole day of N) to the end day.
# Every file that A writes must equal the file B and C leave behind, byte for byte, apart from
# the clock times of the run banners and the CPU-time line of the run statistics; the restart
# files that C writes after day N must equal A's.
#
# usage: bench/restart_compare.sh KX DECK_DIR DAY [INTERVAL]
#   KX        the kx executable
#   DECK_DIR  a directory holding "kx_con.npt" and the files it names (copied, never written)
#   DAY       the restart day N, after the start day and before the end day (a fraction of a
#             day is allowed: 101.45)
#   INTERVAL  days between restart files from day N on (default 30)
# With RESTART_COMPARE_KEEP=DIR the runs are made in DIR/a and DIR/bc and kept there.
# Exit status 0 when every file agrees.
set -uo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 KX DECK_DIR DAY [INTERVAL]" >&2
  exit 2
fi
kx=$(realpath "$1"); deck=$(realpath "$2"); day=$3; interval=${4:-30}
# The restart file is named by the whole day.
whole=${day%%.*}
rso="rso$whole.opt"

if [ -n "${RESTART_COMPARE_KEEP:-}" ]; then
  work=$RESTART_COMPARE_KEEP; rm -rf "$work/a" "$work/bc"; mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi

# An 8-column field, right-justified.
field() { printf '%8s' "$1"; }
# A day or an interval as a real field: a whole number gets its decimal point.
real() { case "$1" in *.*) printf '%s' "$1" ;; *) printf '%s.' "$1" ;; esac; }

# Rewrites the data records of the control file $1 in place. The data record of a card is the
# third record of the card (its name, a heading line, then the data).
#   $2 end day, $3 restart-input word, $4 restart file name
edit_control() {
  local file=$1 end=$2 in_word=$3 name=$4
  awk -v end="$(field "$(real "$end")")" -v out_rec="        $(field ON)$(field 1)$(field "$in_word")" \
      -v dates="RSOD    $(field "$(real "$day")")" -v freqs="RSOF    $(field "$(real "$interval")")" \
      -v name="        $name" '
    { line[NR] = $0 }
    /^time control/ { tc = NR + 2 }
    /^restart control/ { rc = NR + 2 }
    /^restart dates/ { rd = NR + 2 }
    /^restart intervals/ { ri = NR + 2 }
    /^restart file name/ { rn = NR + 2 }
    END {
      for (i = 1; i <= NR; ++i) {
        if (i == tc) line[i] = substr(line[i], 1, 16) end substr(line[i], 25)
        else if (i == rc) line[i] = out_rec
        else if (i == rd) line[i] = dates
        else if (i == ri) line[i] = freqs
        else if (i == rn) line[i] = name
        print line[i]
      }
    }' "$file" >"$file.new" && mv "$file.new" "$file"
}

end_day=$(awk '/^time control/ { getline; getline; print substr($0, 17, 8) + 0; exit }' \
  "$deck/kx_con.npt")
for v in "$day" "$interval" "$end_day"; do
  if [ ${#v} -gt 7 ]; then echo "$v does not fit an 8-column field with its decimal point" >&2; exit 2; fi
done

# shellcheck source=bench/clock_mask.sh
. "$(dirname "$0")/clock_mask.sh"

for side in a bc; do mkdir -p "$work/$side"; cp -r "$deck/." "$work/$side/"; done
edit_control "$work/a/kx_con.npt" "$end_day" OFF rsi.npt
edit_control "$work/bc/kx_con.npt" "$day" OFF rsi.npt

run() {  # dir label
  (cd "$1" && "$kx" >"$work/$2.stdout" 2>"$work/$2.stderr"; echo $? >"$work/$2.status")
}
run "$work/a" a &
run "$work/bc" b
wait
if [ "$(cat "$work/b.status")" != 0 ] || [ ! -f "$work/bc/$rso" ]; then
  echo "run B ended with status $(cat "$work/b.status") and left no $rso:"
  cat "$work/b.stderr"
  exit 1
fi
cp "$work/bc/$rso" "$work/b_$rso"
edit_control "$work/bc/kx_con.npt" "$end_day" ON "$rso"
run "$work/bc" c
for side in a c; do
  if [ "$(cat "$work/$side.status")" != 0 ]; then
    echo "run ${side^^} ended with status $(cat "$work/$side.status"):"
    cat "$work/$side.stderr"
  fi
done

status=0
same=0
for f in $( (cd "$work/a" && find . -type f; cd "$work/bc" && find . -type f) | sort -u); do
  case "$f" in ./kx_con.npt) continue ;; esac
  if [ ! -f "$work/a/$f" ] || [ ! -f "$work/bc/$f" ]; then
    echo "$f is written by one side only"; status=1; continue
  fi
  if cmp -s <(mask_clock_times "$work/a/$f") <(mask_clock_times "$work/bc/$f"); then
    same=$((same + 1))
  else
    first=$(cmp <(mask_clock_times "$work/a/$f") <(mask_clock_times "$work/bc/$f") 2>/dev/null | sed -E 's/.*(line [0-9]+).*/\1/')
    echo "$f differs (first at $first)"; status=1
  fi
done
# A writes the restart file of the whole day again when its next restart day is the same whole
# day; the file then holds that later state (and C's file of it is compared above).
rewritten=$(awk -v d="$day" -v i="$interval" 'BEGIN { print (int(d + i) == int(d)) ? 1 : 0 }')
if [ "$rewritten" = 1 ] || cmp -s "$work/a/$rso" "$work/b_$rso"; then
  echo "$rso of A and B: identical"
else
  echo "$rso of A and B differ"; status=1
fi
echo "A (days to $end_day) against B (to day $day) + C (from $rso): $same files identical"
[ $status -eq 0 ] && echo "restart continuation: identical"
exit $status
