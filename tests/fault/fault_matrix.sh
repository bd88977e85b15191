#!/usr/bin/env bash
# The fault matrix: how wexal-convert meets file errors, format failures and
# a large batch, on real files, real mounts and a real unprivileged user.
#
#   fault_matrix.sh --list                                   the rows, one a line
#   fault_matrix.sh WEXAL_CONVERT BUFFER_SIZE_PROGRAM ROW    runs one row
#
# BUFFER_SIZE_PROGRAM prints the converter's default buffer size in bytes
# (fault_buffer_size, built beside the tests): the full disks are sized by it.
#
# Every row runs wexal-convert once (method 1, or --format vmem for the rows
# named image-...) and checks the exact standard
# error, the exit status, which files of the batch were converted, that every
# input file is byte for byte unchanged, and what is left on disk. Exit status: 0 passed,
# 1 failed, 77 skipped (with the reason on standard output).
set -uo pipefail

rows=(
  missing-input
  directory-input
  unreadable-input
  input-held-open
  output-links-to-input
  read-only-output
  disk-full-first-write
  disk-full-one-buffer-free
  disk-full-at-close
  existing-output-replaced
  same-output-twice
  format-failure-mid-batch
  file-error-mid-batch
  standard-output-full
  standard-input-read-fails
  load-10000-files
  image-disk-full-keeps-old-output
  image-output-fits-ext4-to-its-end
  image-disk-full-on-ext4-keeps-old-output
  image-written-while-read-disk-full-keeps-old-output
  image-output-held-open
  image-read-only-output
  image-output-links-to-input
  image-output-is-an-open-descriptor
  image-replacement-keeps-mode-and-owner
  image-output-name-of-255-bytes
  image-signal-removes-replacement
  image-dangling-link-refused
  image-link-loop-refused
  standard-output-closed
  standard-output-broken-pipe
)

if [ "${1:-}" = --list ]; then
  printf '%s\n' "${rows[@]}"
  exit 0
fi
if [ $# -ne 3 ]; then
  echo "usage: $0 --list | $0 WEXAL_CONVERT BUFFER_SIZE_PROGRAM ROW" >&2
  exit 64
fi
convert=$(realpath "$1")
row=$3

readonly kSkip=77
kBufferSize=$("$2") || { echo "cannot learn the buffer size from $2" >&2; exit 1; }
readonly kBufferSize  # the converter's default output buffer, in bytes

# --- Fixtures: input records and their method-1 word images ----------------

readonly recordsA=':0400100001020304E2\r\n:00000001FF\r\n'
readonly imageA='@0008 0201 0403\r\n'
readonly recordsB=':03000000010203F7\r\n:020000040000FA\r\n:00000001FF\r\n'
readonly imageB='@0000 0201\r\n@0000 0000\r\n'
# What method 1 says of recordsB in FILE: where its output is not the memory.
warningsB() {
  printf '%s\n' "$1:2: warning: address record (type 02 to 05) written as data (1 such record); --extended reads them as addresses" \
    "$1:1: warning: odd byte count, the last byte not written (1 such record); --extended writes it as a word of its own"
}
readonly blankLine2=':0400100001020304E2\r\n\r\n:03000000010203F7\r\n'  # fails at line 2
readonly sentinel='left here before the batch\n'
readonly formatMessage='请选择正确格式的文件'

# A record of 16 data bytes (45 bytes) and its image (47 bytes).
readonly longRecord=':100010000102030405060708090A0B0C0D0E0F1068\r\n'
readonly longImage='@0008 0201 0403 0605 0807 0A09 0C0B 0E0D 100F\r\n'
readonly longImageBytes=47

# --- Work folder, mounts and clean-up -------------------------------------

work=$(mktemp -d "${TMPDIR:-/tmp}/wexal-fault.XXXXXX")
mounts=()
cleanup() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}"
  done
  chmod -R u+rwX "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

skip() {
  echo "SKIPPED $row: $*"
  exit "$kSkip"
}

need_root() {
  [ "$(id -u)" -eq 0 ] || skip "needs root to $*; run the tests as root to include this row"
}

# mount_tmpfs DIR: a tmpfs of its own at DIR, unmounted at exit.
mount_tmpfs() {
  mkdir -p "$1"
  mount -t tmpfs -o size=$((4 * kBufferSize + 1048576)),mode=0755 tmpfs "$1" ||
    skip "cannot mount a tmpfs at $1"
  mounts+=("$1")
}

# mount_ext4 DIR MIB: an ext4 file system of MIB MiB of its own at DIR (no
# blocks kept for root), on a file of the work folder, unmounted at exit.
mount_ext4() {
  mkdir -p "$1"
  truncate -s "$2M" "$1.ext4"
  mkfs.ext4 -q -F -m 0 "$1.ext4" >/dev/null 2>&1 || skip "cannot make an ext4 file system (mkfs.ext4)"
  mount -o loop "$1.ext4" "$1" || skip "cannot mount an ext4 image at $1"
  mounts+=("$1")
}

