#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Only what is missing is installed, so a prepared machine pays nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools
  libqt5sql5-sqlite libqt5sql5-mysql libqt5sql5-psql
  libqt5serialport5-dev libqt5websockets5-dev libqt5webchannel5-dev
  qtconnectivity5-dev qtmultimedia5-dev libqt5svg5-dev libqt5svg5
  libssl-dev zlib1g-dev libzint-dev libqrcodegencpp-dev libxlsxwriter-dev libcups2-dev
  mariadb-server mariadb-client sqlite3 libsqlite3-dev postgresql
  python3 python3-lxml python3-crcmod python3-openpyxl python3-aiosmtpd
  xmlsec1 libxml2-utils openssl unzip socat python3-serial python3-websockets
  fonts-dejavu-core tango-icon-theme
  zbar-tools cups-daemon cups-client
  poppler-utils
  curl nodejs node-ws
  x11-apps
)

# One query for all of them: a prepared machine answers in a few
# milliseconds (a query per package took about two seconds).
declare -A installed=()
while read -r name state; do
  [ "$state" = "installed" ] && installed["${name%%:*}"]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The packaged MariaDB and PostgreSQL services are never used; the tests
# start their own servers. Installing them is what enables them, so a run
# that installed nothing leaves systemd alone.
if [ ${#missing[@]} -gt 0 ] && command -v systemctl >/dev/null 2>&1; then
  systemctl disable --now mariadb >/dev/null 2>&1 || true
  systemctl disable --now postgresql >/dev/null 2>&1 || true
fi
