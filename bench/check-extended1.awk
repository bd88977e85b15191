# Checks the method-1 --extended word image of the benchmark's records file:
# one "@AAAA" line of 8 words per data record, the word addresses running on
# through every segment (AAAA = 8 x the record's number, at least four
# upper-case digits), no line for the type-04 records. Prints the data words
# run together, for comparison with a reference image; exits 1 on the first
# wrong line.
#   awk -v records=1048576 -f check-extended1.awk records_converted.txt
BEGIN { RS = "\r\n" }

function fail(what) {
  printf "method 1 --extended, line %d: %s; got \"%s\"\n", NR, what, $0 > "/dev/stderr"
  failed = 1
  exit 1
}

NF == 9 {
  want = sprintf("@%04X", (NR - 1) * 8)
  if ($1 != want) fail("expected the address " want)
  printf "%s%s%s%s%s%s%s%s", $2, $3, $4, $5, $6, $7, $8, $9
  next
}

{ fail("not a line of this image") }

END {
  if (failed) exit 1
  if (NR != records) {
    printf "method 1 --extended: %d lines, expected %d\n", NR, records > "/dev/stderr"
    exit 1
  }
}
