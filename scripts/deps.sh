# Sourced by run and test: installs the Debian packages the build and its tests
# need (binutils-z80 assembles the exported tile attributes; xvfb and xauth give
# the smoke test a real X server, libxcb1-dev lets it ask that server where the
# keyboard is; clang checks that the sources are C++17 for both compilers) when
# any of them is missing (the machine runs as root, or sudo is at hand).
quorvane_packages="build-essential cmake pkg-config ccache qt6-base-dev qt6-svg-dev libzip-dev zlib1g-dev binutils-z80 xvfb xauth libxcb1-dev clang"

quorvane_install_deps() {
    local missing=""
    for p in $quorvane_packages; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    echo "Installing:$missing"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
}
