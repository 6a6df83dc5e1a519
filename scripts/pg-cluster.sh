#!/usr/bin/env bash
# PostgreSQL servers of our own, beside any the machine runs:
#   scripts/pg-cluster.sh run [--] COMMAND...
#       a throwaway cluster in a temporary folder for the tests: COMMAND runs
#       with QUILLBOX_TEST_PG (the administrative role over the Unix socket)
#       and QUILLBOX_TEST_PG_TCP (the same over 127.0.0.1) exported; the
#       cluster is stopped and removed afterwards, also when COMMAND fails.
#       Its status is COMMAND's.
#   scripts/pg-cluster.sh server-start DIR   a lasting server kept in DIR,
#       with a database "quillbox"; prints the URI for NetworkPath32
#   scripts/pg-cluster.sh server-stop DIR
#
# PostgreSQL's initdb refuses root, so under root the server runs as a system
# account of its own (qbpgtest for the tests, quillbox for the lasting one),
# made when missing; anybody else runs it as themselves.
#
# Who may log in to the test cluster (pg_hba.conf): the members of the role
# quillbox_password give a password (scram-sha-256) over the socket and TCP,
# so a test can try a wrong one; every other role, and the peer programs the
# multi-user tests run under other Unix accounts, log in as the role they
# name. The socket folder is open to every account of the machine.
set -euo pipefail

die() {
  echo "pg-cluster: $*" >&2
  exit 1
}

bindir() {
  local dir=""
  if command -v pg_config >/dev/null 2>&1; then dir=$(pg_config --bindir 2>/dev/null || true); fi
  if [ -z "$dir" ] || [ ! -x "$dir/initdb" ]; then
    dir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
  fi
  [ -n "$dir" ] && [ -x "$dir/initdb" ] && [ -x "$dir/pg_ctl" ] || return 1
  echo "$dir"
}

# A TCP port on 127.0.0.1 nobody listens on (the start tries again when
# another program takes it first).
free_port() {
  local p
  for _ in $(seq 100); do
    p=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
      echo "$p"
      return 0
    fi
  done
  return 1
}