# fill_to_free DIR BYTES: a file DIR/filler taking all but about BYTES of
# the disk's free space.
fill_to_free() {
  local free
  free=$(df --output=avail -B1 "$1" | tail -n 1)
  fallocate -l $((free - $2)) "$1/filler" || skip "cannot fill the disk at $1 (fallocate)"
}

free_bytes() { df --output=avail -B1 "$1" | tail -n 1; }

# leave_free DIR BYTES: resizes the tmpfs at DIR so that exactly BYTES are free.
leave_free() {
  local used
  used=$(df --output=used -B1 "$1" | tail -n 1)
  mount -o remount,size=$((used + $2)) "$1" || skip "cannot resize the tmpfs at $1"
  local free
  free=$(df --output=avail -B1 "$1" | tail -n 1)
  [ "$free" -eq "$2" ] || skip "the tmpfs at $1 has $free bytes free, not $2"
}

put() { printf "$2" >"$1"; }

# repeat COUNT TEXT: TEXT (a printf format) COUNT times.
repeat() {
  local line
  line=$(printf "$2"; echo x)
  line=${line%x}
  local i
  for ((i = 0; i < $1; i++)); do printf '%s' "$line"; done
}

# --- Running a batch and checking it ---------------------------------------

failures=0
pass() { echo "  ok: $*"; }
fail() {
  echo "  FAIL: $*"
  failures=$((failures + 1))
}

