#!/bin/sh
# Starts the one persistent wineserver that serves a whole test run of the
# windows build, in the build's own wine prefix, and fills the prefix. The
# server starts first, so that the one wineboot uses is the persistent one;
# a server left from an earlier run, which would refuse -p, is stopped
# first. Every output is detached, so that ctest never waits on a pipe that
# a wineserver holds open.
#
# The server runs without TMPDIR, as wine.sh runs every wine of the build.
#
#   wine_start.sh WINE_SH WINEPREFIX WINESERVER
set -eu
wine_sh=$1
WINEPREFIX=$2
wineserver=$3
export WINEPREFIX
unset TMPDIR
mkdir -p "$WINEPREFIX"
"$wineserver" -k >/dev/null 2>&1 </dev/null || true
"$wineserver" -w
"$wineserver" -p >/dev/null 2>&1 </dev/null
"$wine_sh" wineboot --init >/dev/null 2>&1 </dev/null
