#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the embedded
# SQLite database under ./run/data (the program's working directory is ./run).
set -euo pipefail
cd "$(dirname "$0")/.."
# A start with nothing changed since the last one skips the package check
# and the build, which would only find that nothing is to be done (CMake's
# re-configuration and glob checks alone take seconds). Any file or folder
# of the tree newer than the stamp (an edit, an added or removed file, a
# checkout) runs both as on a fresh machine.
stamp=build/.run-stamp
# Made before the tree is compared: creating it changes the top folder.
mkdir -p run/data
changed() {
  [ -x build/pelkari ] && [ -f "$stamp" ] || return 0
  [ -n "$(find . \( -path ./build -o -path './build-*' -o -path ./run -o -path ./.git \) -prune \
            -o -newer "$stamp" -print -quit)" ]
}
if changed; then
  mkdir -p build
  next=$(mktemp build/.run-stamp.XXXXXX)
  trap 'rm -f "$next"' EXIT
  bash scripts/deps.sh
  # Only the program: the tests and benchmarks are the test command's.
  bash scripts/build.sh pelkari
  # Marked as of the build's start: an edit made during it counts next time.
  mv "$next" "$stamp"
  trap - EXIT
fi
cd run
args=(--db-type QSQLITE --db-name data/pelkari.sqlite)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: starting as a console service (--no-gui). The installer and the screens need a display."
  args+=(--no-gui)
fi
exec ../build/pelkari "${args[@]}" "$@"
