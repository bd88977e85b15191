# Sourced by the benchmark scripts: figures over alternating rounds, from
# times[TOOL], a string of one wall time in nanoseconds per round.

# The median over the rounds of a's time / b's time in the same round: the
# two ran one after the other, so a drift of the machine's speed between
# rounds cancels out.
roundRatio() {
  awk -v a="${times[$1]}" -v b="${times[$2]}" 'BEGIN {
    n = split(a, x, " "); split(b, y, " ")
    for (i = 1; i <= n; i++) r[i] = x[i] / y[i]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && r[j - 1] > r[j]; j--) { t = r[j]; r[j] = r[j - 1]; r[j - 1] = t }
    printf "%.2f", r[int((n + 1) / 2)]
  }'
}
