#!/usr/bin/env bash
# Installs a Vidtrove package into a fresh Debian 12 root and runs it there:
#     tools/package/fresh-root-check.sh build-deb/vidtrove_<version>_amd64.deb
# The root is made by mmdebstrap (installed when missing) from the Debian
# mirror, the package is installed with apt-get so that its dependencies come
# along, and inside the root "vidtrove --version" and a "--convert" of a
# generated clip must succeed, and the desktop entry, icon, metainfo, MIME
# package, manual page, copyright and changelog must be in their places. Needs root (for the chroot) and the
# network to the mirror; takes some minutes.
set -euo pipefail
deb=$(realpath "$1")
[ -f "$deb" ] || { echo "no package: $1" >&2; exit 2; }
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
if ! command -v mmdebstrap >/dev/null; then
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q mmdebstrap
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vidtrove-fresh-root.XXXXXX")
trap '"${sudo[@]}" rm -rf "$work"' EXIT
cat >"$work/check.sh" <<'CHECK'
#!/bin/bash
set -euo pipefail
export QT_QPA_PLATFORM=offscreen HOME=/tmp/user
echo "== $(vidtrove --version)"
for f in /usr/share/applications/vidtrove.desktop /usr/share/icons/hicolor/48x48/apps/vidtrove.png \
    /usr/share/metainfo/org.vidtrove.Vidtrove.metainfo.xml /usr/share/man/man1/vidtrove.1.gz \
    /usr/share/mime/packages/vidtrove.xml /usr/share/doc/vidtrove/copyright \
    /usr/share/doc/vidtrove/changelog.gz "/usr/share/vidtrove/Scens/A General.xml"; do
    [ -f "$f" ] || { echo "missing $f" >&2; exit 1; }
done
grep -q '^Exec=vidtrove %F' /usr/share/applications/vidtrove.desktop
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=2 \
    -f lavfi -i sine=sample_rate=48000:duration=2 -c:v mpeg4 -c:a mp3 -ac 2 /tmp/clip.avi
vidtrove --convert /tmp/clip.avi --scenario "Video MP4 - H.264 (web and phones)" --to /tmp/out
vidtrove --convert /tmp/clip.avi --scenario "Video WEBM - VP9" --to /tmp/out
for f in /tmp/out/clip.mp4 /tmp/out/clip.webm; do
    echo "== $f: $(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$f" | tr '\n' ' ')"
done
[ -f "$HOME/.local/share/Vidtrove/Scens/Video MKV - AV1.xml" ]
echo "== fresh root: ok"
CHECK

name=$(basename "$deb")
"${sudo[@]}" mmdebstrap --mode=root --variant=apt \
    --customize-hook="copy-in $deb /tmp" \
    --customize-hook="copy-in $work/check.sh /tmp" \
    --customize-hook="chroot \"\$1\" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q /tmp/$name" \
    --customize-hook='chroot "$1" bash /tmp/check.sh' \
    bookworm "$work/root" \
    "deb http://deb.debian.org/debian bookworm main" \
    "deb http://deb.debian.org/debian bookworm-updates main" \
    "deb http://deb.debian.org/debian-security bookworm-security main"
