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
          dante-server nginx tinyproxy
          clang libclang-rt-14-dev zlib1g-dev
          libjpeg-turbo-progs netpbm imagemagick-6.q16 libjpeg62-turbo-dev)

log() { printf '== %s\n' "$*" >&2; }
fail() { printf '== error: %s\n' "$*" >&2; exit 1; }

install_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        fail "not running as root, so the missing Debian packages cannot be installed: ${missing[*]}
   Run this script as root, or install them yourself (wine32 needs 'dpkg --add-architecture i386')."
    fi
    log "installing: ${missing[*]}"
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    apt-get update -q
    # With recommended packages: Wine's own fonts and libraries come that way.
    without_service_starts env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

# The web server, SOCKS server and proxy are run by the tests themselves on ports of their
# own; installing them must neither start them nor touch services the machine already runs.
# A policy-rc.d that refuses every action holds for the install only; the machine's own
# policy, if it has one, is put back.
POLICY_RC=/usr/sbin/policy-rc.d
POLICY_RC_SAVED=
without_service_starts() {
    if [ -e "$POLICY_RC" ]; then
        POLICY_RC_SAVED=$(mktemp)
        cp -p "$POLICY_RC" "$POLICY_RC_SAVED"
    fi
    trap restore_service_policy EXIT
    trap 'exit 130' INT TERM
    printf '#!/bin/sh\n# Quorvel setup: no service starts or stops while it installs packages.\nexit 101\n' > "$POLICY_RC"
    chmod 755 "$POLICY_RC"
    local rc=0
    "$@" || rc=$?
    restore_service_policy
    trap - EXIT INT TERM
    return $rc
}

restore_service_policy() {
    if [ -n "$POLICY_RC_SAVED" ]; then
        mv "$POLICY_RC_SAVED" "$POLICY_RC"
        POLICY_RC_SAVED=
    else
        rm -f "$POLICY_RC"
    fi
}

# libjpeg (6b interface) has no MinGW package: build libjpeg-turbo's static library from
# Debian's own source package with our toolchain, once, into DEPS; with it djpeg.exe, the
# same library's own decoder, which the decoding benchmark times beside ours.
build_libjpeg() {
    [ -f "$DEPS/libjpeg/lib/libjpeg.a" ] && [ -f "$DEPS/libjpeg/bin/djpeg.exe" ] && return 0
    log "building libjpeg for i686-w64-mingw32"
    mkdir -p "$DEPS"
    local build_log=$DEPS/libjpeg-build.log
    if ! build_libjpeg_steps > "$build_log" 2>&1; then
        tail -n 30 "$build_log" >&2
        fail "libjpeg did not build; the whole log is $build_log"
    fi
    rm -rf "$DEPS/libjpeg-src"
}

# Fetches Debian's source package NAME into the folder DEST through a private apt
# configuration whose deb-src entries are derived from the machine's own entries. Each step
# checked by hand, as in the callers.
fetch_source_package() {
    local name=$1 dest=$2 apt_dir=$DEPS/apt
    mkdir -p "$dest" "$apt_dir/lists/partial" "$apt_dir/sources.list.d" || return
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > "$apt_dir/sources.list.d/src.list" || return
    fi
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        grep -q 'debian' "$f" || continue
        sed 's/^Types: deb$/Types: deb-src/' "$f" > "$apt_dir/sources.list.d/$(basename "$f")" || return
    done
    local opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
                -o "Dir::State::Lists=$apt_dir/lists")
    apt-get "${opts[@]}" update -q || return
    (cd "$dest" && apt-get "${opts[@]}" source -q "$name") || return
}

# Each step checked by hand: called as a condition, the function runs without errexit.
build_libjpeg_steps() {
    local work=$DEPS/libjpeg-src
    rm -rf "$work" || return
    fetch_source_package libjpeg-turbo "$work" || return
    local src
    src=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'libjpeg-turbo*' | head -n 1)
    [ -n "$src" ] || { echo "no libjpeg-turbo source folder in $work"; return 1; }
    cmake -S "$src" -B "$work/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DWITH_SIMD=1 \
        -DCMAKE_INSTALL_PREFIX="$DEPS/libjpeg" || return
    cmake --build "$work/build" --target jpeg-static djpeg-static || return
    mkdir -p "$DEPS/libjpeg/lib" "$DEPS/libjpeg/include" "$DEPS/libjpeg/bin" || return
    local f
    for f in "$src/jpeglib.h" "$src/jmorecfg.h" "$src/jerror.h" "$work/build/jconfig.h"; do
        install_whole "$f" "$DEPS/libjpeg/include/" || return
    done
    install_whole "$work/build/djpeg-static.exe" "$DEPS/libjpeg/bin/djpeg.exe" || return
    # the library last: its presence means the whole dependency is in place
    install_whole "$work/build/libjpeg.a" "$DEPS/libjpeg/lib/"
}

