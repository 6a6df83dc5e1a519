#!/usr/bin/env bash
# A soak run of the shared database: several programs of several users on
# one QUILLBOX.MDB for a long time, some of them killed now and then.
#   bench/soak.sh [MINUTES]          (60 by default; fractions allowed)
# Runs as root: it makes the group qbsoak and the accounts qbsoak1..3 when
# missing (as the multi-user tests make theirs), a group folder (2775) for
# the database and one for backups. Then it starts SOAK_PEERS (8) soak
# programs (quillbox_peer soak, tests/peer/soak_cmds.cpp) spread over the
# three accounts, each working the file at random through the program's own
# operations: claims, saves, additions, deletions, Enhance, CSV and vCard
# imports, backups. Every SOAK_KILL_MIN..SOAK_KILL_MAX seconds (60..240) one
# of them is killed with kill -9 and a new one started in its place; one
# that ends by itself (the program ends after some errors) is started again
# too. At the end the programs stop by themselves; one still running two
# minutes later counts as a hang. Then quillbox_peer soak-check checks the
# file against the programs' logs (tests/peer/SoakLog.h) and prints the
# totals, each account takes back the claims its killed programs left
# (soak-retake), and no claim may stay.
# Environment: SOAK_PEER (the quillbox_peer program, build/tests/quillbox_peer),
# SOAK_DIR (the run's folder, kept afterwards; else a new one under /tmp,
# removed when the run passed),
# SOAK_PEERS, SOAK_KILL_MIN, SOAK_KILL_MAX, SOAK_SEED (for $RANDOM).
# Ends with status 0 when nothing was lost and no fault was found, 1
# otherwise, 77 when not run as root.
set -uo pipefail
cd "$(dirname "$0")/.."

minutes=${1:-60}
peer=$(readlink -f "${SOAK_PEER:-build/tests/quillbox_peer}")
count=${SOAK_PEERS:-8}
killMin=${SOAK_KILL_MIN:-60}
killMax=${SOAK_KILL_MAX:-240}
RANDOM=${SOAK_SEED:-$$}

if [ "$(id -u)" -ne 0 ]; then
  echo "soak.sh: needs root to make and use the accounts qbsoak1..3"
  exit 77
fi
if [ ! -x "$peer" ]; then
  echo "soak.sh: no peer program at $peer (build the target quillbox_peer)"
  exit 2
fi

group=qbsoak
accounts=(qbsoak1 qbsoak2 qbsoak3)
getent group "$group" >/dev/null || groupadd --system "$group"
for a in "${accounts[@]}"; do
  id "$a" >/dev/null 2>&1 ||
    useradd --system --no-create-home --shell /usr/sbin/nologin --gid "$group" "$a"
done

run=${SOAK_DIR:-$(mktemp -d /tmp/qbsoak-XXXXXX)}
mkdir -p "$run"
chmod 755 "$run"
db=$run/db
logs=$run/logs
backup=$run/backup
mkdir -p "$db" "$logs" "$backup"
chgrp "$group" "$db" "$backup"
chmod 2775 "$db" "$backup"
chmod 1777 "$logs"
path=$db/QUILLBOX.MDB

# The command line that runs the peer program under account $1 with the
# office group, in the array cmd. Started as one simple command ("${cmd[@]}"
# ... &), env, setpriv and the program replace each other in one process,
# so $! is the program itself and kill -9 ends it.
asAccount() {
  mkdir -p "$run/home/$1"
  chown "$1:$group" "$run/home/$1"
  cmd=(env -i PATH=/usr/bin:/bin HOME="$run/home/$1" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen
    setpriv --reuid="$1" --regid="$group" --clear-groups "$peer")
}
as() {
  asAccount "$1"
  shift
  "${cmd[@]}" "$@"
}

now() { date +%s; }
seconds=$(awk -v m="$minutes" 'BEGIN { print int(m * 60 + 0.5) }')

echo "soak: $count programs, ${accounts[*]} (group $group), $minutes min, folder $run"
created=$(as "${accounts[0]}" create-database "$db/")
if [ "$created" != created ]; then
  echo "soak: the database could not be made: $created"
  exit 1
fi
seeded=$(as "${accounts[0]}" soak "$path" "$logs" "$backup/" seed 1 0 30)
if [ "$seeded" != done ]; then
  echo "soak: the first records could not be added: $seeded"
  exit 1
fi

