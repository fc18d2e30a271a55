# Sourced by the package checks: heard FILE tells whether SDL's disk audio
# driver's output (16-bit samples) holds sound: a peak above -30 dBFS and
# more than a tenth of the samples off zero. Prints what it found.
heard() {
  od -An -v -t d2 "$1" | awk '
    { for (i = 1; i <= NF; i++) { n++; v = $i < 0 ? -$i : $i; if (v > peak) peak = v; if (v > 0) live++ } }
    END {
      printf "%d samples, peak %d, %d off zero\n", n, peak, live
      exit !(n > 0 && peak > 1036 && live * 10 > n)
    }'
}
