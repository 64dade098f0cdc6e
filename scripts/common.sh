# Helpers the project's scripts share; sourced, not run.

# apt as root, or through sudo for a user.
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
apt_updated=0

# Reads the package lists once per script (a fresh machine has none).
apt_update() {
    if [ "$apt_updated" -eq 0 ]; then
        "${sudo_cmd[@]}" apt-get update -qq -o DPkg::Lock::Timeout=600
        apt_updated=1
    fi
}

# Prints those of the given Debian packages that are not installed, one a line.
missing_packages() {
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || echo "$package"
    done
}

# Installs those of the given Debian packages that are missing; quick when all are there.
install_packages() {
    local missing
    mapfile -t missing < <(missing_packages "$@")
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        apt_update
        # Waits for another install to finish (a package manager window, a background job of
        # this suite) rather than failing on its lock.
        DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-remove \
            -o DPkg::Lock::Timeout=600 "${missing[@]}" >/dev/null
    fi
}

# Waits until the given Debian packages are installed by another process (scripts/test.sh installs
# some in the background), for at most ten minutes; then returns non-zero if any is still missing.
wait_for_packages() {
    local waited=0
    while [ -n "$(missing_packages "$@")" ] && [ "$waited" -lt 600 ]; do
        sleep 2
        waited=$((waited + 2))
    done
    [ -z "$(missing_packages "$@")" ]
}

# The project's version, as CMakeLists.txt declares it.
project_version() {
    sed -n 's/^project *(RuvAzozu VERSION \([0-9.]*\).*/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../CMakeLists.txt"
}

# Runs a command on a virtual X display of its own: the editor, standalone and Wine tests open
# real windows.
on_display() {
    xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
}

# Configures a preset of CMakePresets.json once (its tree is build/ for "release", build-NAME/
# for the others), with any cache settings given after the name; later calls leave the tree as
# it is.
configure_preset() {
    local preset="$1" tree="build-$1"
    [ "$preset" = release ] && tree=build
    [ -f "$tree/CMakeCache.txt" ] || cmake --preset "$preset" "${@:2}"
}

# ctest writes its results as JUnit XML where RUV_CTEST_JUNIT names a file (scripts/test.sh reads
# them for its summary); the test scripts pass this on to every ctest they run.
