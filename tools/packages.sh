# The Debian packages the builds and their tests need, in one place:
# build.sh and the bench scripts take theirs from here. Sourced, not run:
#   . tools/packages.sh; install_packages LIST...
# installs, with sudo when not root, what the named lists hold and the
# machine lacks; a list with an arm64 package first adds the arm64
# architecture to dpkg (Debian's arm64 libraries install beside the amd64
# ones).

declare -A tarvennix_packages=(
  [base]="cmake make g++ libsfml-dev libx11-dev libxtst-dev libgl1-mesa-dri"
  # The tests' own: GoogleTest, and the private X servers of the window tests.
  [tests]="libgtest-dev xvfb"
  # The dialogue's fuzzer is clang's libFuzzer.
  [linux-tests]="clang libclang-rt-14-dev pkg-config"
  [bench]="libbenchmark-dev xvfb gnuplot-nox xdotool apitrace procps"
  [windows]="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
    dpkg-dev googletest python3"
  [wine]="wine wine64"
  [arm64]="g++-aarch64-linux-gnu libsfml-dev:arm64 libgtest-dev:arm64 libx11-dev:arm64 libxtst-dev:arm64
    libgl1-mesa-dri:arm64"
  # The aarch64 programs started by the kernel (binfmt), and the driver's
  # tests that run the x86-64 build under qemu-x86_64 with a model of each
  # kind of processor.
  [qemu]="qemu-user qemu-user-binfmt"
  # What the portable builds link SFML's static libraries against, for both
  # processors.
  [portable]="libx11-dev libxrandr-dev libudev-dev libgl-dev libfreetype-dev libxrandr-dev:arm64 libudev-dev:arm64
    libgl-dev:arm64 libfreetype-dev:arm64 dpkg-dev python3 zip"
  [package-tests]="unzip lintian desktop-file-utils man-db mmdebstrap"
  [mutations]="patch"
  [web]="emscripten binaryen nodejs zip python3"
  [web-tests]="unzip googletest libgtest-dev chromium chromium-driver python3-selenium python3-pil python3-numpy
    python3-websocket webkit2gtk-driver firefox-esr xvfb"
  # bench/count_instructions.sh: qemu's plugins are built from its source.
  [instruction-counts]="qemu-user libglib2.0-dev pkg-config gcc dpkg-dev python3"
)

install_packages() {
  local sudo="" list p wanted=() missing=()
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  # Every apt-get waits a while for the package manager's lock: on a
  # desktop the system's own updates often hold it.
  local apt=(apt-get -o DPkg::Lock::Timeout=300)
  for list in "$@"; do
    [ -n "${tarvennix_packages[$list]+set}" ] || { echo "install_packages: no list $list" >&2; return 2; }
    # shellcheck disable=SC2206 # the lists are words
    wanted+=(${tarvennix_packages[$list]})
  done
  if [[ " ${wanted[*]} " == *:arm64\ * ]] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
    echo "Adding the arm64 architecture to dpkg"
    $sudo dpkg --add-architecture arm64
    $sudo "${apt[@]}" update -qq
  fi
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2> /dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing: ${missing[*]}"
  $sudo "${apt[@]}" update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq "${missing[@]}" > /dev/null
}
