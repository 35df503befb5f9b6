#!/bin/sh
# Creates (or brings up to date) the wine prefix of the installer tests: $WINEPREFIX when given, else
# tamsine-wine under the home folder, which scripts/test points at a test home of its own.
set -e
export WINEPREFIX="${WINEPREFIX:-$HOME/tamsine-wine}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
# Wine's own services outlive this script (the server stays up for the whole run): they must not hold
# on to the test's output.
"$1" wineboot --init </dev/null >"$WINEPREFIX/wineboot.log" 2>&1
# Xvfb runs no window manager, and wine waits two seconds for one whenever a managed window closes.
"$1" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
