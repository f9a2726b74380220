#!/bin/sh
# Installs the build into a fresh prefix and checks what lands there; any
# further arguments are the emulator that runs the installed program.
set -eu
build=$1 prefix=$2
shift 2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/hockey" || { echo "no bin/hockey"; exit 1; }
page=$prefix/share/man/man1/hockey.1
test -f "$page" || { echo "no share/man/man1/hockey.1"; exit 1; }
warnings=$(groff -man -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then echo "$warnings"; exit 1; fi
# The installed program runs.
printf 'Rui 25 180 75 10 20 8 1 1\n' | "$@" "$prefix/bin/hockey" | grep -q ' 58.00 pontos'
echo "installed and rendered"