# Hashes every regular file among the batch arguments (the inputs).
hash_inputs() {
  local file files=()
  for file in "$@"; do
    [ -f "$file" ] && files+=("$file")
  done
  [ ${#files[@]} -eq 0 ] || sha256sum "${files[@]}"
}

# What the batches convert with: method 1, or an image for the image rows.
mode=(--method 1)

# run_batch [RUNNER...] -- FILE...: runs wexal-convert "${mode[@]}" FILE...
# (under RUNNER when given) and records status, output and input hashes.
run_batch() {
  local runner=()
  while [ "$1" != -- ]; do
    runner+=("$1")
    shift
  done
  shift
  batch=("$@")
  hash_inputs "${batch[@]}" >"$work/hashes.before" 2>/dev/null
  "${runner[@]}" "$convert" "${mode[@]}" "${batch[@]}" >"$work/stdout" 2>"$work/stderr"
  status=$?
  hash_inputs "${batch[@]}" >"$work/hashes.after" 2>/dev/null
  echo "  ran: ${runner[*]}${runner[*]:+ }wexal-convert ${mode[*]} (${#batch[@]} files): exit $status"
  if cmp -s "$work/hashes.before" "$work/hashes.after"; then
    pass "all $(wc -l <"$work/hashes.before") input files unchanged"
  else
    fail "input files changed: $(diff "$work/hashes.before" "$work/hashes.after" | head -n 4)"
  fi
}

expect_status() {
  if [ "$status" -eq "$1" ]; then pass "exit status $1"; else fail "exit status $status, expected $1"; fi
}

# expect_stderr TEXT: standard error is exactly TEXT (a printf format).
expect_stderr() {
  put "$work/stderr.expected" "$1"
  if cmp -s "$work/stderr" "$work/stderr.expected"; then
    pass "stderr: $(head -c 300 "$work/stderr" | tr '\n' '|')"
  else
    fail "stderr was '$(head -c 300 "$work/stderr")', expected '$(cat "$work/stderr.expected")'"
  fi
  [ -s "$work/stdout" ] && fail "unexpected stdout: $(head -c 200 "$work/stdout")"
}

# expect_file PATH TEXT: PATH holds exactly TEXT (a printf format).
expect_file() {
  put "$work/file.expected" "$2"
  expect_same "$1" "$work/file.expected"
}

# expect_same PATH EXPECTED_FILE
expect_same() {
  if [ ! -f "$1" ]; then
    fail "$1 is missing"
  elif cmp -s "$1" "$2"; then
    pass "$(basename "$1"): as expected ($(stat -c %s "$1") bytes)"
  else
    fail "$(basename "$1") differs: $(cmp "$1" "$2" 2>&1 | head -n 1)"
  fi
}

expect_absent() {
  if [ -e "$1" ]; then fail "$1 exists, expected none"; else pass "no $(basename "$1")"; fi
}

# expect_prefix PATH EXPECTED_FILE BYTES: PATH holds the first BYTES of EXPECTED_FILE.
expect_prefix() {
  local size
  size=$(stat -c %s "$1" 2>/dev/null || echo missing)
  if [ "$size" != "$3" ]; then
    fail "$(basename "$1") holds $size bytes, expected the first $3 of the output"
  elif cmp -s -n "$3" "$1" "$2"; then
    pass "$(basename "$1"): the first $3 bytes of the output, as far as the disk took it"
  else
    fail "$(basename "$1") is not a prefix of the expected output: $(cmp -n "$3" "$1" "$2" 2>&1)"
  fi
}

# The usual batch around a faulty file: first.hex before it, later.hex after
# it. later.hex already has an output; a batch that ends at the fault leaves
# that untouched.
surround() {
  put "$work/first.hex" "$recordsA"
  put "$work/later.hex" "$recordsB"
  put "$work/later_converted.txt" "$sentinel"
}

# After a file error: first.hex converted, later.hex not even opened.
expect_batch_ended() {
  expect_file "$work/first_converted.txt" "$imageA"
  expect_file "$work/later_converted.txt" "$sentinel"
}

# --- The rows --------------------------------------------------------------

row_missing-input() {
  surround
  run_batch -- "$work/first.hex" "$work/missing.hex" "$work/later.hex"
  expect_status 2
  expect_stderr "wexal-convert: $work/missing.hex was not found.\n"
  expect_absent "$work/missing_converted.txt"
  expect_batch_ended
}

row_directory-input() {
  surround
  mkdir "$work/folder.hex"
  run_batch -- "$work/first.hex" "$work/folder.hex" "$work/later.hex"
  expect_status 2
  expect_stderr "wexal-convert: $work/folder.hex is a folder, not a file.\n"
  expect_absent "$work/folder_converted.txt"
  expect_batch_ended
}

row_unreadable-input() {
  local runner=()
  if [ "$(id -u)" -eq 0 ]; then
    # root reads everything: run the batch as nobody.
    command -v setpriv >/dev/null || skip "cannot run as an unprivileged user: setpriv is missing"
    id nobody >/dev/null 2>&1 || skip "cannot run as an unprivileged user: there is no user nobody"
    runner=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
    # nobody must reach the program and write beside the inputs.
    cp "$convert" "$work/wexal-convert"
    chmod 0755 "$work/wexal-convert"
    convert=$work/wexal-convert
    chmod 0777 "$work"
    "${runner[@]}" "$convert" --version >/dev/null 2>&1 ||
      skip "cannot run as an unprivileged user: nobody cannot start $convert under $work"
  fi
  surround
  chmod 0666 "$work/later_converted.txt"
  put "$work/secret.hex" "$recordsB"
  chmod 0000 "$work/secret.hex"
  if [ ${#runner[@]} -eq 0 ] && [ -r "$work/secret.hex" ]; then
    skip "this user reads a file of mode 0000, so no file is unreadable to it"
  fi
  run_batch "${runner[@]}" -- "$work/first.hex" "$work/secret.hex" "$work/later.hex"
  expect_status 2
  expect_stderr "wexal-convert: Access to $work/secret.hex was denied.\n"
  expect_absent "$work/secret_converted.txt"
  expect_batch_ended
}

row_input-held-open() {
  command -v flock >/dev/null || skip "flock(1) is missing"
  surround
  put "$work/held.hex" "$recordsB"
  # flock holds held.hex locked for exclusive access while the batch runs.
  run_batch flock "$work/held.hex" -- "$work/first.hex" "$work/held.hex" "$work/later.hex"
  expect_status 2
  expect_stderr "wexal-convert: $work/held.hex is in use by another program.\n"
  expect_absent "$work/held_converted.txt"
  expect_batch_ended
}

# The output name is a link to the input itself: refused as the input itself,
# and the input is not emptied.
row_output-links-to-input() {
  surround
  put "$work/prog.hex" "$recordsB"
  ln -s prog.hex "$work/prog_converted.txt"
  run_batch -- "$work/first.hex" "$work/prog.hex" "$work/later.hex"
  expect_status 2
  expect_stderr "wexal-convert: $work/prog_converted.txt is the input file itself: it cannot be the output too.\n"
  expect_file "$work/prog.hex" "$recordsB"
  expect_batch_ended
}

row_read-only-output() {
  need_root "mount a read-only tmpfs"
  surround
  mount_tmpfs "$work/ro"
  put "$work/ro/prog.hex" "$recordsB"
  mount -o remount,ro "$work/ro" || skip "cannot remount $work/ro read-only"
  run_batch -- "$work/first.hex" "$work/ro/prog.hex" "$work/later.hex"
  expect_status 2
  expect_stderr "wexal-convert: $work/ro/prog_converted.txt cannot be written: the disk is read-only.\n"
  expect_absent "$work/ro/prog_converted.txt"
  expect_batch_ended
}

# disk_full RECORDS FREE FAILING: converts a file of RECORDS long records on a
# tmpfs with FREE bytes left after the input. The output must fail with disk
# full, leaving its first FREE bytes on the disk, and FAILING says which write
# ran out of disk: first (the first flush of the buffer), later (a write after
# a complete first flush) or close (the one write, at the close, of an output
# held in the buffer until then). The writes are watched with strace when it
# is there.
disk_full() {
  need_root "mount a small tmpfs"
  surround
  mount_tmpfs "$work/small"
  repeat "$1" "$longRecord" >"$work/small/big.hex"
  repeat "$1" "$longImage" >"$work/big.image"
  local outputSize
  outputSize=$(stat -c %s "$work/big.image")
  echo "  output of $outputSize bytes onto a disk with $2 bytes free (write buffer $kBufferSize bytes)"
  leave_free "$work/small" "$2"
  local tracer=()
  if command -v strace >/dev/null; then
    # LeakSanitizer cannot run under ptrace; the other rows check for leaks.
    tracer=(env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
      strace -f -y -qq -e trace=write -e signal=none -o "$work/trace")
  fi
  run_batch "${tracer[@]}" -- "$work/first.hex" "$work/small/big.hex" "$work/later.hex"
  expect_status 2
  expect_stderr "wexal-convert: Disk full while accessing $work/small/big_converted.txt.\n"
  expect_prefix "$work/small/big_converted.txt" "$work/big.image" "$2"
  expect_batch_ended
  if [ ${#tracer[@]} -eq 0 ]; then
    echo "  NOT CHECKED: which write failed (strace is missing)"
    return
  fi
  # "asked returned" for each write to the output, in order.
  sed -nE "s|^[0-9]+ +write\([0-9]+<$work/small/big_converted.txt>, .*, ([0-9]+)\) += (-?[0-9]+).*|\1 \2|p" \
    "$work/trace" >"$work/writes"
  local asked returned
  read -r asked returned <"$work/writes"
  echo "  writes to the output (asked, returned): $(tr '\n' ' ' <"$work/writes")"
  case $3 in
    first) [ "${asked:-0}" -le "$kBufferSize" ] && [ "${returned:-0}" -lt "${asked:-0}" ] ;;
    later) [ "${returned:-0}" -eq "${asked:--1}" ] && [ "$(wc -l <"$work/writes")" -gt 1 ] ;;
    close) [ "${asked:-0}" -eq "$outputSize" ] && [ "${returned:-0}" -lt "${asked:-0}" ] ;;
  esac
  if [ $? -eq 0 ]; then pass "the disk ran out at the $3 write"; else fail "the disk did not run out at the $3 write"; fi
}

# An output of two and a half buffers onto a disk with a sixteenth of a buffer
# free: the first flush of the buffer is the write that fails.
row_disk-full-first-write() {
  disk_full $((5 * kBufferSize / 2 / longImageBytes)) $((kBufferSize / 16)) first
}

# Exactly one buffer is free: the first flush, at most a buffer, fits; a later
# write fills the disk to its last byte and fails.
row_disk-full-one-buffer-free() {
  disk_full $((5 * kBufferSize / 2 / longImageBytes)) "$kBufferSize" later
}

# Three quarters of a buffer of output, half a buffer free: the output is all
# in the buffer until the close, which is the write that fails.
row_disk-full-at-close() {
  disk_full $((3 * kBufferSize / 4 / longImageBytes)) $((kBufferSize / 2)) close
}

row_existing-output-replaced() {
  put "$work/prog.hex" "$recordsA"
  repeat 500 'an older and much longer output that must not survive\r\n' >"$work/prog_converted.txt"
  run_batch -- "$work/prog.hex"
  expect_status 0
  expect_stderr ''
  expect_file "$work/prog_converted.txt" "$imageA"
}

row_same-output-twice() {
  put "$work/prog.hex" "$recordsA"
  put "$work/prog.txt" "$recordsB"
  run_batch -- "$work/prog.hex" "$work/prog.txt"
  expect_status 0
  expect_stderr "$(warningsB "$work/prog.txt")\n"
  expect_file "$work/prog_converted.txt" "$imageB"  # prog.txt came later
}

row_format-failure-mid-batch() {
  surround
  put "$work/bad.hex" "$blankLine2"
  run_batch -- "$work/first.hex" "$work/bad.hex" "$work/later.hex"
  expect_status 1
  expect_stderr "$work/bad.hex:2: $formatMessage\n$(warningsB "$work/later.hex")\n"
  expect_file "$work/bad_converted.txt" '@0008 0201 0403\r\n'  # the line before the failure
  expect_file "$work/first_converted.txt" "$imageA"
  expect_file "$work/later_converted.txt" "$imageB"  # the batch went on
}

row_file-error-mid-batch() {
  surround
  put "$work/bad.hex" "$blankLine2"
  put "$work/last.hex" "$recordsA"
  run_batch -- "$work/first.hex" "$work/bad.hex" "$work/missing.hex" "$work/later.hex" "$work/last.hex"
  expect_status 2  # the file error ends the batch, whatever failed before it
  expect_stderr "$work/bad.hex:2: $formatMessage\nwexal-convert: $work/missing.hex was not found.\n"
  expect_file "$work/first_converted.txt" "$imageA"
  expect_file "$work/bad_converted.txt" '@0008 0201 0403\r\n'
  expect_absent "$work/missing_converted.txt"
  expect_file "$work/later_converted.txt" "$sentinel"
  expect_absent "$work/last_converted.txt"
}

# run_stream INPUT OUTPUT: runs wexal-convert --method 1 - <INPUT >OUTPUT.
run_stream() {
  "$convert" --method 1 - <"$1" >"$2" 2>"$work/stderr"
  status=$?
  : >"$work/stdout"
  echo "  ran: wexal-convert --method 1 - <$1 >$2: exit $status"
}

row_standard-output-full() {
  put "$work/prog.hex" "$recordsA"
  local before
  before=$(sha256sum <"$work/prog.hex")
  run_stream "$work/prog.hex" /dev/full
  expect_status 2
  expect_stderr "wexal-convert: Disk full while accessing standard output.\n"
  if [ "$(sha256sum <"$work/prog.hex")" = "$before" ]; then pass "input unchanged"; else fail "input changed"; fi
}

# A folder as standard input opens but cannot be read: the one read failure
# that is easy to make for real.
row_standard-input-read-fails() {
  mkdir "$work/folder"
  run_stream "$work/folder" "$work/out.txt"
  expect_status 2
  expect_stderr "wexal-convert: An unknown error occurred while accessing standard input.\n"
  expect_file "$work/out.txt" ''
}

# One call over 10,000 files, each with its own address and data, so that an
# output with another file's content, a lost line or a lost file shows.
row_load-10000-files() {
  local count=10000 i
  mkdir "$work/many"
  for ((i = 0; i < count; i++)); do
    printf ':04%04X00%04X%04X00\r\n:00%04X0000\r\n:00000001FF\r\n' $((2 * i)) "$i" $((count - i)) \
      $((4 * i)) >"$work/many/f$i.hex"
    printf '@%04X %02X%02X %02X%02X\r\n@%04X\r\n' "$i" $((i & 255)) $((i >> 8)) \
      $(((count - i) & 255)) $(((count - i) >> 8)) $((2 * i)) >>"$work/all.expected"
  done
  local inputs=() outputs=()
  for ((i = 0; i < count; i++)); do
    inputs+=("$work/many/f$i.hex")
    outputs+=("$work/many/f${i}_converted.txt")
  done
  run_batch -- "${inputs[@]}"
  expect_status 0
  expect_stderr ''
  local made
  made=$(find "$work/many" -name '*_converted.txt' | wc -l)
  if [ "$made" -eq "$count" ]; then pass "$made outputs"; else fail "$made outputs, expected $count"; fi
  cat "${outputs[@]}" >"$work/all.actual" 2>/dev/null
  expect_same "$work/all.actual" "$work/all.expected"
}

# --- Images: written beside their place, then renamed into it ---------------

readonly oldImage='an older image, to be kept\r\n'

# The usual batch around a faulty file, for images.
surround_images() {
  mode=(--format vmem)
  put "$work/first.hex" "$recordsA"
  put "$work/later.hex" "$recordsA"
  put "$work/later.vmem" "$sentinel"
}

# After a file error: first.hex converted, later.hex not even opened.
expect_image_batch_ended() {
  expect_file "$work/first.vmem" "$imageA"
  expect_file "$work/later.vmem" "$sentinel"
}

# expect_only DIR NAME...: DIR holds those files and nothing else (no
# replacement left behind).
expect_only() {
  local dir=$1
  shift
  local left
  left=$(cd "$dir" && ls -A | grep -v -x -F "$(printf '%s\n' "$@")")
  if [ -z "$left" ]; then pass "nothing else in $(basename "$dir")"; else fail "left in $dir: $left"; fi
}

# zero_records COUNT: COUNT valid records of 16 zero bytes, one after the
# other from address 0 (at most 4096), then the end-of-file record.
zero_records() {
  local i address
  for ((i = 0; i < $1; i++)); do
    address=$((16 * i))
    printf ':10%04X00%032d%02X\r\n' "$address" 0 $(((0x200 - 16 - (address >> 8) - (address & 255)) % 256))
  done
  printf ':00000001FF\r\n'
}

# The image (about 170 KB) is larger than the disk's free space: the disk
# fills while the replacement is written; it goes, and the older image stays.
row_image-disk-full-keeps-old-output() {
  need_root "mount a small tmpfs"
  surround_images
  mount_tmpfs "$work/small"
  zero_records 4096 >"$work/small/big.hex"
  put "$work/small/big.vmem" "$oldImage"
  leave_free "$work/small" 65536
  run_batch -- "$work/first.hex" "$work/small/big.hex" "$work/later.hex"
  expect_status 2
  expect_stderr "wexal-convert: Disk full while accessing $work/small/big.vmem.\n"
  expect_file "$work/small/big.vmem" "$oldImage"
  expect_only "$work/small" big.hex big.vmem
  expect_image_batch_ended
}

# On ext4 a replacement's disk space is set aside ahead of its writes, in
# steps that grow with it. An output that just fits the free space replaces
# the older one whole though a step is refused on the way, and the file
# takes no space past its end.
row_image-output-fits-ext4-to-its-end() {
  need_root "mount an ext4 image"
  mode=(--format vmem)
  mount_ext4 "$work/disk" 16
  head -c 3000000 /dev/urandom >"$work/disk/blob.bin"
  "$convert" "${mode[@]}" --binary-at 0 "$work/disk/blob.bin" -o "$work/expected.vmem" ||
    fail "the image could not be made off the small disk"
  local size
  size=$(stat -c %s "$work/expected.vmem")
  put "$work/disk/out.vmem" "$oldImage"
  fill_to_free "$work/disk" $((size + 262144))
  echo "  an image of $size bytes onto a disk with about $((size + 262144)) bytes free"
  local tracer=()
  if command -v strace >/dev/null; then
    tracer=(env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
      strace -f -qq -e trace=fallocate -e signal=none -o "$work/trace")
  fi
  # (Not run_batch: the output given is a file that changes.)
  local hash
  hash=$(sha256sum <"$work/disk/blob.bin")
  "${tracer[@]}" "$convert" "${mode[@]}" --binary-at 0 "$work/disk/blob.bin" -o "$work/disk/out.vmem" \
    >"$work/stdout" 2>"$work/stderr"
  status=$?
  [ "$(sha256sum <"$work/disk/blob.bin")" = "$hash" ] && pass "blob.bin unchanged" || fail "blob.bin changed"
  expect_status 0
  expect_stderr ''
  expect_same "$work/disk/out.vmem" "$work/expected.vmem"
  expect_only "$work/disk" blob.bin filler out.vmem lost+found
  local allocated=$(($(stat -c '%b * %B' "$work/disk/out.vmem")))
  if [ "$allocated" -le $((size + 65536)) ]; then
    pass "out.vmem takes $allocated bytes of disk"
  else
    fail "out.vmem takes $allocated bytes of disk for its $size"
  fi
  if [ ${#tracer[@]} -gt 0 ]; then
    echo "  space set aside (offset,length=result): $(sed -nE 's/.*fallocate\([0-9]+, [^,]+, ([0-9]+), ([0-9]+)\) += (-?[0-9]+).*/\1,\2=\3/p' "$work/trace" | tr '\n' ' ')"
    if grep -q 'fallocate(.*= -1 ENOSPC' "$work/trace"; then
      pass "a step was refused for want of space, and the output still written"
    else
      fail "no step of setting space aside was refused: the row does not show the refusal"
    fi
  fi
}

# bin_disk_full_on_ext4 BYTES: a binary input of BYTES random bytes into
# a bin image on a small ext4 disk that fills during the writing: the
# replacement goes, the older output stays, the error comes once, and the
# disk has all its free space again.
bin_disk_full_on_ext4() {
  need_root "mount an ext4 image"
  mode=(--format bin)
  mount_ext4 "$work/disk" 16
  head -c "$1" /dev/urandom >"$work/disk/blob.bin"
  put "$work/disk/out.bin" "$oldImage"
  fill_to_free "$work/disk" $((3 * 524288))
  local before
  before=$(free_bytes "$work/disk")
  run_batch -- --binary-at 0 "$work/disk/blob.bin" -o "$work/disk/out.bin"
  expect_status 2
  expect_stderr "wexal-convert: Disk full while accessing $work/disk/out.bin.\n"
  expect_file "$work/disk/out.bin" "$oldImage"
  expect_only "$work/disk" blob.bin filler out.bin lost+found
  local after
  after=$(free_bytes "$work/disk")
  if [ "$after" -eq "$before" ]; then pass "$after bytes free, as before"; else fail "$after bytes free, $before before"; fi
}

# The disk fills while an ext4 replacement is written with space set aside
# ahead.
row_image-disk-full-on-ext4-keeps-old-output() { bin_disk_full_on_ext4 3000000; }

# An image larger than the window it is written in while it is read: the
# disk fills during the reading, and the same error comes once, when the
# image, held, is written again.
row_image-written-while-read-disk-full-keeps-old-output() { bin_disk_full_on_ext4 5000000; }

# Another program holds the older image open (and locked): it is not
# replaced behind its back.
row_image-output-held-open() {
  command -v flock >/dev/null || skip "flock(1) is missing"
  surround_images
  put "$work/held.hex" "$recordsA"
  put "$work/held.vmem" "$oldImage"
  run_batch flock "$work/held.vmem" -- "$work/first.hex" "$work/held.hex" "$work/later.hex"
  expect_status 2
  expect_stderr "wexal-convert: $work/held.vmem is in use by another program.\n"
  expect_file "$work/held.vmem" "$oldImage"
  expect_image_batch_ended
}

row_image-read-only-output() {
  need_root "mount a read-only tmpfs"
  surround_images
  mount_tmpfs "$work/ro"
  put "$work/ro/prog.hex" "$recordsA"
  put "$work/ro/prog.vmem" "$oldImage"
  mount -o remount,ro "$work/ro" || skip "cannot remount $work/ro read-only"
  run_batch -- "$work/first.hex" "$work/ro/prog.hex" "$work/later.hex"
  expect_status 2
  expect_stderr "wexal-convert: $work/ro/prog.vmem cannot be written: the disk is read-only.\n"
  expect_file "$work/ro/prog.vmem" "$oldImage"
  expect_image_batch_ended
}

# The image's name is a link to the input: refused, the input kept.
row_image-output-links-to-input() {
  surround_images
  put "$work/prog.hex" "$recordsA"
  ln -s prog.hex "$work/prog.vmem"
  run_batch -- "$work/first.hex" "$work/prog.hex" "$work/later.hex"
  expect_status 2
  expect_stderr "wexal-convert: $work/prog.vmem is the input file itself: it cannot be the output too.\n"
  expect_file "$work/prog.hex" "$recordsA"
  [ -L "$work/prog.vmem" ] && pass "the link is still a link" || fail "the link was replaced"
  expect_image_batch_ended
}

# --- Outputs that are not plain files -------------------------------------

readonly imageText='@0008 0201 0403\r\n'  # the vmem image of recordsA

# An output that is one of the program's open descriptors is written through
# it where it stands: what the caller wrote before and after stays around it.
row_image-output-is-an-open-descriptor() {
  put "$work/prog.hex" "$recordsA"
  local output
  for output in /dev/stdout /proc/self/fd/1 "$work/around.txt"; do
    { echo HEADER; "$convert" --format vmem -o "$output" "$work/prog.hex"; echo FOOTER; } >"$work/around.txt" \
      2>"$work/stderr"
    status=$?
    : >"$work/stdout"
    echo "  ran: { echo HEADER; wexal-convert --format vmem -o $output; echo FOOTER; } >around.txt: exit $status"
    expect_status 0
    expect_stderr ''
    expect_file "$work/around.txt" "HEADER\n$imageText""FOOTER\n"
  done
  exec 3>"$work/three.txt"
  echo HEADER >&3
  "$convert" --format vmem -o /dev/fd/3 "$work/prog.hex" 2>"$work/stderr"
  status=$?
  echo FOOTER >&3
  exec 3>&-
  expect_status 0
  expect_stderr ''
  expect_file "$work/three.txt" "HEADER\n$imageText""FOOTER\n"
  expect_only "$work" prog.hex around.txt three.txt stderr stdout stderr.expected file.expected
}

# A replaced output keeps its mode, and as root (who may) its owner and group.
row_image-replacement-keeps-mode-and-owner() {
  mode=(--format vmem)
  put "$work/prog.hex" "$recordsA"
  local m
  for m in 600 640 604 755; do
    put "$work/prog.vmem" "$oldImage"
    chmod "$m" "$work/prog.vmem"
    run_batch -- "$work/prog.hex"
    expect_status 0
    expect_file "$work/prog.vmem" "$imageText"
    [ "$(stat -c %a "$work/prog.vmem")" = "$m" ] && pass "mode $m kept" ||
      fail "mode $(stat -c %a "$work/prog.vmem"), expected $m"
  done
  if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
    put "$work/prog.vmem" "$oldImage"
    chown nobody:"$(id -gn nobody)" "$work/prog.vmem"
    chmod 600 "$work/prog.vmem"
    run_batch -- "$work/prog.hex"
    expect_status 0
    [ "$(stat -c %U:%a "$work/prog.vmem")" = nobody:600 ] && pass "owner nobody and mode 600 kept" ||
      fail "owner and mode $(stat -c %U:%a "$work/prog.vmem"), expected nobody:600"
  fi
  expect_only "$work" prog.hex prog.vmem stderr stdout hashes.before hashes.after file.expected
}

# Names up to the longest the file system takes work (in bytes: 85 Chinese
# characters are 255), though the image is written under a name of its own
# beside them first.
row_image-output-name-of-255-bytes() {
  mode=(--format vmem)
  put "$work/prog.hex" "$recordsA"
  local name
  for name in "$(printf 'n%.0s' {1..246})" "$(printf 'n%.0s' {1..255})" "$(printf '名%.0s' {1..85})"; do
    "$convert" --format vmem -o "$work/$name" "$work/prog.hex" >"$work/stdout" 2>"$work/stderr"
    status=$?
    echo "  ran: wexal-convert --format vmem -o NAME (${#name} characters): exit $status"
    expect_status 0
    expect_stderr ''
    expect_file "$work/$name" "$imageText"
    rm -f "$work/$name"
  done
  expect_only "$work" prog.hex stderr stdout file.expected stderr.expected
}

# A signal while the image is written: the replacement goes, the older output
# stays, and the process ends as the signal ends it.
row_image-signal-removes-replacement() {
  env --default-signal=INT true 2>/dev/null || skip "env(1) cannot reset a signal's handling"
  put "$work/prog.hex" "$recordsA"
  local signal number pid i
  for signal in INT TERM HUP PIPE; do
    put "$work/big.bin" "$oldImage"
    env --default-signal="$signal" "$convert" --format bin --depth 0x7FFFFFFF -o "$work/big.bin" "$work/prog.hex" \
      2>"$work/stderr" &
    pid=$!
    for ((i = 0; i < 500; i++)); do  # until the replacement is there
      compgen -G "$work/big.bin.tmp*" >/dev/null && break
      sleep 0.01
    done
    kill -"$signal" "$pid"
    wait "$pid"
    status=$?
    number=$(kill -l "$signal")
    [ "$status" -eq $((128 + number)) ] && pass "ended by SIG$signal" ||
      fail "exit status $status after SIG$signal, expected $((128 + number))"
    expect_file "$work/big.bin" "$oldImage"
    expect_only "$work" prog.hex big.bin stderr file.expected
  done
}

# Links that lead nowhere are refused, the links untouched.
row_image-dangling-link-refused() {
  mode=(--format vmem)
  surround_images
  put "$work/prog.hex" "$recordsA"
  ln -s nowhere.vmem "$work/prog.vmem"
  run_batch -- "$work/first.hex" "$work/prog.hex" "$work/later.hex"
  expect_status 2
  expect_stderr "wexal-convert: $work/prog.vmem: not writing through dangling link\n"
  [ "$(readlink "$work/prog.vmem")" = nowhere.vmem ] && pass "the link is untouched" || fail "the link changed"
  expect_absent "$work/nowhere.vmem"
  expect_image_batch_ended
}

row_image-link-loop-refused() {
  mode=(--format vmem)
  surround_images
  put "$work/prog.hex" "$recordsA"
  ln -s loop.vmem "$work/prog.vmem"
  ln -s prog.vmem "$work/loop.vmem"
  run_batch -- "$work/first.hex" "$work/prog.hex" "$work/later.hex"
  expect_status 2
  expect_stderr "wexal-convert: $work/prog.vmem: too many levels of links\n"
  [ "$(readlink "$work/prog.vmem")" = loop.vmem ] && pass "the link is untouched" || fail "the link changed"
  expect_image_batch_ended
}

# A closed standard output is not a full disk: the system's reason is named.
row_standard-output-closed() {
  put "$work/prog.hex" "$recordsA"
  local args
  for args in "--method 1 -" "--format vmem -o - -"; do
    # shellcheck disable=SC2086
    "$convert" $args <"$work/prog.hex" >&- 2>"$work/stderr"
    status=$?
    : >"$work/stdout"
    echo "  ran: wexal-convert $args >&-: exit $status"
    expect_status 2
    expect_stderr "wexal-convert: standard output: Bad file descriptor\n"
  done
}

# A reader that went away, with SIGPIPE ignored: a broken pipe, said so. The
# pipe is a FIFO opened for reading and writing, then left with its writer
# alone.
row_standard-output-broken-pipe() {
  put "$work/prog.hex" "$recordsA"
  mkfifo "$work/pipe"
  local args
  for args in "--method 1 -" "--format vmem -o - -"; do
    exec 5<>"$work/pipe" 6>"$work/pipe"
    exec 5<&-
    # shellcheck disable=SC2086
    (
      trap '' PIPE
      exec "$convert" $args <"$work/prog.hex" >&6 2>"$work/stderr"
    )
    status=$?
    exec 6>&-
    : >"$work/stdout"
    echo "  ran: wexal-convert $args >PIPE-WITHOUT-READER (SIGPIPE ignored): exit $status"
    expect_status 2
    expect_stderr "wexal-convert: standard output: Broken pipe\n"
  done
}

# --- Main ------------------------------------------------------------------

if ! printf '%s\n' "${rows[@]}" | grep -qx -- "$row"; then
  echo "unknown row '$row'; rows: ${rows[*]}" >&2
  exit 64
fi
echo "row $row"
"row_$row"
if [ "$failures" -eq 0 ]; then
  echo "PASSED $row"
  exit 0
fi
echo "FAILED $row: $failures check(s)"
exit 1
