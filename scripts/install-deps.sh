#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Idempotent: packages already present are left as they are.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git python3 python3-pil python3-numpy ccache
  # sanitizer build and fuzzing (libFuzzer)
  clang libclang-rt-14-dev
  # tests
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth imagemagick
  # tests: the web-service stand-in (its own Blowfish), its test certificates,
  # and a Secret Service on a private session bus
  python3-pycryptodome openssl gnome-keyring dbus-daemon dbus-bin
  # the web service: its WSGI server (gevent workers) and PostgreSQL store (its tests start a
  # PostgreSQL server of their own)
  gunicorn python3-gevent python3-psycopg2 postgresql
  # the web service's tests: its pages drawn by WebKitGTK from Python
  python3-gi gir1.2-webkit2-4.1
  # look-alike names: Unicode's confusable skeletons from ICU, in the lobby server and the web
  # service alike
  libicu-dev python3-icu
  # platform: window, context, events, dialogs
  libsdl2-dev libgtk-3-dev libgl-dev libglu1-mesa-dev libglew-dev libgl1-mesa-dri mesa-utils
  # platform: sleep and wake (logind over D-Bus)
  libsystemd-dev
  # engine services
  zlib1g-dev libtomcrypt-dev nlohmann-json3-dev libcurl4-openssl-dev ca-certificates
  # updates: unpacking a downloaded archive
  libarchive-dev
  # keychain store and embedded browser
  libsecret-1-dev libwebkit2gtk-4.1-dev
  # graphics and sound
  libfreetype-dev libjpeg62-turbo-dev libstb-dev libopenal-dev libalut-dev
  ttf-bitstream-vera fonts-dejavu-core
  # game
  libluajit-5.1-dev
  # network play: the peer layer runs over ENet
  libenet-dev
  # avatars: PNG encoding
  liblodepng-dev
  # card art: court figures rendered at build time
  gnome-cards-data librsvg2-bin
  # NAT traversal: UPnP client library; tests run real STUN and UPnP peers and
  # NAT routers in network namespaces
  libminiupnpc-dev stun-server miniupnpd-nftables nftables iproute2
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
