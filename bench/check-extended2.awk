# Checks a method-2 --extended --fix-checksums output against its input (the
# benchmark's records file: a type-04 record before every 64 KiB of 16-byte
# data records), computing each expected line independently: for a data record
# ":10", the low 16 bits of its word address, "00", the data bytes swapped in
# pairs and a checksum over the written bytes; a ":02000004" record with the
# high 16 bits of the word address whenever they change; the end-of-file
# record as it is. Exits 1 on the first difference.
#   awk -v output=records_converted2.txt -f check-extended2.awk records.hex
BEGIN { RS = "\r\n"; digits = "0123456789ABCDEF"; high = -1 }

function value(field,   i, v) {
  v = 0
  for (i = 1; i <= length(field); i++) v = v * 16 + index(digits, toupper(substr(field, i, 1))) - 1
  return v
}

function expect(want,   got) {
  if ((getline got < output) <= 0) fail("the output ends early")
  if (got != want) fail("expected \"" want "\", got \"" got "\"")
}

# want with its checksum appended: the bytes after the colon, summed.
function withChecksum(want,   i, sum) {
  sum = 0
  for (i = 2; i < length(want); i += 2) sum += value(substr(want, i, 2))
  return want sprintf("%02X", (256 - sum % 256) % 256)
}

function fail(what) {
  printf "method 2 --extended --fix-checksums, line %d: %s\n", NR, what > "/dev/stderr"
  failed = 1
  exit 1
}

{
  type = substr($0, 8, 2)
  if (type == "04") { base = value(substr($0, 10, 4)) * 65536; next }
  if (type == "01") { expect($0); next }
  word = int((base + value(substr($0, 4, 4))) / 2)
  if (int(word / 65536) != high) {
    high = int(word / 65536)
    expect(withChecksum(sprintf(":02000004%04X", high)))
  }
  want = ":" substr($0, 2, 2) sprintf("%04X", word % 65536) "00"
  for (i = 0; i < 16; i += 2) want = want substr($0, 12 + 2 * i, 2) substr($0, 10 + 2 * i, 2)
  expect(withChecksum(want))
}

END {
  if (failed) exit 1
  if ((getline got < output) > 0) fail("the output has more lines than the input")
}