# The fuzz build's libjpeg and zlib, from Debian's source packages of the releases the Windows
# build links (libjpeg-turbo; zlib as bookworm ships the release its MinGW package holds, which
# has no source package of its own on the mirror), built natively by clang with the fuzz build's sanitizers and coverage, so that a fault
# inside them shows as one; once, into DEPS/fuzz. The JPEG library's assembly is left out: the
# sanitizer sees only compiled C.
FUZZ_ZLIB_SOURCE="zlib=1:1.2.13.dfsg-1"
FUZZ_DEPS_FLAGS="-g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link"
build_fuzz_deps() {
    [ -f "$DEPS/fuzz/lib/libjpeg.a" ] && [ -f "$DEPS/fuzz/lib/libz.a" ] && return 0
    log "building libjpeg and zlib for the fuzz build"
    mkdir -p "$DEPS"
    local build_log=$DEPS/fuzz-deps-build.log
    if ! build_fuzz_deps_steps > "$build_log" 2>&1; then
        tail -n 30 "$build_log" >&2
        fail "the fuzz build's libjpeg and zlib did not build; the whole log is $build_log"
    fi
    rm -rf "$DEPS/fuzz-src"
}

build_fuzz_deps_steps() {
    local work=$DEPS/fuzz-src out=$DEPS/fuzz
    rm -rf "$work" || return
    fetch_source_package libjpeg-turbo "$work" || return
    fetch_source_package "$FUZZ_ZLIB_SOURCE" "$work" || return
    local jpeg zlib
    jpeg=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'libjpeg-turbo*' | head -n 1)
    zlib=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'zlib*' | head -n 1)
    [ -n "$jpeg" ] && [ -n "$zlib" ] || { echo "no libjpeg-turbo or zlib source folder in $work"; return 1; }
    mkdir -p "$out/lib" "$out/include" || return

    cmake -S "$jpeg" -B "$work/jpeg-build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_BUILD_TYPE= \
        -DCMAKE_C_FLAGS="$FUZZ_DEPS_FLAGS" -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=OFF -DWITH_SIMD=0 || return
    cmake --build "$work/jpeg-build" --target jpeg-static || return
    local f
    for f in "$jpeg/jpeglib.h" "$jpeg/jmorecfg.h" "$jpeg/jerror.h" "$work/jpeg-build/jconfig.h"; do
        install_whole "$f" "$out/include/" || return
    done

    (cd "$zlib" && CC=clang CFLAGS="$FUZZ_DEPS_FLAGS" ./configure --static && make libz.a) || return
    install_whole "$zlib/zlib.h" "$out/include/" || return
    install_whole "$zlib/zconf.h" "$out/include/" || return
    install_whole "$zlib/libz.a" "$out/lib/" || return
    # the JPEG library last: the two together mean the whole dependency is in place
    install_whole "$work/jpeg-build/libjpeg.a" "$out/lib/"
}

# Copies a file into place under a temporary name first, and leaves an equal one alone:
# builds that already use the dependency never read it half-written nor relink for nothing.
install_whole() {
    local dest=$2
    [ -d "$dest" ] && dest=$dest/$(basename "$1")
    cmp -s "$1" "$dest" && return 0
    cp "$1" "$dest.tmp.$$" && mv -f "$dest.tmp.$$" "$dest"
}

# The sample pictures that Debian's source packages of the JPEG and GIF libraries ship, for
# the decoder tests: once, into DEPS/samples.
fetch_picture_samples() {
    [ -f "$DEPS/samples/ready" ] && return 0
    log "fetching sample pictures"
    mkdir -p "$DEPS"
    local log_file=$DEPS/samples-fetch.log
    if ! fetch_picture_samples_steps > "$log_file" 2>&1; then
        tail -n 30 "$log_file" >&2
        fail "the sample pictures could not be fetched; the whole log is $log_file"
    fi
}

fetch_picture_samples_steps() {
    local work=$DEPS/samples-src.$$
    rm -rf "$work" || return
    fetch_source_package libjpeg-turbo "$work" || return
    fetch_source_package giflib "$work" || return
    mkdir -p "$work/out/jpeg" "$work/out/gif" || return
    cp "$work"/libjpeg-turbo*/testimages/*.jpg "$work"/libjpeg-turbo*/testimages/*.bmp "$work/out/jpeg/" || return
    cp "$work"/giflib*/pic/*.gif "$work/out/gif/" || return
    touch "$work/out/ready" || return
    # whole or not at all: the folder appears with its ready mark
    rm -rf "$DEPS/samples" && mv -T "$work/out" "$DEPS/samples" || return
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

# An X display for Wine's windows: when none is given, Xvfb picks a free number itself and
# names it on a pipe once it accepts connections (no guessing from lock files).
XVFB_PID=
start_display() {
    if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ] && [ -z "${QUORVEL_OWN_DISPLAY:-}" ]; then return 0; fi
    command -v Xvfb >/dev/null || fail "Xvfb is not installed (Debian package xvfb)"
    local dir number=
    dir=$(mktemp -d)
    mkfifo "$dir/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    XVFB_PID=$!
    # The read ends with nothing when Xvfb dies first: it held the pipe's only writer.
    local status=0
    read -r -t 30 number < "$dir/display" || status=$?
    if ! [[ "$number" =~ ^[0-9]+$ ]]; then
        local why="Xvfb ended without naming a display"
        [ "$status" -gt 128 ] && why="Xvfb named no display within 30 s"
        tail -n 20 "$dir/xvfb.log" >&2
        kill "$XVFB_PID" 2>/dev/null || true
        rm -rf "$dir"
        fail "the X display did not come up: $why"
    fi
    rm -rf "$dir"
    export DISPLAY=":$number"
    log "X display $DISPLAY"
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
