# Checks the method-1 word image of the benchmark's records file, line by
# line: a "@0000 HHHH" line for each type-04 record (its segment number, bytes
# swapped) and "@AAAA" plus 8 words for each data record, AAAA counting up by
# 8 from 0000 within each 64 KiB segment. Prints the data words run together,
# for comparison with a reference image; exits 1 on the first wrong line.
#   awk -v segments=256 -f check-method1.awk records_converted.txt
BEGIN { RS = "\r\n"; segment = -1; perSegment = 4096 }

function fail(what) {
  printf "method 1, line %d: %s; got \"%s\"\n", NR, what, $0 > "/dev/stderr"
  failed = 1
  exit 1
}

NF == 2 {
  want = sprintf("@0000 %02X%02X", (segment + 1) % 256, int((segment + 1) / 256))
  if ($0 != want) fail("expected " want)
  if (segment >= 0 && record != perSegment) fail("segment " segment " has " record " records")
  segment++
  record = 0
  next
}

NF == 9 && segment >= 0 && record < perSegment {
  want = sprintf("@%04X", record * 8)
  if ($1 != want) fail("expected the address " want)
  record++
  printf "%s%s%s%s%s%s%s%s", $2, $3, $4, $5, $6, $7, $8, $9
  next
}

{ fail("not a line of this image") }

END {
  if (failed) exit 1
  if (segment + 1 != segments || record != perSegment) {
    printf "method 1: %d segments, %d records in the last; expected %d of %d\n",
           segment + 1, record, segments, perSegment > "/dev/stderr"
    exit 1
  }
}