declare -a pids tags generations
kills=0
restarts=0
hangs=0
start=$(now)
end=$((start + seconds))

startPeer() { # slot
  local slot=$1 account remaining tag seed
  account=${accounts[$((slot % ${#accounts[@]}))]}
  generations[slot]=$((${generations[slot]:-0} + 1))
  tag=p${slot}g${generations[slot]}
  seed=$RANDOM
  remaining=$((end - $(now)))
  ((remaining < 1)) && remaining=1
  echo "$tag $account seed $seed" >>"$run/peers.txt"
  asAccount "$account"
  "${cmd[@]}" soak "$path" "$logs" "$backup/" "$tag" "$seed" "$remaining" >"$logs/$tag.out" 2>&1 &
  pids[slot]=$!
  tags[slot]=$tag
}

for ((slot = 0; slot < count; ++slot)); do startPeer "$slot"; done
nextKill=$((start + killMin + RANDOM % (killMax - killMin + 1)))
lastNote=$start
while (($(now) < end)); do
  sleep 1
  t=$(now)
  # A program that ended by itself before the time is up: another one.
  for ((slot = 0; slot < count; ++slot)); do
    if ! kill -0 "${pids[slot]}" 2>/dev/null && ((t < end - 5)); then
      wait "${pids[slot]}"
      echo "soak: ${tags[slot]} ended by itself (status $?, $(tail -n 1 "$logs/${tags[slot]}.out")); another starts"
      restarts=$((restarts + 1))
      startPeer "$slot"
    fi
  done
  if ((t >= nextKill && t < end - 5)); then
    slot=$((RANDOM % count))
    program=$(cat "/proc/${pids[slot]}/comm" 2>/dev/null)
    if [ "$program" != quillbox_peer ]; then
      echo "soak: pid ${pids[slot]} of ${tags[slot]} is $program, not the program"
      exit 1
    fi
    kill -9 "${pids[slot]}" 2>/dev/null && kills=$((kills + 1))
    wait "${pids[slot]}" 2>/dev/null
    echo "soak: $(date -u +%T) killed ${tags[slot]} ($program, pid ${pids[slot]}, kill -9)"
    startPeer "$slot"
    nextKill=$((t + killMin + RANDOM % (killMax - killMin + 1)))
  fi
  if ((t - lastNote >= 300)); then
    echo "soak: $(date -u +%T) $(((t - start) / 60)) min, $kills kills, $(cat "$logs"/*.log | grep -c '^D')" \
      "actions done"
    lastNote=$t
  fi
done

# The programs stop by themselves at the end; one that does not is hung.
deadline=$(($(now) + 120))
for ((slot = 0; slot < count; ++slot)); do
  while kill -0 "${pids[slot]}" 2>/dev/null && (($(now) < deadline)); do sleep 1; done
  if kill -0 "${pids[slot]}" 2>/dev/null; then
    echo "soak: HANG: ${tags[slot]} still running 2 minutes after its time"
    hangs=$((hangs + 1))
    kill -9 "${pids[slot]}"
  fi
  wait "${pids[slot]}" 2>/dev/null
done
stuck=$(cat "$logs"/*.out | grep -c '^stuck' || true)

echo "== soak: $minutes min, $count programs, $kills kills, $restarts ended by themselves," \
  "$hangs hangs, $stuck could not settle their last card"
"$peer" soak-check "$path" "$logs"
checked=$?

# Claims left by killed programs: each account takes its own back, through
# the program, as the user would on starting it again.
retaken=0
for a in "${accounts[@]}"; do
  out=$(as "$a" soak-retake "$path") || checked=1
  retaken=$((retaken + $(grep -c '^retook' <<<"$out" || true)))
  grep '^held' <<<"$out" | sed "s/^/soak: $a could not take back its claim on record /"
done
left=$(sqlite3 -readonly "$path" \
  "SELECT COUNT(*) FROM Records WHERE TRIM(COALESCE(Locked_Flag, '')) <> ''")
echo "claims taken back by their users: $retaken; claims left after that: $left"

if ((checked != 0 || hangs != 0 || stuck != 0 || left != 0)); then
  echo "soak: FAILED (folder $run kept)"
  exit 1
fi
if [ -z "${SOAK_DIR:-}" ]; then
  rm -rf "$run"
  echo "soak: PASSED"
else
  echo "soak: PASSED (folder $run)"
fi
