#!/usr/bin/env bash
# Installs the Debian packages that a step needs, and only those that are
# missing: nothing runs apt when everything is there.
# Usage: deps.sh build|test|fuzz|bench|package
set -euo pipefail

# locales-all: the unit tests check letter case under a Turkish locale, which
# it provides without locale-gen.
build=(g++ cmake ninja-build pkg-config libgtkmm-3.0-dev libwebkit2gtk-4.1-dev
       libsoup-3.0-dev libssl-dev libgtest-dev librsvg2-bin libegl-dev locales-all
       libgdk-pixbuf-2.0-dev libpsl-dev publicsuffix)
# The fuzz targets: clang with its fuzzer and sanitizer runtimes, and
# llvm-symbolizer for readable stacks in a report.
fuzz=("${build[@]}" clang libclang-rt-14-dev llvm)
# Packaging: dpkg-shlibdeps (dpkg-dev), lintian, desktop-file-validate
# (desktop-file-utils) and man for the manual page.
package=("${build[@]}" dpkg-dev lintian desktop-file-utils man-db)
# clang-format checks the layout of every source file.
test=("${build[@]}" xvfb openbox x11-utils xdotool xclip dbus python3 python3-xlib openssl
      libglib2.0-bin clang-format "${fuzz[@]}" "${package[@]}")
# Spell checking is tested in US English: its dictionary. The Web Apps window
# is read through the accessibility tree, as a screen reader reads it.
test+=(hunspell-en-us at-spi2-core python3-pyatspi)
# The Wayland session of scripts/wrun.sh: a compositor that runs without a GPU
# (sway) and its screenshot tool.
test+=(sway grim)

# The many-apps scenario sets the program beside Chromium's app windows.
bench=("${test[@]}" gcc at-spi2-core xdg-desktop-portal xdg-desktop-portal-gtk chromium)

case "${1:-build}" in
    build) wanted=("${build[@]}") ;;
    test) wanted=("${test[@]}") ;;
    fuzz) wanted=("${fuzz[@]}") ;;
    bench) wanted=("${bench[@]}") ;;
    package) wanted=("${package[@]}") ;;
    *) echo "deps.sh: unknown step '$1'" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q "${missing[@]}"
