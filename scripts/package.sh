#!/usr/bin/env bash
# Builds the Debian package of Vantric into a folder and checks it with lintian.
#   scripts/package.sh [folder]    the package goes to folder (default build/deb)
# It builds only what the package holds, in the build folder BUILD_DIR (default build, the folder of
# scripts/test.sh and scripts/run.sh), keeping that folder's configuration.
set -euo pipefail
cd "$(dirname "$0")/.."
# CPack's DEB generator needs dpkg-shlibdeps (dpkg-dev) and file; lintian and man check the result.
scripts/setup.sh dpkg-dev file lintian man-db

dir="${BUILD_DIR:-build}"
out="${1:-build/deb}"
BUILD_TARGET=vantric_install_set scripts/build.sh "$dir"

# The manual pages, the copier's too before it is packaged: a warning of groff fails, as lintian would.
for page in docs/*.1; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "$page: $warnings" >&2
    exit 1
  fi
done

mkdir -p "$out"
rm -f "$out"/vantric_*.deb
cpack -G DEB -B "$out" --config "$dir/CPackConfig.cmake"
rm -rf "$out/_CPack_Packages"
deb=$(ls "$out"/vantric_*.deb)
# Errors fail the build; warnings are shown.
lintian --fail-on error "$deb"
echo "Package: $deb"
