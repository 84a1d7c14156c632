#!/bin/sh
# Installs the drive-recorder viewer on a Debian 12 desktop from this one file: the programs,
# skin, language file, manual and desktop entry are packed below this script.
#   sh trevix-install.sh [PREFIX]
# PREFIX defaults to /usr/local for root and to ~/.local for everyone else. Run as root, the
# libraries the viewer needs are installed with apt-get first.
set -eu

prefix="${1:-}"
if [ -z "$prefix" ]; then
    if [ "$(id -u)" -eq 0 ]; then prefix=/usr/local; else prefix="$HOME/.local"; fi
fi

runtime_packages="libqt6widgets6 libqt6gui6 libqt6network6 libqt6sql6 libqt6sql6-sqlite
    libqt6opengl6 libqt6openglwidgets6 libqt6printsupport6 libqt6webenginewidgets6
    qt6-qpa-plugins libgl1-mesa-dri libxvidcore4 libturbojpeg0 libpulse0 libavformat59
    libavcodec59 libavutil57 libswscale6 libswresample4 libjs-leaflet fonts-dejavu-core
    dosfstools mtools udisks2"

if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "Installing the libraries the viewer needs ..."
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $runtime_packages
fi

mkdir -p "$prefix"
# The files are unpacked beside their place and then renamed into it one by one, so that an
# interrupted install never leaves a half-written program under its real name.
staging="$(mktemp -d "$prefix/.trevix-install.XXXXXX")"
trap 'rm -rf "$staging"' EXIT INT TERM
payload_line=$(awk '/^__PAYLOAD_BELOW__$/ { print NR + 1; exit }' "$0")
tail -n +"$payload_line" "$0" | tar -xzf - -C "$staging"

(cd "$staging" && find . -type d) | while read -r folder; do
    mkdir -p "$prefix/$folder"
done
(cd "$staging" && find . ! -type d) | while read -r file; do
    mv -f "$staging/$file" "$prefix/$file"
done

missing=$(ldd "$prefix/bin/trevix" 2>/dev/null | awk '/not found/ { print $1 }')
if [ -n "$missing" ]; then
    echo "The viewer is installed in $prefix, but these libraries are missing:" >&2
    echo "$missing" >&2
    echo "Run this installer as root, or install: $runtime_packages" >&2
    exit 1
fi
echo "The viewer is installed: $prefix/bin/trevix"
exit 0
__PAYLOAD_BELOW__
