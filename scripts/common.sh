# Shared by scripts/run, scripts/test and scripts/bench: set up what is missing, then build.
# Sourced, not run. ROOT is the project folder; BUILD the build folder.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${QUORVEL_BUILD_DIR:-$ROOT/build}
DEPS=${QUORVEL_DEPS_DIR:-$BUILD/deps}
export WINEPREFIX=$BUILD/wineprefix
export WINEDEBUG=-all
export WINEARCH=win32

# Debian packages the build and the tests need.
PACKAGES=(g++-mingw-w64-i686 wine wine32:i386 xvfb libz-mingw-w64-dev googletest
          nasm cmake ninja-build dpkg-dev fonts-dejavu-core
          dante-server nginx-light tinyproxy
          libjpeg-turbo-progs netpbm imagemagick-6.q16)

log() { printf '== %s\n' "$*" >&2; }

install_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    log "installing: ${missing[*]}"
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    apt-get update -q
    # With recommended packages: Wine's own fonts and libraries come that way.
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
    # The web server and SOCKS server are started by the tests themselves.
    systemctl disable --now nginx danted tinyproxy >/dev/null 2>&1 || true
    service nginx stop >/dev/null 2>&1 || true
    service tinyproxy stop >/dev/null 2>&1 || true
}

# libjpeg (6b interface) has no MinGW package: build libjpeg-turbo's static library from
# Debian's own source package with our toolchain, once, into DEPS.
# Fetches Debian's source package NAME into the folder DEST through a private apt
# configuration whose deb-src entries are derived from the machine's own entries.
fetch_source_package() {
    local name=$1 dest=$2 apt_dir=$DEPS/apt
    mkdir -p "$dest" "$apt_dir/lists/partial" "$apt_dir/sources.list.d"
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > "$apt_dir/sources.list.d/src.list"
    fi
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        grep -q 'debian' "$f" || continue
        sed 's/^Types: deb$/Types: deb-src/' "$f" > "$apt_dir/sources.list.d/$(basename "$f")"
    done
    local opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
                -o "Dir::State::Lists=$apt_dir/lists")
    apt-get "${opts[@]}" update -q >/dev/null
    (cd "$dest" && apt-get "${opts[@]}" source -q "$name" >/dev/null)
}

# libjpeg (6b interface) has no MinGW package: build libjpeg-turbo's static library from
# Debian's own source package with our toolchain, once, into DEPS.
build_libjpeg() {
    [ -f "$DEPS/libjpeg/lib/libjpeg.a" ] && return 0
    log "building libjpeg for i686-w64-mingw32"
    local work=$DEPS/libjpeg-src
    rm -rf "$work"
    fetch_source_package libjpeg-turbo "$work"
    local src
    src=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'libjpeg-turbo*' | head -n 1)
    cmake -S "$src" -B "$work/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DWITH_SIMD=1 \
        -DCMAKE_INSTALL_PREFIX="$DEPS/libjpeg" >/dev/null
    cmake --build "$work/build" --target jpeg-static >/dev/null
    mkdir -p "$DEPS/libjpeg/lib" "$DEPS/libjpeg/include"
    cp "$work/build/libjpeg.a" "$DEPS/libjpeg/lib/"
    cp "$src/jpeglib.h" "$src/jmorecfg.h" "$src/jerror.h" "$work/build/jconfig.h" "$DEPS/libjpeg/include/"
    rm -rf "$work"
}

# The sample pictures that Debian's source packages of the JPEG and GIF libraries ship, for
# the decoder tests: once, into DEPS/samples.
fetch_picture_samples() {
    [ -f "$DEPS/samples/ready" ] && return 0
    log "fetching sample pictures"
    local work=$DEPS/samples-src.$$
    rm -rf "$work"
    fetch_source_package libjpeg-turbo "$work"
    fetch_source_package giflib "$work"
    mkdir -p "$work/out/jpeg" "$work/out/gif"
    cp "$work"/libjpeg-turbo*/testimages/*.jpg "$work"/libjpeg-turbo*/testimages/*.bmp "$work/out/jpeg/"
    cp "$work"/giflib*/pic/*.gif "$work/out/gif/"
    touch "$work/out/ready"
    rm -rf "$DEPS/samples"
    mv -T "$work/out" "$DEPS/samples"
    rm -rf "$work"
}

init_wine() {
    [ -f "$WINEPREFIX/system.reg" ] && return 0
    log "creating the Wine prefix"
    mkdir -p "$WINEPREFIX"
    WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1 || true
    wineserver -w
}

build() {
    cmake -S "$ROOT" -B "$BUILD" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE="${QUORVEL_BUILD_TYPE:-RelWithDebInfo}" \
        -DQUORVEL_DEPS_DIR="$DEPS" >/dev/null
    cmake --build "$BUILD" -- -k 0 -j "$(build_jobs)" "$@"
}

# Compiling a test file takes close to a gigabyte: as many jobs as memory allows, at most
# one per core (QUORVEL_BUILD_JOBS overrides).
build_jobs() {
    if [ -n "${QUORVEL_BUILD_JOBS:-}" ]; then echo "$QUORVEL_BUILD_JOBS"; return; fi
    local mem_gib cores jobs
    mem_gib=$(awk '/MemAvailable/ { print int($2 / 1048576) }' /proc/meminfo)
    cores=$(nproc)
    jobs=$(( mem_gib > 2 ? mem_gib - 1 : 1 ))
    [ "$jobs" -gt "$cores" ] && jobs=$cores
    echo "$jobs"
}

# An X display for Wine's windows: Xvfb on a free number when none is given.
XVFB_PID=
start_display() {
    if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ] && [ -z "${QUORVEL_OWN_DISPLAY:-}" ]; then return 0; fi
    local n=90
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
}

# One wineserver for the whole run, its helper processes started with no pipe attached.
start_wine() {
    wineserver -p >/dev/null 2>&1 || true
    wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}

stop_wine() {
    wineserver -k >/dev/null 2>&1 || true
}

stop_display() {
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
}

setup() {
    install_packages
    build_libjpeg
    fetch_picture_samples
    init_wine
}
