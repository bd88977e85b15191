#!/usr/bin/env bash
# version_test.sh VERSION [--cli PROGRAM] [--man PAGE] [--deb PACKAGE] [--exe WEXAL_EXE]
#
# Checks that every place the version reaches shows VERSION, the project
# version: what `PROGRAM --version` prints (a .exe is run under Wine), the
# man page's title line (plain or gzipped), the package's Version field and
# file name, and the version block and manifest of Wexal.exe (read back with
# windres). Prints one line per place; exits 1 if any disagrees.
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: version_test.sh VERSION [--cli PROGRAM] [--man PAGE] [--deb PACKAGE] [--exe WEXAL_EXE]" >&2
  exit 2
fi
version=$1
shift
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
# The four numbers of a version block: 1.0.0.1 is "1, 0, 0, 1".
fields=$(echo "$version" | sed 's/\./, /g')

failures=0
expect() {  # expect WHAT GOT WANT
  if [ "$2" = "$3" ]; then
    echo "ok    $1: $2"
  else
    echo "FAIL  $1: \"$2\", want \"$3\""
    failures=$((failures + 1))
  fi
}

version_printed() {
  case $1 in
    *.exe) bash "$root/scripts/wine-run.sh" "$1" --version 2>/dev/null | tr -d '\r' ;;
    *) "$1" --version ;;
  esac
}

# The version in the man page's .TH line: its fourth field is "wexal-convert VERSION".
man_title_version() {
  { if [[ $1 == *.gz ]]; then gzip -dc "$1"; else cat "$1"; fi; } |
    sed -n 's/^\.TH [^ ]* [^ ]* [^ ]* "wexal-convert \([^"]*\)".*/\1/p'
}

while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || { echo "version_test: $1 needs a value" >&2; exit 2; }
  case $1 in
    --cli)
      expect "$(basename "$2") --version" "$(version_printed "$2")" "wexal-convert $version"
      ;;
    --man)
      expect "man page title" "$(man_title_version "$2")" "$version"
      ;;
    --deb)
      expect "package Version field" "$(dpkg-deb -f "$2" Version)" "$version"
      expect "package file name" "$(basename "$2")" "wexal-convert_${version}_$(dpkg-deb -f "$2" Architecture).deb"
      ;;
    --exe)
      resources=$(i686-w64-mingw32-windres -i "$2" -O rc)
      expect "FILEVERSION" "$(sed -n 's/^ FILEVERSION //p' <<<"$resources")" "$fields"
      expect "PRODUCTVERSION" "$(sed -n 's/^ PRODUCTVERSION //p' <<<"$resources")" "$fields"
      for name in FileVersion ProductVersion; do
        expect "version block $name" "$(sed -n "s/^ *VALUE \"$name\", L\\?\"\\([^\"]*\\)\"$/\\1/p" <<<"$resources")" "$version"
      done
      expect "manifest assembly version" \
        "$(sed -n 's/.*name=""Wexal"" version=""\([^"]*\)"".*/\1/p' <<<"$resources")" "$version"
      ;;
    *)
      echo "version_test: unknown place $1" >&2
      exit 2
      ;;
  esac
  shift 2
done
[ "$failures" -eq 0 ]
