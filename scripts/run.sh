#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the embedded
# SQLite database under ./data (working directory: ./run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
mkdir -p run/data
cd run
exec ../build/pelkari --db-type QSQLITE --db-name data/pelkari.sqlite "$@"
