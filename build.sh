#!/usr/bin/env bash
# Sets up a Debian 12 machine for Vidtrove, builds it, and then either starts
# the program (./build.sh run [program options]), runs every test
# (./build.sh test), or builds the Debian package and tries it in a fresh
# Debian 12 root (./build.sh package). Missing Debian packages are installed
# with apt-get, through sudo when not run as root.
set -euo pipefail
cd "$(dirname "$0")"

usage() {
    echo "usage: $0 run [program options] | test [ctest options] | package"
}

mode=${1:-run}
shift || true
# Asking for help, or a mode that does not exist, does nothing else.
case "$mode" in
run | test | package) ;;
-h | --help | help)
    usage
    exit 0
    ;;
*)
    echo "$0: unknown mode '$mode'" >&2
    usage >&2
    exit 2
    ;;
esac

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
    libburn-dev
    xvfb xauth xdotool imagemagick fonts-dejavu-core dbus
    xdg-utils
    parallel
    desktop-file-utils appstream groff-base dpkg-dev shared-mime-info binutils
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
if [ "$mode" != package ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build_dir"
fi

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
package)
    # The package is made from the tree the tests built when there is one
    # configured for it (this source, an optimised build, the hardening flags):
    # only what changed since is built again. Otherwise a Release tree of its
    # own. Then it is installed and run in a fresh Debian 12 root.
    started=$SECONDS
    cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build_dir/CMakeCache.txt"; }
    package_dir=build-deb
    if [ -f "$build_dir/CMakeCache.txt" ] &&
        [ "$(cache_value CMAKE_HOME_DIRECTORY)" = "$PWD" ] &&
        [[ "$(cache_value CMAKE_BUILD_TYPE)" =~ ^(Release|RelWithDebInfo)$ ]] &&
        [ "$(cache_value VIDTROVE_HARDENING)" != OFF ]; then
        package_dir=$build_dir
        echo "Packaging the build in $build_dir."
        cmake -S . -B "$package_dir" >/dev/null
    else
        cmake -S . -B "$package_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DVIDTROVE_BUILD_TESTS=OFF >/dev/null
    fi
    cmake --build "$package_dir"
    # The package goes to build-deb/ whichever tree it was made from.
    (cd "$package_dir" && cpack -G DEB -B "$OLDPWD/build-deb")
    version=$(sed -n 's/^project(Vidtrove VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
    deb=build-deb/vidtrove_${version}_amd64.deb
    echo "$deb made in $((SECONDS - started)) s."
    tools/package/fresh-root-check.sh "$deb"
    ;;
esac
