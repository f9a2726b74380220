#!/usr/bin/env bash
# Builds the Debian package as a user does, `cmake --workflow --preset deb`
# (a release build in build-deb/, the program linked dynamically), and checks
# it: its name, control data and files, lintian; installs it with dpkg into a
# scratch root, runs the installed program and finds its manual page; removes
# it and checks that nothing of it is left. Then builds it again from a copy
# of the sources at another path and in another time zone, and compares the
# bytes; and once more under another umask, and compares what the package
# holds. Every check runs; the exit status is 1 when one failed.
#
#   tests/package_test.sh [work-dir]      (default build-package)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$root/build-package}
mkdir -p "$work" && work=$(cd "$work" && pwd)

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# Compares what a check found with what it should be.
same() {
  [ "$2" = "$3" ] || fail "$1: got '$2', want '$3'"
}

# Configures, builds and packages the sources $1 in $1/build-deb, and copies
# the package to the directory $2.
package() {
  (cd "$1" && cmake --workflow --preset deb >/dev/null)
  mkdir -p "$2" && cp "$1/build-deb/$name" "$2/"
}

version=$(sed -n 's/^project(hockey VERSION \([^ )]*\).*/\1/p' "$root/CMakeLists.txt")
arch=$(dpkg --print-architecture)
epoch=$(git -C "$root" log -1 --format=%ct)
name=hockey_${version}_$arch.deb
[ -n "$version" ] || { echo "no project version in CMakeLists.txt"; exit 1; }

echo "== package $name"
rm -rf "$work/a" "$work/b" "$work/c" "$work/src" "$work/root"
# The builds compared byte for byte run under one umask: cpack gives the ar
# members of the package the modes its umask gives.
umask 022
# SOURCE_DATE_EPOCH left unset: the package takes the commit's date itself.
(unset SOURCE_DATE_EPOCH && package "$root" "$work/a")
deb=$work/a/$name
[ -f "$deb" ] || { echo "no $name in $root/build-deb:"; ls "$root/build-deb"; exit 1; }

echo "== control data"
field() { dpkg-deb -f "$deb" "$1"; }
same Package "$(field Package)" hockey
same Version "$(field Version)" "$version"
same Architecture "$(field Architecture)" "$arch"
same Section "$(field Section)" misc
same Priority "$(field Priority)" optional
field Maintainer | grep -Eq '^[^<]+ <[^@ ]+@[^> ]+>$' ||
  fail "Maintainer is no 'Name <address>': $(field Maintainer)"
description=$(field Description)
[ -n "$(sed -n 1p <<<"$description")" ] || fail "no short description"
[ "$(sed 1d <<<"$description" | grep -cv '^ \.$')" -ge 3 ] ||
  fail "the long description has fewer than 3 lines"
# Depends is what dpkg-shlibdeps finds in the packaged binary.
mkdir -p "$work/a/unpacked/debian" && touch "$work/a/unpacked/debian/control"
dpkg-deb -x "$deb" "$work/a/unpacked"
shlibs=$(cd "$work/a/unpacked" && dpkg-shlibdeps -O usr/bin/hockey 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
same Depends "$(field Depends)" "$shlibs"
# Linked dynamically, as Debian's policy asks: the C library's updates reach
# the program, and iconv's modules come from the program's own C library.
readelf -d "$work/a/unpacked/usr/bin/hockey" | grep -q 'NEEDED.*\[libc\.so\.6\]' ||
  fail "the packaged program does not link libc.so.6 dynamically"

echo "== files"
# Every entry root's, with the commit's date; directories and the program
# rwxr-xr-x, the other files rw-r--r--.
listing=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --numeric-owner --full-time -f -)
stamp=$(TZ=UTC date -d "@$epoch" '+%F %T')
while read -r mode owner _ day time path; do
  want=-rw-r--r--
  case $path in */ | ./usr/bin/hockey) want=${mode:0:1}rwxr-xr-x ;; esac
  same "mode of $path" "$mode" "$want"
  same "owner of $path" "$owner" 0/0
  same "time of $path" "$day $time" "$stamp"
done <<<"$listing"
files=$(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | sort)
same "files" "$files" "./usr/bin/hockey
./usr/share/doc/hockey/changelog.gz
./usr/share/doc/hockey/copyright
./usr/share/man/man1/hockey.1.gz"
u=$work/a/unpacked
for gz in "$u/usr/share/man/man1/hockey.1.gz" "$u/usr/share/doc/hockey/changelog.gz"; do
  # No file name (flag bit 3) and no time stamp in the gzip header.
  same "gzip header of ${gz#"$u"}" "$(od -An -tx1 -j3 -N5 "$gz" | tr -d ' ')" 0000000000
