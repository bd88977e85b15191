# Checks a method-2 output against its input, record by record, computing
# each expected line from the record itself: ":", the count as read, the
# address halved in 4 upper-case digits, the type as read, the data bytes
# swapped in pairs, then the rest of the record (an odd last byte, the
# checksum) as it was. Exits 1 on the first difference. The input is read as
# CR LF lines of well-formed records.
#   awk -v output=records_converted2.txt -f check-method2.awk records.hex
BEGIN { RS = "\r\n"; digits = "0123456789ABCDEF" }

function value(field,   i, v) {
  v = 0
  for (i = 1; i <= length(field); i++) v = v * 16 + index(digits, toupper(substr(field, i, 1))) - 1
  return v
}

function fail(what) {
  printf "method 2, line %d: %s\n", NR, what > "/dev/stderr"
  failed = 1
  exit 1
}

{
  count = value(substr($0, 2, 2))
  want = ":" substr($0, 2, 2) sprintf("%04X", int(value(substr($0, 4, 4)) / 2)) substr($0, 8, 2)
  for (i = 0; i + 1 < count; i += 2) {
    at = 10 + 2 * i
    want = want substr($0, at + 2, 2) substr($0, at, 2)
  }
  want = want substr($0, 10 + 2 * (count - count % 2))
  if ((getline got < output) <= 0) fail("the output ends early")
  if (got != want) fail("expected \"" want "\", got \"" got "\"")
}

END {
  if (failed) exit 1
  if ((getline got < output) > 0) fail("the output has more lines than the input")
}
