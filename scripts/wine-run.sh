#!/usr/bin/env bash
# wine-run.sh PROGRAM [ARGS...]: runs a Windows program in the project's Wine
# prefix (see wine-env.sh), creating the prefix first if needed. Exits with
# the program's exit code. CTest uses it to run cross-built test programs.
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: wine-run.sh PROGRAM [ARGS...]" >&2
  exit 2
fi
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
wexal_wine_prefix
exec wine "$@"
