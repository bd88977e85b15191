#!/usr/bin/env bash
# deb_test.sh PACKAGE: unpacks the Debian package of wexal-convert into a
# scratch folder and checks what it holds: exactly the expected files, owned
# by root with modes 0755 and 0644; the unpacked program converting a file and
# standard input; the man page rendering with no warning; the bash completion
# completing options, methods and .hex files.
set -euo pipefail
export LC_ALL=C

[ $# -eq 1 ] || { echo "usage: deb_test.sh PACKAGE" >&2; exit 2; }
deb=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"

failures=0
check() {  # check WHAT GOT WANT
  if [ "$2" = "$3" ]; then
    echo "ok    $1"
  else
    printf 'FAIL  %s:\n  got:  %s\n  want: %s\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}

# --- the files ----------------------------------------------------------

# Mode, owner and path of every file (directories are 0755 root/root too).
listing=$(dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }')
check "files, modes and owners" "$(grep -v '^d' <<<"$listing" | sort)" "$(sort <<'FILES'
-rwxr-xr-x root/root ./usr/bin/wexal-convert
-rw-r--r-- root/root ./usr/share/bash-completion/completions/wexal-convert
-rw-r--r-- root/root ./usr/share/doc/wexal-convert/README.md
-rw-r--r-- root/root ./usr/share/doc/wexal-convert/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/wexal-convert/copyright
-rw-r--r-- root/root ./usr/share/man/man1/wexal-convert.1.gz
FILES
)"
check "directories" "$(grep '^d' <<<"$listing" | awk '$1 != "drwxr-xr-x" || $2 != "root/root"')" ""
check "the program is stripped" "$(file -b "$scratch/root/usr/bin/wexal-convert" | grep -o 'not stripped' || true)" ""

# --- the program ----------------------------------------------------------

program=$scratch/root/usr/bin/wexal-convert
# The options that --help lists, one line each: "-m --method", "-", "--extended"...
help_options() { "$program" --help | grep -oE '^  (-[a-z], )?(--[a-z-]+|-)' | sed 's/^ *//; s/,//'; }
printf ':0400100001020304E2\r\n:00000001FF\r\n' >"$scratch/prog.hex"
"$program" --method 1 "$scratch/prog.hex"
check "method 1 writes prog_converted.txt" "$(od -An -c "$scratch/prog_converted.txt" | tr -s ' ')" \
  "$(printf '@0008 0201 0403\r\n' | od -An -c | tr -s ' ')"
check "method 2 from standard input" "$("$program" -m 2 - <"$scratch/prog.hex" | tr -d '\r')" \
  "$(printf ':0400080002010403E2\n:00000001FF')"

# --- the man page ----------------------------------------------------------

page=$scratch/root/usr/share/man/man1/wexal-convert.1.gz
check "groff -ww -z -man says nothing" "$(gzip -dc "$page" | groff -ww -z -man 2>&1)" ""
for locale in C.UTF-8 C; do
  check "man -l says nothing ($locale)" "$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)" ""
done
sections=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | grep -E '^[A-Z][A-Z ]+$' | tr '\n' ',')
check "man page sections" "$sections" "NAME,SYNOPSIS,DESCRIPTION,OPTIONS,EXIT STATUS,EXAMPLES,FILES,SEE ALSO,"
# Every option of --help is described under OPTIONS, in the same order (by
# its long name, where it has one).
long_options=$(help_options | sed 's/.* //' | tr '\n' ',')
man_options=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | sed -n '/^OPTIONS$/,/^[A-Z]/p' |
  grep -oE '^       (-[a-z], )?(--[a-z-]+|-)( |$)' | sed 's/ *$//; s/.* //' | tr '\n' ',')
check "OPTIONS in the order of --help: $long_options" "$man_options" "$long_options"

# --- bash completion ----------------------------------------------------------

mkdir -p "$scratch/work/sub"
touch "$scratch/work/a.hex" "$scratch/work/B.HEX" "$scratch/work/c.txt"
completions=$(cd "$scratch/work" && bash --norc --noprofile -c '
  source /usr/share/bash-completion/bash_completion
  source "$1"
  # The words bash would pass for a command line ending at the cursor.
  complete_line() {
    COMP_LINE=$1
    COMP_POINT=${#1}
    read -ra COMP_WORDS <<<"$1"
    [[ $1 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _wexal_convert wexal-convert "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s => %s\n" "$1" "$(printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " ")"
  }
  complete_line "wexal-convert -"
  complete_line "wexal-convert --met"
  complete_line "wexal-convert --fix"
  complete_line "wexal-convert --method "
  complete_line "wexal-convert -m "
  complete_line "wexal-convert --method="
  complete_line "wexal-convert -m 1 "
  complete_line "wexal-convert -m 1 -- "
' completion "$scratch/root/usr/share/bash-completion/completions/wexal-convert")
# "-" completes every option of --help (and -h, which it does not list).
all_options=$( (echo -h; help_options | tr ' ' '\n') | sort | tr '\n' ' ')
check "bash completion" "$completions" "$(cat <<TABLE
wexal-convert - => $all_options
wexal-convert --met => --method 
wexal-convert --fix => --fix-checksums 
wexal-convert --method  => 1 2 
wexal-convert -m  => 1 2 
wexal-convert --method= => 1 2 
wexal-convert -m 1  => B.HEX a.hex sub 
wexal-convert -m 1 --  => B.HEX a.hex sub 
TABLE
)"

[ "$failures" -eq 0 ]
