#!/bin/sh
# Creates (or brings up to date) the wine prefix of the installer tests: $WINEPREFIX when given, else
# tamsine-wine under the home folder, which scripts/test points at a test home of its own.
set -e
export WINEPREFIX="${WINEPREFIX:-$HOME/tamsine-wine}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
"$1" wineboot --init
# Xvfb runs no window manager, and wine waits two seconds for one whenever a managed window closes.
"$1" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
