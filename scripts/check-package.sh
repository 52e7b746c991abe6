#!/usr/bin/env bash
# Installs the Debian package with apt, checks the installed program from the installed paths only (in a
# folder outside the checkout), then removes the package and checks that nothing of it is left.
#   scripts/check-package.sh [package.deb]    (default: the one scripts/package.sh put in build/deb)
# Run it where Vantric is not installed otherwise: it removes the package at the end.
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd)
"$checkout/scripts/setup.sh" desktop-file-utils appstream man-db strace xvfb xauth poppler-utils

deb="${1:-}"
if [ -z "$deb" ]; then
  deb=$(ls "$checkout"/build/deb/vantric_*.deb)
fi
deb=$(realpath "$deb")
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

work=$(mktemp -d)
cd "$work"
failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }
remove_package() {
  DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq vantric >/dev/null 2>&1 || true
}
trap 'remove_package; rm -rf "$work"' EXIT

if dpkg-query -W -f='${Status}' vantric 2>/dev/null | grep -q 'install ok installed'; then
  echo "Vantric is installed already: it is replaced by $deb and removed at the end." >&2
fi

# What the package holds, and which of those paths were there before (shared folders such as
# /usr/share/applications): after removal only those may be left.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | grep -v '^$' | sort -u > paths
while read -r path; do
  if [ -e "$path" ]; then echo "$path"; fi
done < paths > existed-before

echo "== install"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
dpkg-query -W -f='${Package} ${Version} ${Status}\n' vantric
installed=$(dpkg -L vantric)

echo "== installed files"
while read -r path; do
  [ -e "$path" ] || fail "missing after installation: $path"
done < paths
for file in $installed; do
  [ -f "$file" ] || continue
  if grep -qF "$checkout" "$file"; then fail "refers to the checkout: $file"; fi
  if readelf -d "$file" 2>/dev/null | grep -qE 'RPATH|RUNPATH'; then fail "has a run path: $file"; fi
done

app_id=$(basename "$(grep '^/usr/share/applications/.*\.desktop$' <<< "$installed")" .desktop)
desktop=/usr/share/applications/$app_id.desktop
metainfo=/usr/share/metainfo/$app_id.metainfo.xml

echo "== desktop entry and metadata"
# Warnings count as failures too; hints and infos are shown.
desktop-file-validate "$desktop" > desktop.txt 2>&1 || fail "desktop-file-validate $desktop"
appstreamcli validate --no-net "$metainfo" > metainfo.txt 2>&1 || fail "appstreamcli validate $metainfo"
cat desktop.txt metainfo.txt
if grep -qE '(error|warning): ' desktop.txt; then fail "desktop-file-validate warns about $desktop"; fi
if grep -qE '^[EW]: ' metainfo.txt; then fail "appstreamcli validate warns about $metainfo"; fi
exec_line=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ "$(command -v "$exec_line")" = /usr/bin/vantric ] || fail "the entry's Exec=$exec_line is not /usr/bin/vantric"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in scalable/apps/$icon.svg 48x48/apps/$icon.png 256x256/apps/$icon.png; do
  [ -f "/usr/share/icons/hicolor/$size" ] || fail "no icon /usr/share/icons/hicolor/$size"
done

echo "== the window starts and finds its scanner manager"
# It runs for 5 seconds on a virtual screen; a crash or an early exit ends it sooner. The trace shows
# where it looked for the manager, and that it looked nowhere in the checkout.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
status=0
xvfb-run -a strace -f -qq -e trace=%file -o window.trace timeout -s TERM 5 vantric 2> window.log || status=$?
if [ "$status" -ne 124 ]; then
  cat window.log >&2
  fail "the window ended on its own with status $status"
fi
grep -qE '"/usr/lib/vantric/libvantric-twaindsm\.so".* = 0$' window.trace ||
  fail "the window did not find /usr/lib/vantric/libvantric-twaindsm.so"
if grep -qF "$checkout" window.trace; then
  fail "the window looked into the checkout"
fi

echo "== scanner sources load from the installed tree"
# The manager's listing helper writes one record for each source that loads and tells who it is.
sources=$(grep '^/usr/lib/vantric/twain/.*\.ds$' <<< "$installed" || true)
for source in $sources; do
  bytes=$(/usr/lib/vantric/vantric-twain-list "$source" 2>/dev/null | wc -c)
  [ "$bytes" -gt 0 ] || fail "the source $source does not load"
done
[ -n "$sources" ] || echo "(no scanner source in the package)"

echo "== manual pages"
for page in vantric $(command -v vantric-copy >/dev/null && echo vantric-copy); do
  [[ "$(man -w "$page")" == /usr/share/man/man1/"$page".1.gz ]] || fail "man -w $page"
  MANWIDTH=80 man "$page" > "$page.txt" 2>/dev/null || fail "man $page"
  grep -q "^NAME" "$page.txt" || fail "man $page shows no page"
done

# The command-line copier: checked once it is part of the package.
if command -v vantric-copy >/dev/null; then
  echo "== vantric-copy"
  # SANE's virtual test scanner, which its default configuration leaves off.
  mkdir -p sane.d && echo test > sane.d/dll.conf
  export SANE_CONFIG_DIR="$work/sane.d"
  vantric-copy --list > list.txt || fail "vantric-copy --list"
  cat list.txt
  grep -qi test list.txt || fail "vantric-copy --list shows no test scanner"
  vantric-copy --source test:0 --output "$work/copie.pdf" || fail "vantric-copy into a PDF file"
  pdfinfo "$work/copie.pdf" | grep -qE '^Pages: +1$' || fail "the copy is not a one-page PDF file"
  [ "$(pdfimages -list "$work/copie.pdf" | tail -n +3 | wc -l)" -ge 1 ] || fail "the copy holds no picture"
fi

echo "== removal"
remove_package
if dpkg-query -W -f='${Status}' vantric 2>/dev/null | grep -qv 'not-installed'; then
  fail "the package is still known to dpkg"
fi
while read -r path; do
  if [ -e "$path" ] && ! grep -qxF "$path" existed-before; then fail "left after removal: $path"; fi
done < paths

if [ "$failed" -ne 0 ]; then
  echo "Package check FAILED" >&2
  exit 1
fi
echo "Package check passed"
