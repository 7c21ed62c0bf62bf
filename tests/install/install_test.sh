#!/usr/bin/env bash
# Installs the build into a temporary prefix (cmake --install) and checks what
# lands there: the program, the data folder, and with the window the desktop
# entry, the icons and the AppStream metainfo, both validated by the desktop's
# own validators. The installed program then prints its version and converts
# a sample statement without a display.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR GUI(ON/OFF) VERSION [CMAKE]
set -euo pipefail
build=$1 source=$2 gui=$3 version=$4 cmake=${5:-cmake}
app=com.quorvex.ledgrix
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log"
  fail "cmake --install"
}
echo "Installed under the temporary prefix:"
(cd "$prefix" && find . ! -type d | sort)

expect() { [ -f "$prefix/$1" ] || fail "missing $1"; }
expect_none() { [ ! -e "$prefix/$1" ] || fail "$1 installed by a build without the window"; }
[ -x "$prefix/bin/ledgrix" ] || fail "missing bin/ledgrix"
for lng in "$source"/data/lang/*.lng; do
  expect "share/ledgrix/lang/$(basename "$lng")"
done
expect share/doc/ledgrix/copyright
# The user guide of Help → User Guide, with its pictures.
expect share/doc/ledgrix/README.md
expect share/doc/ledgrix/docs/screenshots/statement.png
expect share/bash-completion/completions/ledgrix
expect share/man/man1/ledgrix.1
# The manual page formats without a warning.
command -v groff >/dev/null || fail "groff missing (scripts/install-deps)"
groff -man -Tutf8 -ww "$prefix/share/man/man1/ledgrix.1" >"$work/man.txt" 2>"$work/man.err" ||
  fail "groff could not format the manual page"
[ ! -s "$work/man.err" ] || { cat "$work/man.err"; fail "groff warned about the manual page"; }

if [ "$gui" = ON ]; then
  desktop=share/applications/$app.desktop
  metainfo=share/metainfo/$app.metainfo.xml
  expect "$desktop"
  expect "$metainfo"
  expect "share/icons/hicolor/scalable/apps/$app.svg"
  for size in 16 22 24 32 48 64 128 256; do
    expect "share/icons/hicolor/${size}x${size}/apps/$app.png"
  done
  command -v desktop-file-validate >/dev/null || fail "desktop-file-validate missing (scripts/install-deps)"
  command -v appstreamcli >/dev/null || fail "appstreamcli missing (scripts/install-deps)"
  desktop-file-validate "$prefix/$desktop" || fail "desktop-file-validate"
  appstreamcli validate --no-net "$prefix/$metainfo" || fail "appstreamcli validate"
  appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree"
  # Files are passed to the program; only the types it reads are claimed.
  grep -qx 'Exec=ledgrix %F' "$prefix/$desktop" || fail "Exec line"
  grep -qx 'MimeType=text/csv;application/vnd.ms-excel;application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;' \
    "$prefix/$desktop" || fail "MimeType line"
  # The newest release listed is this version.
  first_release=$(grep -o '<release version="[^"]*"' "$prefix/$metainfo" | head -1)
  [ "$first_release" = "<release version=\"$version\"" ] ||
    fail "newest release in the metainfo is $first_release, the project is $version"
else
  expect_none share/applications
  expect_none share/metainfo
  expect_none share/icons
fi

# The installed program runs headless with settings of its own.
home=$work/home
mkdir -p "$home"
out=$("$prefix/bin/ledgrix" --version | head -1)
echo "$out"
[ "$out" = "ledgrix $version" ] || fail "--version printed '$out'"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$home" XDG_CONFIG_HOME="$home/.config" \
  "$prefix/bin/ledgrix" "$source/samples/checking-us.csv" "$work/out.qfx" ||
  fail "headless conversion"
grep -q '<STMTTRN>' "$work/out.qfx" || fail "no transaction written"
echo "Converted samples/checking-us.csv: $(grep -c '<STMTTRN>' "$work/out.qfx") transactions"
