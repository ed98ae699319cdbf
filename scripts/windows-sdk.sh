#!/usr/bin/env bash
# The Windows SDK the cross build of the whole program links, in /opt/velto-windows-sdk: Qt 6.4.2
# for Windows (Core, Gui, Widgets, Network with Schannel, Concurrent, Test, the windows platform
# plugin and the vista style), QCoro 0.12, libpng, libjpeg-turbo, libdeflate, nlohmann-json and the
# compiler's runtime DLLs, all built from Debian's own source packages with Debian's mingw-w64
# GCC 12 in its posix thread model (the win32 one has no std::mutex).
#
# Does nothing when the tree is there with the expected VERSIONS; otherwise unpacks the prebuilt
# archive ../shared/windows-sdk/velto-windows-sdk.tar.xz beside the checkout (or $VELTO_WINDOWS_SDK_ARCHIVE)
# when there is one, in seconds; otherwise builds the tree from the sources, about 1,200 steps
# and 50-60 minutes on 2 cores. Runs as root (or through sudo) since it writes to /opt.
set -euo pipefail
cd "$(dirname "$0")/.."
PREFIX=/opt/velto-windows-sdk
archive=${VELTO_WINDOWS_SDK_ARCHIVE:-$PWD/../shared/windows-sdk/velto-windows-sdk.tar.xz}
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# What the tree must hold: the source packages it was built from and the compiler.
expected_versions() {
  cat <<'VERSIONS'
qtbase qt6-base_6.4.2+dfsg-10.dsc
libdeflate_1.14-1.dsc
libjpeg-turbo_2.1.5-2.dsc
libpng1.6_1.6.39-2+deb12u5.dsc
nlohmann-json3_3.11.2-2.dsc
qt6-base_6.4.2+dfsg-10.dsc
x86_64-w64-mingw32-g++-posix (GCC) 12-posix
VERSIONS
}

# The build tools the SDK's Qt runs from /usr (moc, rcc, uic of the same version), the cross
# compilers and the Windows zlib, needed both to build the SDK and to build with it.
packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  binutils-mingw-w64-x86-64 libz-mingw-w64-dev qt6-base-dev-tools cmake ninja-build pkg-config
  xz-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

if [ -f "$PREFIX/VERSIONS" ] && [ "$(cat "$PREFIX/VERSIONS")" = "$(expected_versions)" ]; then
  exit 0
fi
if [ -f "$archive" ]; then
  echo "Unpacking the Windows SDK from $archive"
  "${sudo_cmd[@]}" rm -rf "$PREFIX"
  "${sudo_cmd[@]}" tar -C / -xJf "$archive"
  if [ "$(cat "$PREFIX/VERSIONS")" = "$(expected_versions)" ]; then exit 0; fi
  echo "The archive holds another SDK; building it from the sources" >&2
fi

echo "Building the Windows SDK from Debian's sources into $PREFIX (about an hour on 2 cores)"
if [ "$(id -u)" -ne 0 ]; then exec sudo bash "$0" "$@"; fi
WORK=${WORK:-/var/tmp/velto-windows-sdk-build}
JOBS=${JOBS:-$(nproc)}
export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends perl make dpkg-dev \
  >/dev/null
rm -rf "$PREFIX"
mkdir -p "$WORK/apt/parts" "$WORK/apt/lists/partial" "$WORK/apt/cache/archives/partial" \
  "$WORK/src" "$WORK/build" "$PREFIX"

# Source packages through an apt configuration of their own: the machine's sources stay as they
# are. QCoro 0.8 (this release's) has no source tarball on the archive; the next release's 0.12
# has, and builds against Qt 6.4.
mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources)
sed 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources \
  >"$WORK/apt/parts/debian.sources"
printf 'Types: deb-src\nURIs: %s\nSuites: trixie\nComponents: main\nSigned-By: %s\n' \
  "$mirror" /usr/share/keyrings/debian-archive-keyring.gpg >"$WORK/apt/parts/next.sources"
APT=(apt-get -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$WORK/apt/parts"
  -o "Dir::State::Lists=$WORK/apt/lists" -o "Dir::Cache=$WORK/apt/cache"
  -o APT::Sandbox::User=root)
"${APT[@]}" update -qq >/dev/null
cd "$WORK/src"
fetch() { # fetch FILE_PREFIX PACKAGE/RELEASE: the source tarballs (the .dsc is only recorded)
  if ! ls "$1"*.orig.tar.* >/dev/null 2>&1; then
    "${APT[@]}" source --download-only -qq "$2" >/dev/null 2>&1 || true
  fi
  ls "$1"*.orig.tar.* >/dev/null 2>&1 || { echo "could not fetch the source of $2" >&2; exit 1; }
}
fetch qt6-base_6.4.2 qt6-base/bookworm
fetch libpng1.6_ libpng1.6/bookworm
fetch libjpeg-turbo_ libjpeg-turbo/bookworm
fetch libdeflate_ libdeflate/bookworm
fetch qcoro_0.12 qcoro/trixie
fetch nlohmann-json3_ nlohmann-json3/bookworm

