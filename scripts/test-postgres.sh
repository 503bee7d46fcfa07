# Sourced by scripts/test.sh: a throw-away PostgreSQL server on 127.0.0.1
# for the ticket database client's tests. Own data folder (under /tmp, so
# that an unprivileged user can reach it), ephemeral port, no system
# service touched; stopped by its pid. PostgreSQL refuses to run as root,
# so as root the server runs as "nobody".
#
# start_test_postgres exports PELKARI_TEST_PG_HOST, _PORT, _USER,
# _PASSWORD and _DATABASE: a login with a password of its own for this run,
# owning the database that holds the outside system's function
# (tests/devices/ticket_database.sql).

start_test_postgres() {
  local pgbin
  pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
  if [ -z "$pgbin" ]; then
    echo "PostgreSQL is not installed (scripts/deps.sh installs it)"; return 1
  fi
  pgdir=$(mktemp -d /tmp/pelkari-pg.XXXXXX)
  chmod 755 "$pgdir"
  local as_user=()
  if [ "$(id -u)" = 0 ]; then
    chown nobody "$pgdir"
    as_user=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
  fi
  local port password
  port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
  password=$(/usr/bin/python3 -c 'import secrets; print(secrets.token_hex(12))')
  if ! "${as_user[@]}" "$pgbin/initdb" -D "$pgdir/data" -U postgres -E UTF8 --no-locale \
      --auth-local=trust --auth-host=scram-sha-256 >"$pgdir/initdb.log" 2>&1; then
    echo "PostgreSQL initdb failed:"; cat "$pgdir/initdb.log"; return 1
  fi
  # mmap shared memory: a container's /dev/shm may be tiny.
  "${as_user[@]}" "$pgbin/postgres" -D "$pgdir/data" -p "$port" \
    -c listen_addresses=127.0.0.1 -c unix_socket_directories="$pgdir" \
    -c dynamic_shared_memory_type=mmap -c shared_buffers=16MB -c max_connections=50 \
    -c fsync=off -c synchronous_commit=off -c full_page_writes=off \
    >"$pgdir/server.log" 2>&1 &
  pgpid=$!
  local ready=0
  for _ in $(seq 1 120); do
    if "$pgbin/pg_isready" -q -h "$pgdir" -p "$port"; then ready=1; break; fi
    if ! kill -0 "$pgpid" 2>/dev/null; then break; fi
    sleep 0.5
  done
  if [ "$ready" != 1 ]; then
    echo "PostgreSQL test server failed to start:"; cat "$pgdir/server.log"; return 1
  fi
  local psql=("$pgbin/psql" -X -q -v ON_ERROR_STOP=1 -h "$pgdir" -p "$port")
  "${psql[@]}" -U postgres -d postgres \
    -c "CREATE ROLE peron LOGIN PASSWORD '$password'" -c "CREATE DATABASE bus OWNER peron" >/dev/null
  "${psql[@]}" -U peron -d bus -f tests/devices/ticket_database.sql >/dev/null

  export PELKARI_TEST_PG_HOST=127.0.0.1
  export PELKARI_TEST_PG_PORT=$port
  export PELKARI_TEST_PG_USER=peron
  export PELKARI_TEST_PG_PASSWORD=$password
  export PELKARI_TEST_PG_DATABASE=bus
}

stop_test_postgres() {
  if [ -n "${pgpid:-}" ]; then
    # SIGINT: fast shutdown, the tests are done with it.
    kill -INT "$pgpid" 2>/dev/null || true
    wait "$pgpid" 2>/dev/null || true
  fi
  if [ -n "${pgdir:-}" ]; then rm -rf "$pgdir"; fi
}