# Percent-encodes text for the host part of a URI.
uri_encode() {
  local s=$1 out="" c i
  for ((i = 0; i < ${#s}; i++)); do
    c=${s:i:1}
    case "$c" in
      [A-Za-z0-9._~-]) out+="$c" ;;
      *) out+=$(printf '%%%02X' "'$c") ;;
    esac
  done
  echo "$out"
}

# The account that runs the server: $1 under root (made when missing),
# this user otherwise.
server_account() {
  if [ "$(id -u)" -ne 0 ]; then
    id -un
    return
  fi
  if ! id "$1" >/dev/null 2>&1; then
    useradd --system --no-create-home --shell /usr/sbin/nologin "$1" >/dev/null
  fi
  echo "$1"
}

# Runs a command as the server's account.
as_account() {
  local account=$1
  shift
  if [ "$(id -un)" = "$account" ]; then
    "$@"
  else
    runuser -u "$account" -- "$@"
  fi
}

# initdb into $1/data with the superuser $3, run by account $2.
make_cluster() {
  local dir=$1 account=$2 superuser=$3 bin
  bin=$(bindir)
  mkdir -p "$dir/data" "$dir/socket" "$dir/log"
  chown "$account" "$dir/data" "$dir/socket" "$dir/log"
  chmod 0700 "$dir/data"
  chmod 0755 "$dir/socket"
  as_account "$account" "$bin/initdb" -D "$dir/data" -U "$superuser" -A trust -E UTF8 \
    --locale=C.UTF-8 >"$dir/log/initdb.log" 2>&1 || {
    cat "$dir/log/initdb.log" >&2
    die "initdb failed"
  }
}

# Starts the cluster of $1 on port $3 as account $2 (listening on $4);
# fails when the port was taken.
start_cluster() {
  local dir=$1 account=$2 port=$3 listen=$4 bin
  bin=$(bindir)
  as_account "$account" "$bin/pg_ctl" start -D "$dir/data" -w -t 60 -l "$dir/log/server.log" \
    -o "-p $port -k '$dir/socket' -c listen_addresses=$listen" >/dev/null 2>&1
}

# Writes pg_hba.conf of $1 from standard input.
write_hba() {
  cat >"$1/data/pg_hba.conf"
}

run_tests() {
  local bin dir account port status
  [ "${1:-}" = "--" ] && shift
  [ $# -gt 0 ] || die "usage: pg-cluster.sh run [--] COMMAND..."
  if ! bin=$(bindir); then
    echo "pg-cluster: the PostgreSQL server programs (package postgresql) are not installed;" \
      "the PostgreSQL tests are skipped" >&2
    "$@"
    return
  fi
  account=$(server_account qbpgtest)
  dir=$(mktemp -d /tmp/qbpg.XXXXXX)
  chmod 0755 "$dir"
  # shellcheck disable=SC2064
  trap "as_account '$account' '$bin/pg_ctl' stop -D '$dir/data' -m immediate >/dev/null 2>&1 || true; rm -rf '$dir'" EXIT
  make_cluster "$dir" "$account" quillbox_admin
  cat >>"$dir/data/postgresql.conf" <<EOF
max_connections = 300
fsync = off
synchronous_commit = off
full_page_writes = off
EOF
  write_hba "$dir" <<EOF
local all quillbox_admin trust
local all +quillbox_password scram-sha-256
host all +quillbox_password 127.0.0.1/32 scram-sha-256
local all all trust
host all all 127.0.0.1/32 trust
EOF
  local started=0
  for _ in 1 2 3 4 5; do
    port=$(free_port) || die "no free TCP port"
    if start_cluster "$dir" "$account" "$port" 127.0.0.1; then
      started=1
      break
    fi
  done
  if [ $started -ne 1 ]; then
    cat "$dir/log/server.log" >&2 || true
    die "the test cluster did not start"
  fi
  as_account "$account" "$bin/psql" -h "$dir/socket" -p "$port" -U quillbox_admin -d postgres \
    -qAt -v ON_ERROR_STOP=1 -c "CREATE ROLE quillbox_password NOLOGIN" >/dev/null
  QUILLBOX_TEST_PG="postgresql://quillbox_admin@$(uri_encode "$dir/socket"):$port/postgres"
  QUILLBOX_TEST_PG_TCP="postgresql://quillbox_admin@127.0.0.1:$port/postgres?sslmode=disable"
  export QUILLBOX_TEST_PG QUILLBOX_TEST_PG_TCP
  echo "pg-cluster: test cluster at $QUILLBOX_TEST_PG" >&2
  status=0
  "$@" || status=$?
  return $status
}

# The lasting server of the folder $1: under root kept in $1 by the account
# quillbox, otherwise by this user. Its superuser is the user who starts it,
# logging in over the socket by their Unix name; over TCP every role gives
# its password.
server_start() {
  local dir=$1 bin account port superuser
  bin=$(bindir) || die "the PostgreSQL server programs are not installed (package postgresql)"
  account=$(server_account quillbox)
  superuser=$(id -un)
  mkdir -p "$dir"
  if [ ! -f "$dir/data/PG_VERSION" ]; then
    make_cluster "$dir" "$account" "$superuser"
    write_hba "$dir" <<EOF
local all all peer
host all all 127.0.0.1/32 scram-sha-256
host all all ::1/128 scram-sha-256
EOF
  fi
  chmod 0755 "$dir" "$dir/socket"
  if [ -f "$dir/port" ]; then
    port=$(cat "$dir/port")
  elif ! (exec 3<>/dev/tcp/127.0.0.1/5433) 2>/dev/null; then
    port=5433
  else
    port=$(free_port) || die "no free TCP port"
  fi
  echo "$port" >"$dir/port"
  if ! as_account "$account" "$bin/pg_ctl" status -D "$dir/data" >/dev/null 2>&1; then
    start_cluster "$dir" "$account" "$port" localhost || {
      tail -n 20 "$dir/log/server.log" >&2 || true
      die "the server did not start (log: $dir/log/server.log)"
    }
  fi
  if [ "$("$bin/psql" -h "$dir/socket" -p "$port" -d postgres -qAt \
    -c "SELECT count(*) FROM pg_database WHERE datname = 'quillbox'")" = 0 ]; then
    "$bin/createdb" -h "$dir/socket" -p "$port" quillbox
  fi
  echo "PostgreSQL runs in $dir (log: $dir/log/server.log)."
  echo "Put this in NetworkPath32 (Quillbox.ini) on this machine:"
  echo "  postgresql://$(uri_encode "$dir/socket"):$port/quillbox"
  echo "Over TCP (roles with a password in ~/.pgpass):"
  echo "  postgresql://localhost:$port/quillbox?sslmode=prefer"
}

server_stop() {
  local dir=$1 bin account
  bin=$(bindir) || die "the PostgreSQL server programs are not installed (package postgresql)"
  [ -f "$dir/data/PG_VERSION" ] || die "no server in $dir"
  account=$(stat -c %U "$dir/data")
  if as_account "$account" "$bin/pg_ctl" status -D "$dir/data" >/dev/null 2>&1; then
    as_account "$account" "$bin/pg_ctl" stop -D "$dir/data" -m fast >/dev/null
    echo "PostgreSQL in $dir stopped."
  else
    echo "PostgreSQL in $dir was not running."
  fi
}

case "${1:-}" in
  run)
    shift
    run_tests "$@"
    ;;
  server-start)
    [ $# -eq 2 ] || die "usage: pg-cluster.sh server-start DIR"
    server_start "$2"
    ;;
  server-stop)
    [ $# -eq 2 ] || die "usage: pg-cluster.sh server-stop DIR"
    server_stop "$2"
    ;;
  *)
    echo "usage: $0 run [--] COMMAND... | server-start DIR | server-stop DIR" >&2
    exit 2
    ;;
esac