TC=$PREFIX/mingw-w64-posix.cmake
cat >"$TC" <<TCF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER   x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER  x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH $PREFIX /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# pkg-config looks only at the Windows libraries' .pc files.
set(ENV{PKG_CONFIG_LIBDIR} $PREFIX/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
TCF

unpack() { # unpack ORIG_TARBALL DIR [DEBIAN_TARBALL]: the source with Debian's patches applied
  [ -d "$2" ] && return
  rm -rf "$2.tmp" && mkdir -p "$2.tmp" && tar -xf "$1" -C "$2.tmp" --strip-components=1
  if [ -n "${3:-}" ]; then
    tar -xf "$3" -C "$2.tmp"
    if [ -f "$2.tmp/debian/patches/series" ]; then
      grep -v '^#' "$2.tmp/debian/patches/series" | while read -r p _; do
        if [ -n "$p" ]; then patch -d "$2.tmp" -p1 -s <"$2.tmp/debian/patches/$p"; fi
      done
    fi
  fi
  mv "$2.tmp" "$2"
}

# Qt. Debian's dfsg tarball lacks the wintab header: no tablet events, no direct2d plugin.
unpack qt6-base_6.4.2*.orig.tar.xz qtbase qt6-base_6.4.2*.debian.tar.xz
# Without direct2d QtGui leaves out the DirectWrite font database that the windows plugin still
# names (for its experimental fontengine=directwrite only): the plugin is made to agree, and Qt
# uses its GDI font database.
sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' \
  qtbase/src/plugins/platforms/windows/qwindowsintegration.cpp
mkdir -p "$WORK/build/qtbase"
(cd "$WORK/build/qtbase" &&
  "$WORK/src/qtbase/configure" -prefix "$PREFIX" -release -shared -opensource -confirm-license \
    -platform win32-g++ -qt-host-path /usr -no-pkg-config -nomake examples -nomake tests \
    -no-opengl -no-dbus -no-icu -no-feature-sql -no-feature-printsupport -no-feature-xml \
    -no-feature-vulkan -no-feature-zstd -no-feature-openssl -schannel -no-feature-tabletevent \
    -no-feature-direct2d -no-feature-sessionmanager -qt-zlib -qt-libpng -qt-libjpeg \
    -qt-freetype -qt-harfbuzz -qt-pcre -qt-doubleconversion \
    -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TC" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >"$WORK/qt-configure.log" 2>&1 &&
  cmake --build . --parallel "$JOBS" >"$WORK/qt-build.log" 2>&1 &&
  cmake --install . >/dev/null) || { echo "Qt failed: see $WORK/qt-*.log" >&2; exit 1; }

cm() { # cm SRC BUILD ARGS...: a CMake project built and installed into the prefix
  local s=$1 b=$2
  shift 2
  { cmake -S "$s" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TC" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" "$@" &&
    cmake --build "$b" --parallel "$JOBS" && cmake --install "$b"; } >"$b.log" 2>&1 ||
    { echo "$s failed: see $b.log" >&2; exit 1; }
}
unpack libpng1.6_*.orig.tar.* libpng
cm libpng "$WORK/build/libpng" -DPNG_TESTS=OFF -DPNG_STATIC=OFF -DZLIB_ROOT=/usr/x86_64-w64-mingw32
unpack libjpeg-turbo_*.orig.tar.* libjpeg-turbo
cm libjpeg-turbo "$WORK/build/libjpeg-turbo" -DENABLE_STATIC=OFF -DWITH_TURBOJPEG=OFF \
  -DWITH_SIMD=OFF
unpack libdeflate_*.orig.tar.* libdeflate
make -C libdeflate -j"$JOBS" CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-ar \
  libdeflate.dll libdeflatestatic.lib >"$WORK/build/libdeflate.log" 2>&1
install -D -m644 libdeflate/libdeflate.h "$PREFIX/include/libdeflate.h"
install -D -m755 libdeflate/libdeflate.dll "$PREFIX/bin/libdeflate.dll"
install -D -m644 libdeflate/libdeflate.lib "$PREFIX/lib/libdeflate.dll.a"
mkdir -p "$PREFIX/lib/pkgconfig"
cat >"$PREFIX/lib/pkgconfig/libdeflate.pc" <<PC
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libdeflate
Description: DEFLATE, zlib and gzip compression
Version: 1.14
Libs: -L\${libdir} -ldeflate
Cflags: -I\${includedir}
PC
# Header-only, but its CMake package must come from the prefix: the Linux one adds /usr/include,
# whose C headers then break every unit.
unpack nlohmann-json3_*.orig.tar.* nlohmann-json
cm nlohmann-json "$WORK/build/nlohmann-json" -DJSON_BuildTests=OFF -DJSON_Install=ON
unpack qcoro_0.12*.orig.tar.* qcoro
cm qcoro "$WORK/build/qcoro" -DUSE_QT_VERSION=6 -DQCORO_BUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
  -DQCORO_WITH_QTDBUS=OFF -DQCORO_WITH_QTNETWORK=ON -DQCORO_WITH_QML=OFF -DQCORO_WITH_QTQUICK=OFF \
  -DQCORO_WITH_QTWEBSOCKETS=OFF -DQCORO_WITH_QTTEST=OFF

# The compiler's runtime and zlib, so that the program folder runs on its own.
for f in /usr/lib/gcc/x86_64-w64-mingw32/12-posix/libstdc++-6.dll \
  /usr/lib/gcc/x86_64-w64-mingw32/12-posix/libgcc_s_seh-1.dll \
  /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll /usr/x86_64-w64-mingw32/lib/zlib1.dll; do
  install -m755 "$f" "$PREFIX/bin/"
done
find "$PREFIX" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
{
  echo "qtbase $(ls | grep -o 'qt6-base_[^_]*\.dsc' | head -n1)"
  ls -- *.dsc
  x86_64-w64-mingw32-g++-posix --version | head -n1
} >"$PREFIX/VERSIONS"
if [ "$(cat "$PREFIX/VERSIONS")" != "$(expected_versions)" ]; then
  echo "The sources have moved on since this script was written: put $PREFIX/VERSIONS into" \
    "expected_versions in $0" >&2
fi
echo "Windows SDK ready in $PREFIX"
