#!/usr/bin/env bash
# Sets up a Debian 12 machine for Vidtrove, builds it, and then either starts
# the program (./build.sh run [program options]) or runs every test
# (./build.sh test). Missing Debian packages are installed with apt-get, through
# sudo when not run as root.
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-run}
shift || true

packages=(
    cmake ninja-build g++ pkg-config git
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-multimedia-dev libqt6svg6
    libgl-dev
    libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg
    libmpv-dev
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
    libgtest-dev libgmock-dev
    libpugixml-dev
    libpulse-dev libsndfile1-dev pulseaudio
    xvfb xauth xdotool imagemagick fonts-dejavu-core dbus
    xdg-utils
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" apt-get install -y -q "${missing[@]}"
fi

build_dir=${VIDTROVE_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir"

case "$mode" in
run)
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "No display found: starting Vidtrove on a virtual X server (xvfb-run)."
        exec xvfb-run -a "$build_dir/vidtrove" "$@"
    fi
    exec "$build_dir/vidtrove" "$@"
    ;;
test)
    export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
    ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" "$@"
    ;;
*)
    echo "usage: $0 run [program options] | test [ctest options]" >&2
    exit 2
    ;;
esac
