#!/usr/bin/env bash
# The installed program: "cmake --install" into a temporary prefix, the tree
# then moved to another place, checked for its layout, its desktop entry,
# metainfo and manual page, and run from there with a temporary home: it
# finds its shipped files under its own share/vidtrove/ and converts a clip.
#     InstalledTree.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vidtrove-installed.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/stage" >/dev/null
mv "$work/stage" "$work/moved"
p=$work/moved

for f in bin/vidtrove "share/vidtrove/Scens/A General.xml" share/vidtrove/credits.txt \
    share/applications/vidtrove.desktop share/metainfo/org.vidtrove.Vidtrove.metainfo.xml \
    share/man/man1/vidtrove.1.gz share/mime/packages/vidtrove.xml \
    share/doc/vidtrove/copyright share/doc/vidtrove/changelog.gz \
    share/doc/vidtrove/examples/vidtrove-array.sbatch; do
    [ -f "$p/$f" ] || fail "missing $f"
done
for size in 16 24 32 48 64 128 256; do
    icon=$p/share/icons/hicolor/${size}x${size}/apps/vidtrove.png
    [ -f "$icon" ] || fail "missing icon $size"
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "icon $size has another size"
done

desktop-file-validate "$p/share/applications/vidtrove.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$p/share/metainfo/org.vidtrove.Vidtrove.metainfo.xml" >/dev/null ||
    fail "metainfo"
warnings=$(zcat "$p/share/man/man1/vidtrove.1.gz" | groff -man -ww -z 2>&1)
[ -z "$warnings" ] || fail "manual page: $warnings"
zgrep -q "@[A-Z_]*@" "$p/share/man/man1/vidtrove.1.gz" && fail "manual page keeps a placeholder"
zgrep -q "@[A-Z_]*@" "$p/share/doc/vidtrove/changelog.gz" && fail "changelog keeps a placeholder"

# The effects scripts' own MIME type: the shared database takes the package
# file, and the desktop entry names the type.
mkdir -p "$work/mime/packages"
cp "$p/share/mime/packages/vidtrove.xml" "$work/mime/packages/"
update-mime-database "$work/mime" || fail "the MIME package is refused"
grep -qx "50:text/x-avisynth:\*.avs" "$work/mime/globs2" || fail "no *.avs glob in the MIME package"
grep -q "^MimeType=.*text/x-avisynth;" "$p/share/applications/vidtrove.desktop" ||
    fail "the desktop entry does not name text/x-avisynth"

# "Open with" offers the program for every media file it adds: each
# extension's MIME types (shared-mime-info's globs) meet the entry's list.
mime_list=$(sed -n 's/^MimeType=//p' "$p/share/applications/vidtrove.desktop" | tr ';' '\n')
for ext in avi flv mpg mpeg mp4 m4v mov qt wmv asf wav mp3 ogg wma aac ac3 mp2 m4a flac \
    mkv webm ts m2ts mts 3gp ogv opus; do
    types=$(awk -F: -v g="*.$ext" '$3 == g { print $2 }' /usr/share/mime/globs2)
    [ -n "$types" ] || continue
    found=
    for t in $types; do grep -qx "$t" <<<"$mime_list" && found=1; done
    [ -n "$found" ] || fail "no MIME type of .$ext ($types) in the desktop entry"
done

# Nothing of the build tree is needed: no run path into it.
if readelf -d "$p/bin/vidtrove" | grep -E 'R(UN)?PATH' | grep -q "$build"; then
    fail "the program's run path points into the build tree"
fi

# Run from another folder with a clean environment and a home of its own.
# A scenario that only the installed share/vidtrove/ holds shows where the
# shipped files come from.
cp "$p/share/vidtrove/Scens/Video WEBM - VP9.xml" "$p/share/vidtrove/Scens/Installed Check.xml"
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=160x120:rate=25:duration=1 \
    -f lavfi -i sine=sample_rate=48000:duration=1 -c:v libx264 -pix_fmt yuv420p -c:a aac \
    "file:$work/clip.mp4"
cd /
run() {
    env -i PATH=/usr/bin:/bin HOME="$work/user" XDG_RUNTIME_DIR="$work" \
        QT_QPA_PLATFORM=offscreen "$p/bin/vidtrove" "$@"
}
version=$(run --version)
[[ $version == Vidtrove* ]] || fail "--version said: $version"
run --home "$work/home" --convert "$work/clip.mp4" --scenario "Installed Check" --to "$work/out" \
    >"$work/convert.log" || { cat "$work/convert.log" >&2; fail "--convert"; }
[ -f "$work/home/Scens/Installed Check.xml" ] || fail "shipped files not taken from share/vidtrove"
[ -f "$work/home/help/Audio Recorder.html" ] || fail "help pages not copied"
codecs=$(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 "$work/out/clip.webm" | sort | tr '\n' ' ')
[ "$codecs" = "opus vp9 " ] || fail "converted file holds: $codecs"
echo "installed tree: ok ($version)"
