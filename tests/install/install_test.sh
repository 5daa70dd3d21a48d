#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks what a desktop
# needs: the tree, the programs running from there (the PNG library found
# from the installed prefix, the reader opening a title given by path),
# the validators of the desktop entries and AppStream metadata, and the
# title file type for a title and for another program's .pdb.
# Arguments: BUILD-DIR SOURCE-DIR.
set -euo pipefail
build="$1"
src="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

DESTDIR="$tmp/root" cmake --install "$build" --prefix /usr >/dev/null
usr="$tmp/root/usr"

for f in bin/QuorvelReader bin/Shelvane bin/qtitle \
  share/applications/org.quorvel.QuorvelReader.desktop share/applications/org.quorvel.Shelvane.desktop \
  share/metainfo/org.quorvel.QuorvelReader.metainfo.xml share/metainfo/org.quorvel.Shelvane.metainfo.xml \
  share/icons/hicolor/scalable/apps/org.quorvel.QuorvelReader.svg \
  share/icons/hicolor/48x48/apps/org.quorvel.QuorvelReader.png share/icons/hicolor/256x256/apps/org.quorvel.Shelvane.png \
  share/mime/packages/quorvel-title.xml \
  share/man/man1/qtitle.1.gz share/man/man1/QuorvelReader.1.gz share/man/man1/Shelvane.1.gz \
  share/bash-completion/completions/qtitle share/bash-completion/completions/Shelvane \
  share/doc/quorvel/copyright; do
  [ -e "$usr/$f" ] || fail "$f is not installed"
done
[ -n "$(find "$usr/lib" -name liblpngce.so)" ] || fail "liblpngce.so is not installed under lib/"
[ ! -e "$usr/bin/liblpngce.so" ] || fail "the PNG library is installed among the programs"

"$usr/bin/qtitle" --version | grep -q '^qtitle ' || fail "qtitle --version"
zcat "$usr/share/man/man1/qtitle.1.gz" | grep -q 'qtitle info FILE' || fail "the qtitle page lacks its commands"
zcat "$usr/share/man/man1/Shelvane.1.gz" | grep -q 'XDG_DATA_HOME' || fail "the Shelvane page lacks its environment"

# Pictures decode through the installed PNG library, found from the prefix.
"$usr/bin/qtitle" build "$src/samples/tour.qts" -o "$tmp/tour.pdb" >/dev/null
pictures="$(ls "$tmp"/tour*I.pdb "$tmp"/tourI.pdb 2>/dev/null | head -n 1)"
[ -n "$pictures" ] || fail "qtitle build made no picture file"
"$usr/bin/qtitle" picture "$pictures" 0 -o "$tmp/picture.png" >/dev/null || fail "qtitle picture from the install"
[ -s "$tmp/picture.png" ] || fail "no picture written"

# The reader starts and opens a title given by its path.
mkdir -p "$tmp/device"
out="$(QT_QPA_PLATFORM=offscreen QUORVEL_FIRST_FRAME_EXIT=1 timeout 60 \
  "$usr/bin/QuorvelReader" --device "$tmp/device" "$tmp/tour.pdb" 2>&1)" || fail "the installed reader: $out"
grep -q '^first-frame-ms [0-9]' <<<"$out" || fail "the installed reader drew no frame: $out"

desktop-file-validate "$usr"/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$usr"/share/metainfo/*.xml >/dev/null || fail "appstreamcli validate"

update-mime-database "$usr/share/mime" >/dev/null 2>&1 || fail "update-mime-database"
head -c 4096 /dev/urandom >"$tmp/protein.pdb"
printf 'HEADER    PROTEIN\n' >>"$tmp/protein.pdb"
export XDG_DATA_DIRS="$usr/share:/usr/share" XDG_DATA_HOME="$tmp/nothing"
type="$(xdg-mime query filetype "$tmp/tour.pdb")"
[ "$type" = "application/x-quorvel-title" ] || fail "a title is $type"
type="$(xdg-mime query filetype "$tmp/protein.pdb")"
[ "$type" != "application/x-quorvel-title" ] || fail "another .pdb is claimed as a title"
echo "install tree, programs, validators and file type: ok"
