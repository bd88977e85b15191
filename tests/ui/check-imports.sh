#!/usr/bin/env bash
# check-imports.sh OBJDUMP EXE: the executable is statically linked and
# imports only DLLs that come with Windows.
set -euo pipefail
objdump=${1:?usage: check-imports.sh OBJDUMP EXE}
exe=${2:?usage: check-imports.sh OBJDUMP EXE}
system='^(kernel32|user32|gdi32|advapi32|comctl32|comdlg32|shell32|msvcrt)\.dll$'
mapfile -t dlls < <("$objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p')
[ ${#dlls[@]} -gt 0 ] || { echo "check-imports: no imports read from $exe" >&2; exit 1; }
status=0
for dll in "${dlls[@]}"; do
  if [[ "${dll,,}" =~ $system ]]; then
    echo "check-imports: $dll"
  else
    echo "check-imports: $exe imports $dll, which is not a system DLL" >&2
    status=1
  fi
done
exit $status
