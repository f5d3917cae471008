# Starts and stops a throwaway PostgreSQL server for the tests: a temporary
# data folder made by initdb as a non-root user, a free port on 127.0.0.1,
# fsync off, the "C" collation, a role and a database "quelt".
# Source it, then call pg_start; pg_stop removes everything again.
# The data folder goes under QUELT_TEST_TMPDIR (test.sh names a memory file
# system when there is one), else /tmp.

pg_bindir() {
  local d
  d=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
  [ -n "$d" ] || { echo "pgserver: no PostgreSQL binaries found" >&2; return 1; }
  echo "$d"
}

pg_free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

# initdb and the server refuse to run as root: as root, run them as postgres.
pg_as() {
  if [ "$(id -u)" != 0 ]; then "$@"; return; fi
  local ru
  ru=$(PATH="$PATH:/usr/sbin:/sbin" command -v runuser) || { echo "pgserver: runuser not found" >&2; return 1; }
  "$ru" -u postgres -- "$@"
}

pg_start() {
  local bin
  bin=$(pg_bindir)
  PG_DIR=$(mktemp -d "${QUELT_TEST_TMPDIR:-/tmp}/quelt-pg.XXXXXX")
  if [ "$(id -u)" = 0 ]; then chown postgres "$PG_DIR"; fi
  PG_PORT=$(pg_free_port)
  pg_as "$bin/initdb" -D "$PG_DIR/data" --locale=C --encoding=UTF8 -U postgres -A trust >"$PG_DIR/initdb.log" 2>&1 \
    || { cat "$PG_DIR/initdb.log" >&2; return 1; }
  pg_as "$bin/pg_ctl" -D "$PG_DIR/data" -l "$PG_DIR/server.log" -w -t 60 \
    -o "-p $PG_PORT -k $PG_DIR -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
    start >/dev/null || { cat "$PG_DIR/server.log" >&2; return 1; }
  pg_as "$bin/psql" -q -h "$PG_DIR" -p "$PG_PORT" -U postgres -d postgres \
    -c "create role quelt login superuser password 'quelt'" \
    -c "create database quelt owner quelt" >/dev/null
  export PG_DIR PG_PORT
  echo "pgserver: PostgreSQL on 127.0.0.1:$PG_PORT"
}

pg_stop() {
  local bin
  [ -n "${PG_DIR:-}" ] || return 0
  bin=$(pg_bindir)
  pg_as "$bin/pg_ctl" -D "$PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$PG_DIR"
  PG_DIR=
}
