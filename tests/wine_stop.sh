#!/bin/sh
# Stops the wineserver of the windows build's test run, and removes the
# folders that wine left in /tmp for the sockets of this prefix's servers:
# wine makes /tmp/wine-XXXXXX/server-DEV-INODE, with the device and inode of
# the prefix in hexadecimal, each time a server starts, and never removes
# it. The folders of other prefixes' servers stay.
#
#   wine_stop.sh WINEPREFIX WINESERVER
set -eu
WINEPREFIX=$1
wineserver=$2
export WINEPREFIX
unset TMPDIR
status=0
"$wineserver" -k || status=$?
"$wineserver" -w || true
server=server-$(stat -c %D "$WINEPREFIX")-$(printf '%x' "$(stat -c %i "$WINEPREFIX")")
for folder in /tmp/wine-*; do
  if [ -d "$folder/$server" ] && [ -O "$folder" ]; then
    rm -rf "${folder:?}/$server"
    rmdir "$folder" 2>/dev/null || true
  fi
done
exit "$status"
