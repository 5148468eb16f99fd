#!/bin/sh
# The MIME type compiles into a database of its own, *.kvu names it, and the menu entry offers
# the commander for it.
set -eu
update_mime_database=$1
packaging=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/mime/packages"
cp "$packaging/korvu-commander.xml" "$work/mime/packages/"
out=$("$update_mime_database" -V "$work/mime" 2>&1) || { printf '%s\n' "$out"; exit 1; }
if printf '%s\n' "$out" | grep -qi -e warning -e error; then printf '%s\n' "$out"; exit 1; fi
grep -qx '50:application/x-korvu-program:\*\.kvu' "$work/mime/globs2" ||
  { echo "globs2 does not map *.kvu:"; cat "$work/mime/globs2"; exit 1; }
grep -qx 'MimeType=application/x-korvu-program;' "$packaging/org.korvu.Commander.desktop" ||
  { echo "the menu entry names no MimeType"; exit 1; }
grep -qx 'Exec=korvu-commander %f' "$packaging/org.korvu.Commander.desktop" ||
  { echo "the menu entry passes no file"; exit 1; }
