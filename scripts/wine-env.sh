# Wine settings for running Wexal's Windows programs. Source this file:
#
#   source scripts/wine-env.sh
#   wexal_wine_prefix          # creates and configures the prefix if needed
#   wine build/win32/Wexal.exe
#
# Exports WINEPREFIX (build/wineprefix in this repository, or $WEXAL_WINEPREFIX
# when the caller sets it), WINEARCH=win32, WINEDEBUG=-all and
# WINEDLLOVERRIDES="mscoree,mshtml=" (no Mono or Gecko installer dialogs).
#
# wexal_wine_prefix: makes sure the prefix exists (wineboot -i) and carries the
# settings the program needs under Wine: the dialog font "宋体" (and SimSun)
# replaced by "AR PL UMing CN", so that Chinese text renders, and unmanaged
# X11 windows ("Managed"="N"), so that windows appear and vanish at once without
# a window manager. Two optional settings of the prefix, for the tests and
# pictures at high DPI: WEXAL_WINE_DPI (the prefix's LogPixels, e.g. 144) and
# WEXAL_WINE_SONG_FONT (the stand-in for 宋体/SimSun, e.g. "AR PL SungtiL GB",
# which scales as SimSun does). Idempotent; returns at once when the prefix is ready. Safe
# to call from several processes at the same time (they take turns on a lock).
# Waits with `wineserver -w` only on this prefix. Returns non-zero on failure.

wexal_repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [ -n "${WEXAL_WINEPREFIX:-}" ]; then
  WINEPREFIX="$(mkdir -p "$(dirname "$WEXAL_WINEPREFIX")" && cd "$(dirname "$WEXAL_WINEPREFIX")" && pwd)/$(basename "$WEXAL_WINEPREFIX")"
else
  WINEPREFIX="$wexal_repo_root/build/wineprefix"
fi
export WINEPREFIX
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="

# Bump when the settings below change, so that existing prefixes are updated.
# The optional DPI and font are part of the stamp too.
wexal_wine_settings_version="2${WEXAL_WINE_DPI:+:dpi$WEXAL_WINE_DPI}${WEXAL_WINE_SONG_FONT:+:$WEXAL_WINE_SONG_FONT}"
wexal_wine_song_font="${WEXAL_WINE_SONG_FONT:-AR PL UMing CN}"

# The registry settings, as the text of a .reg file (written as UTF-16LE with a
# byte-order mark so that the Chinese value name survives the import).
wexal_wine_settings_reg() {
  printf '%s\r\n' \
    'Windows Registry Editor Version 5.00' \
    '' \
    '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
    "\"宋体\"=\"$wexal_wine_song_font\"" \
    "\"SimSun\"=\"$wexal_wine_song_font\"" \
    '' \
    '[HKEY_CURRENT_USER\Software\Wine\X11 Driver]' \
    '"Managed"="N"' \
    ''
  if [ -n "${WEXAL_WINE_DPI:-}" ]; then
    printf '%s\r\n' \
      '[HKEY_CURRENT_USER\Control Panel\Desktop]' \
      "\"LogPixels\"=dword:$(printf '%08x' "$WEXAL_WINE_DPI")" \
      ''
  fi
}

wexal_wine_prefix() {
  local stamp="$WINEPREFIX/.wexal-settings"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wexal_wine_settings_version" ]; then
    return 0
  fi
  mkdir -p "$(dirname "$WINEPREFIX")" || return 1
  (
    # One process sets the prefix up; the others wait (at most 5 minutes).
    flock -w 300 9 || { echo "wine-env: timed out waiting for $WINEPREFIX.lock" >&2; exit 1; }
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wexal_wine_settings_version" ]; then
      exit 0
    fi
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      echo "wine-env: creating the Wine prefix $WINEPREFIX" >&2
      wineboot -i >/dev/null 2>&1 || { echo "wine-env: wineboot -i failed" >&2; exit 1; }
    fi
    local reg="$WINEPREFIX/wexal-settings.reg"
    { printf '\xff\xfe'; wexal_wine_settings_reg | iconv -f UTF-8 -t UTF-16LE; } >"$reg" || exit 1
    wine regedit /S "$(winepath -w "$reg" 2>/dev/null || echo "$reg")" >/dev/null 2>&1 ||
      { echo "wine-env: importing $reg failed" >&2; exit 1; }
    # The registry reaches user.reg when the prefix's wineserver ends.
    wineserver -w
    if ! grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" ||
       ! grep -q "\"SimSun\"=\"$wexal_wine_song_font\"" "$WINEPREFIX/user.reg"; then
      echo "wine-env: the settings did not reach $WINEPREFIX/user.reg" >&2
      exit 1
    fi
    # Marlett, the font of the caption buttons, is in Wine's package but not
    # found there; the prefix's Fonts folder is. (Not Tahoma: captions would
    # then lose their Chinese characters.)
    if [ -e /usr/share/wine/fonts/marlett.ttf ]; then
      cp -n /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" || exit 1
    fi
    echo "$wexal_wine_settings_version" >"$stamp"
  ) 9>"$WINEPREFIX.lock"
}