done
zcat "$u/usr/share/man/man1/hockey.1.gz" | cmp -s - "$root/man/hockey.1" ||
  fail "hockey.1.gz is not man/hockey.1"
zcat "$u/usr/share/doc/hockey/changelog.gz" >"$work/a/changelog"
same "changelog version" "$(dpkg-parsechangelog -l "$work/a/changelog" -S Version)" "$version"
copyright=$u/usr/share/doc/hockey/copyright
same "copyright format" "$(sed -n 1p "$copyright")" \
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
same "copyright holder" "$(sed -n 's/^Copyright: //p' "$copyright")" \
  "$(sed -n 's/^Copyright (c) //p' "$root/LICENSE")"
# The licence paragraph holds the text of LICENSE, from "Permission" on.
same "licence text" \
  "$(sed -n '/^License: Expat$/,$p' "$copyright" | sed '1,/^License: Expat$/d' |
    sed 's/^ \.$//; s/^ //')" \
  "$(sed -n '/^Permission/,$p' "$root/LICENSE")"

echo "== lintian"
lintian --fail-on error,warning "$deb" 2>/dev/null || fail "lintian: errors or warnings"
hints=$(lintian -I --display-level '>=pedantic' "$deb" 2>/dev/null || true)
[ -z "$hints" ] || { echo "$hints"; fail "lintian: hints"; }

echo "== dpkg -i into a scratch root"
r=$work/root
admin=$r/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
touch "$admin/status"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(--force-not-root)
dpkgr() { dpkg --root="$r" --log="$work/dpkg.log" "${as_root[@]}" "$@"; }
# The scratch root knows no other package: what the package depends on is
# checked against this system, whose C library the installed program uses.
printf 'Source: hockey\n' >"$work/control"
dpkg-checkbuilddeps -d "$(field Depends)" "$work/control" ||
  fail "this system lacks what the package depends on"
dpkgr --force-depends -i "$deb" >/dev/null 2>&1
installed=$(dpkgr -L hockey | grep -vx '/\.')
same "installed files" "$(for f in $installed; do [ -d "$r$f" ] || echo ".$f"; done | sort)" \
  "$files"

bin=$r/usr/bin/hockey
out=$("$bin" --version </dev/null) && status=0 || status=$?
same "hockey --version" "$out (exit $status)" "hockey $version (exit 0)"
out=$(printf 'Rui 25 180 75 10 20 8 1 1\n' | "$bin") && status=0 || status=$?
grep -q ' 58.00 pontos' <<<"$out" || fail "the piped dialogue gave: $out"
same "exit status of the dialogue" "$status" 0
same "man -w hockey" "$(man -M "$r/usr/share/man" -w hockey 2>&1)" \
  "$r/usr/share/man/man1/hockey.1.gz"
warnings=$(zcat "$r/usr/share/man/man1/hockey.1.gz" | groff -man -ww -z 2>&1)
[ -z "$warnings" ] || fail "the installed manual page: $warnings"

echo "== dpkg --purge"
dpkgr --purge hockey >/dev/null
for f in $installed; do
  [ ! -e "$r$f" ] || fail "left after removal: $f"
done
left=$(cd "$r" && find . -path ./var/lib/dpkg -prune -o -print | grep -vx '\.\|\./var\|\./var/lib') &&
  fail "left in the scratch root: $left"
left=$(find "$admin/info" -name 'hockey.*') && [ -n "$left" ] &&
  fail "left in dpkg's database: $left"
dpkg-query --admindir="$admin" -W hockey >/dev/null 2>&1 && fail "dpkg still knows hockey"

echo "== a second build, elsewhere: the same bytes"
mkdir -p "$work/src"
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
  tar --null --ignore-failed-read -T - -cf -) | tar -xf - -C "$work/src"
(export TZ=Asia/Kolkata SOURCE_DATE_EPOCH=$epoch && package "$work/src" "$work/b")
if ! cmp "$deb" "$work/b/$name"; then
  fail "two builds of the same sources differ"
  for d in a b; do mkdir -p "$work/$d/x" && dpkg-deb -R "$work/$d/$name" "$work/$d/x"; done
  diff -r "$work/a/x" "$work/b/x" || true
fi
# Under another umask only the modes of the ar members differ (dpkg ignores
# them): what the package holds is the same.
rm -rf "$work/src/build-deb"
(umask 077 && export SOURCE_DATE_EPOCH=$epoch && package "$work/src" "$work/c")
for member in debian-binary control.tar.gz data.tar.gz; do
  cmp -s <(ar p "$deb" $member) <(ar p "$work/c/$name" $member) ||
    fail "under umask 077 the package's $member differs"
done

if [ $failures -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "the package builds, installs, runs, removes cleanly and reproduces"
