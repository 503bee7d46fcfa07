#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the embedded
# SQLite database under ./run/data (the program's working directory is ./run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# Only the program: the tests and benchmarks are the test command's.
bash scripts/build.sh pelkari
mkdir -p run/data
cd run
args=(--db-type QSQLITE --db-name data/pelkari.sqlite)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: starting as a console service (--no-gui). The installer and the screens need a display."
  args+=(--no-gui)
fi
exec ../build/pelkari "${args[@]}" "$@"
