#!/usr/bin/env bash
# Installs what is missing, builds, starts throw-away MariaDB and PostgreSQL
# servers on 127.0.0.1 and runs the whole test suite against them.
# PELKARI_BUILD names another build folder (scripts/sanitize.sh uses one of
# its own).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
builddir="${PELKARI_BUILD:-build}"
bash scripts/deps.sh
bash scripts/build.sh

# Throw-away MariaDB: own data folder, own port, no system service touched.
dbdir="$root/$builddir/mariadb-test"
rm -rf "$dbdir"; mkdir -p "$dbdir/tmp"
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
# A temporary folder of its own, for the set-up too: a server deletes every
# "#sql" file of its temporary folder when it starts, and the tests start
# (and kill) servers of their own while this one works.
mariadb-install-db --no-defaults --datadir="$dbdir/data" --user=root \
  --auth-root-authentication-method=normal --tmpdir="$dbdir/tmp" >"$dbdir/install.log" 2>&1
mariadbd --no-defaults --datadir="$dbdir/data" --socket="$dbdir/sock" --port="$port" \
  --tmpdir="$dbdir/tmp" --bind-address=127.0.0.1 --user=root --skip-log-bin --pid-file="$dbdir/pid" \
  --max-connections=500 >"$dbdir/server.log" 2>&1 &
dbpid=$!
export XDG_RUNTIME_DIR
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
source scripts/test-postgres.sh
cleanup() {
  kill "$dbpid" 2>/dev/null || true
  wait "$dbpid" 2>/dev/null || true
  stop_test_postgres
  rm -rf "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT

for _ in $(seq 1 120); do
  if mariadb-admin --no-defaults --protocol=tcp -h 127.0.0.1 -P "$port" -u root ping >/dev/null 2>&1; then
    break
  fi
  if ! kill -0 "$dbpid" 2>/dev/null; then
    echo "MariaDB test server failed to start:"; cat "$dbdir/server.log"; exit 1
  fi
  sleep 0.5
done
mariadb-admin --no-defaults --protocol=tcp -h 127.0.0.1 -P "$port" -u root ping >/dev/null

export PELKARI_TEST_MYSQL_HOST=127.0.0.1
export PELKARI_TEST_MYSQL_PORT=$port
export PELKARI_TEST_MYSQL_USER=root
export PELKARI_TEST_MYSQL_PASSWORD=

start_test_postgres
export QT_QPA_PLATFORM=offscreen

ctest --test-dir "$builddir" --output-on-failure -j"${PELKARI_JOBS:-$(nproc)}" "$@"

# Dates and times are stored in UTC and shown in local time. The tests that
# read or write them (label "datetime") run once more in a second zone, so
# that none of them passes in one zone only: the shops' own, or Asia/Kolkata
# (half an hour off the full hour) when the first run was already there.
# PELKARI_SECOND_ZONE names another zone; "none" leaves the run out.
second="${PELKARI_SECOND_ZONE:-Europe/Podgorica}"
if [ "${TZ:-}" = "$second" ]; then
  second=Asia/Kolkata
fi
if [ "$second" != none ]; then
  echo "Tests of dates and times in the zone $second:"
  TZ="$second" ctest --test-dir "$builddir" --output-on-failure -j"${PELKARI_JOBS:-$(nproc)}" -L datetime "$@"
fi
