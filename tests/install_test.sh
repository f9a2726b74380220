#!/bin/sh
# Installs the build into a fresh prefix and checks what lands there; any
# further arguments are the emulator that runs the installed program.
set -eu
build=$1 prefix=$2
shift 2
# As the README builds before it installs: the target hockey alone, which
# makes again what goes beside the program (compressed/, the manual page and
# the changelog) and, the tree being built, nothing else.
rm -rf "$build/compressed"
cmake --build "$build" --target hockey >/dev/null
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/hockey" || { echo "no bin/hockey"; exit 1; }
page=$prefix/share/man/man1/hockey.1.gz
test -f "$page" || { echo "no share/man/man1/hockey.1.gz"; exit 1; }
gzip -t "$page"
warnings=$(zcat "$page" | groff -man -ww -z 2>&1)
if [ -n "$warnings" ]; then echo "$warnings"; exit 1; fi
# The licence and the changelog go with the program.
for doc in copyright changelog.gz; do
  test -f "$prefix/share/doc/hockey/$doc" || { echo "no share/doc/hockey/$doc"; exit 1; }
done
# What is there for the Debian package alone is not.
test ! -e "$prefix/share/lintian" || { echo "share/lintian installed"; exit 1; }
# The installed program runs.
printf 'Rui 25 180 75 10 20 8 1 1\n' | "$@" "$prefix/bin/hockey" | grep -q ' 58.00 pontos'
echo "installed and rendered"
