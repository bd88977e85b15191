#!/usr/bin/env bash
# Called by `make dist` after `make win32`: packs dist/Wexal-<version>.zip with
# Wexal.exe, wexal-convert.exe, README-dist.txt (what is in the zip and how
# to start), README.md (the project's read-me, every rule and option) and
# wexal-convert.txt (the man page as plain text), the texts in UTF-8 with
# CR LF line ends for Windows editors, all at the top of the archive. The version is the project's, from CMakeLists.txt.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${WEXAL_WIN32_BUILD:-$root/build/win32}"
out="${WEXAL_DIST_DIR:-$root/dist}"  # where the zip goes
version=$(sed -n 's/^project(Wexal VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "dist: no version in CMakeLists.txt" >&2; exit 1; }
for made in Wexal.exe wexal-convert.exe packaging/wexal-convert.1; do
  [ -f "$build/$made" ] || { echo "dist: $build/$made is missing; run 'make win32'" >&2; exit 1; }
done

stage="$build/dist-stage"
rm -rf "$stage"
mkdir -p "$stage" "$out"
cp "$build/Wexal.exe" "$build/wexal-convert.exe" "$stage/"

# UTF-8 with a byte-order mark, so that every Notepad shows the Chinese.
{ printf '\xef\xbb\xbf'; sed 's/$/\r/'; } >"$stage/README-dist.txt" <<TEXT
Wexal $version
==============

Wexal turns Intel HEX files into 16-bit word-addressed forms. Both programs
run on 32-bit and 64-bit Windows and need no installation: unpack and start.

Wexal.exe
  Type or pick a method (方法一 or 方法二), press 开始 (Start) and choose one
  or more files. Each file gets a converted file beside it:
    方法一 (method 1): a word image, NAME_converted.txt. Each record before the
      end-of-file record becomes "@" with the word address (the byte address
      halved) and its data as 16-bit words, each word's two bytes swapped.
    方法二 (method 2): word-addressed records, NAME_converted2.txt. Every
      record with its address halved and its data bytes swapped in pairs.
  NAME is the input's path less its last four characters (prog.hex gives
  prog_converted.txt). An existing output of that name is replaced.
  When all files are done, 转换完成！ (conversion finished) is shown.
  选择的文件太多，请分批选择。 (too many files selected, please select them in
  batches): the folder and names selected exceed 4000 characters, and nothing
  is converted.
  请选择正确格式的文件 means a line did not start with ":"; the lines before
  it are converted and the next file follows. A file error (disk full, a file
  in use by another program, a path over 259 characters) ends the batch.

wexal-convert.exe
  The same conversion from the command line:
    wexal-convert --method 1 prog.hex other.hex
    wexal-convert --method 2 - < prog.hex > prog_converted2.txt
  wexal-convert --help lists the options and the exit codes;
  wexal-convert.txt is its manual, README.md has every rule in detail
  (the options, the memory images of --format, speed).
TEXT

{ printf '\xef\xbb\xbf'; sed 's/$/\r/' "$root/README.md"; } >"$stage/README.md"

# The manual page, formatted as plain text (no bold or underlining).
{ printf '\xef\xbb\xbf'; groff -ww -man -Tutf8 -P-cbou "$build/packaging/wexal-convert.1" | sed 's/$/\r/'; } \
  >"$stage/wexal-convert.txt"

zip_file="$out/Wexal-$version.zip"
rm -f "$zip_file"
(cd "$stage" && zip -q -X "$zip_file" Wexal.exe wexal-convert.exe README-dist.txt README.md wexal-convert.txt)
echo "dist: ${zip_file#"$root/"}"
unzip -l "$zip_file"
