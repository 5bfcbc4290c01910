#!/usr/bin/env bash
# Installs the Debian packages the build needs. Safe to run again: it only installs what is missing.
set -euo pipefail

packages=(
    build-essential cmake pkg-config git
    libglm-dev libsqlite3-dev sqlite3 nlohmann-json3-dev libcli11-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libbullet-dev
    libsdl2-dev libepoxy-dev libstb-dev fonts-dejavu-core
    xvfb xauth libgl1-mesa-dri
    clang-format
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
else
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq "${missing[@]}"
