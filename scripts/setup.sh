#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs; does nothing for packages already present.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config clang-format
    qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libgl-dev
    libqscintilla2-qt6-dev libqt6svg6 breeze-icon-theme libsqlite3-dev sqlite3 libssl-dev libzip-dev libxlsxwriter-dev
    qtkeychain-qt6-dev qt6-translations-l10n
    libgtest-dev libgmock-dev googletest libbenchmark-dev python3-openpyxl libboost-dev
    xvfb openbox libxcb-damage0-dev sqlitebrowser
    clang libclang-rt-14-dev lld
    gnome-keyring dbus dbus-x11
    fonts-noto-cjk
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
