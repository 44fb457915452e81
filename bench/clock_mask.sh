# Sourced by the comparison scripts: prints file $1 with what legitimately differs between two
# runs blanked out, the clock time of the run banners ("Model run at", "Model restarted at",
# "Normal termination at", with the blanks that pad them, since the two banner kinds pad to
# different lengths) and the CPU time of the runtime statistics.
mask_clock_times() {
  sed -E -e 's/(Model run at|Model restarted at|Normal termination at) [0-9]{2}:[0-9]{2}:[0-9]{2} on [0-9/]{8} */<banner> <clock>/' \
         -e 's/(Total cpu runtime +=) .*/\1 <cpu>/' "$1"
}
