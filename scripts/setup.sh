#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run, test and benchmark.
# Idempotent and non-interactive: packages already present are skipped.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ clang clang-format libclang-rt-14-dev pkg-config ccache
  # Qt 6 and friends
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qcoro-qt6-dev nlohmann-json3-dev
  libgl-dev
  # Linux host
  libxcb1-dev libxcb-shm0-dev libxcb-randr0-dev libxcb-xfixes0-dev libxcb-keysyms1-dev
  libxcb-shape0-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-xtest0-dev libx11-xcb-dev
  libpulse-dev libpng-dev zlib1g-dev libjpeg62-turbo-dev libdeflate-dev
  # Wayland host: the compositor's protocols (wayland-scanner writes their client code)
  libwayland-dev wayland-protocols
  libpipewire-0.3-dev  # the screen cast's pictures on Wayland
  # text recognition and its English and French data
  libtesseract-dev tesseract-ocr-eng tesseract-ocr-fra
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # run-time services and tools
  xvfb openbox x11-utils x11-xserver-utils xdotool xclip wmctrl imagemagick scrot stress-ng
  xfce4-clipman  # a clipboard manager that keeps images (the hand-over at exit)
  pulseaudio pulseaudio-utils sox ffmpeg xdg-user-dirs xdg-utils dbus
  openssl  # certificates of the update check's local test server
  # a Wayland session for the Wayland backend's tests (scripts/test-wayland.sh): headless sway,
  # its background client, grim, the desktop portal with the wlroots and GTK backends, PipeWire
  sway swaybg grim xwayland xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk
  pipewire
  # a screen cast's PipeWire stream for those tests: the session manager and GStreamer's test picture
  wireplumber gstreamer1.0-pipewire gstreamer1.0-tools gstreamer1.0-plugins-base
  # desktop integration: entry and metadata checks, the icon's rendering (scripts/make_assets.sh)
  desktop-file-utils appstream librsvg2-bin
  # fonts
  fonts-noto-core fonts-dejavu-core fonts-material-design-icons-iconfont
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
