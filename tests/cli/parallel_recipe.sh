#!/usr/bin/env bash
# Runs the recipes of docs/batch.md on a handful of photos made here: GNU parallel on this
# machine, parallel over "SSH hosts" (a stand-in for ssh that logs into folders of this
# machine, so --transfer, --return and --cleanup really run through rsync), and the shard
# command of the Slurm and Kubernetes recipes; every output must equal a plain run's, and
# a rerun must skip everything. Exit 77 (skipped) without GNU parallel.
# Usage: parallel_recipe.sh QUELLMARK_CLI QUELLMARK_MAKE_SAMPLE
set -euo pipefail
cli=$(realpath "$1")
make_sample=$(realpath "$2")
if ! command -v parallel >/dev/null 2>&1; then
  echo "GNU parallel is not installed (scripts/setup.sh installs it): skipped"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# parallel keeps its state under $HOME; the citation notice is not for tests.
export HOME="$work/home" PARALLEL="--will-cite"
mkdir -p "$HOME" bin
ln -s "$cli" bin/quellmark-cli
export PATH="$work/bin:$PATH"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The same name in two folders, a name with a space, upper-case extensions.
mkdir -p photos/a photos/b
for name in a/IMG_1.jpg a/IMG_2.JPG b/IMG_1.jpg b/IMG_3.jpeg "with space.jpg"; do
  "$make_sample" "photos/$name" --size 72x56 >/dev/null
done
find photos -type f \( -iname '*.jpg' -o -iname '*.jpeg' \) -print0 > all.list

quellmark-cli -q -r photos -o plain/
photos_made=$(cd plain && find . -type f | sort)
[ "$(echo "$photos_made" | wc -l)" -eq 5 ] || fail "the plain run wrote: $photos_made"

# Every output of a recipe, below $1/photos, equals the plain run's.
same_as_plain() {
  local dir=$1 f
  while IFS= read -r f; do
    cmp -s "plain/$f" "$dir/photos/$f" || fail "$dir/photos/$f differs from the plain run"
  done <<< "$photos_made"
  [ "$(find "$dir" -type f -name '*.repaired.png' | wc -l)" -eq 5 ] || fail "$dir: extra outputs"
}
count() { cat "$@" | grep -c "$STATUS" || true; }

# --- One machine (docs/batch.md, "One machine")
mkdir -p reports
parallel -0 -a all.list -j "$(nproc)" \
  quellmark-cli -q -j 1 --threads 1 --skip-existing \
    --report 'reports/{#}.jsonl' -o 'out/{//}/' {}
cat reports/*.jsonl > report.jsonl
same_as_plain out
STATUS='"status":"ok"' && [ "$(count report.jsonl)" -eq 5 ] || fail "report: $(cat report.jsonl)"
stamp=$(find out -type f -printf '%p %T@\n' | sort)
rm -rf reports && mkdir -p reports
parallel -0 -a all.list -j "$(nproc)" \
  quellmark-cli -q -j 1 --threads 1 --skip-existing \
    --report 'reports/{#}.jsonl' -o 'out/{//}/' {}
STATUS='"status":"skipped"' && [ "$(count reports/*.jsonl)" -eq 5 ] || fail "rerun not skipped"
[ "$(find out -type f -printf '%p %T@\n' | sort)" = "$stamp" ] || fail "the rerun touched outputs"
echo "one machine: 5 photos equal to the plain run; the rerun skipped all 5"

# --- Shards (docs/batch.md, the command of "Slurm job array" and "Kubernetes Indexed Job")
N=3
mkdir -p shard-reports
run_shards() {
  for K in $(seq 1 $N); do
    split -t '\0' -n "r/$K/$N" all.list |
      quellmark-cli -q -0 --files-from - -j 2 --skip-existing \
        --report "shard-reports/$K.jsonl" -o shards/
  done
}
run_shards
same_as_plain shards
rm "shards/photos/b/IMG_1.repaired.png" # as if its task had died
run_shards
STATUS='"status":"ok"' && [ "$(count shard-reports/*.jsonl)" -eq 1 ] || fail "resume redid too much"
STATUS='"status":"skipped"' && [ "$(count shard-reports/*.jsonl)" -eq 4 ] || fail "resume skipped"
same_as_plain shards
echo "shards: $N slices of one list equal the plain run; a resume redid only the missing photo"

# --- SSH hosts (docs/batch.md, "SSH hosts"), through a stand-in for ssh
if command -v rsync >/dev/null 2>&1; then
  export REMOTES="$work/remotes"
  cat > bin/fake-ssh <<'SSH'
#!/bin/sh
# ssh as far as parallel and rsync use it: "fake-ssh [options] HOST [--] COMMAND" runs
# COMMAND through a shell whose login folder is $REMOTES/HOST.
while [ $# -gt 0 ]; do case "$1" in -l|-p|-o|-i) shift 2 ;; -*) shift ;; *) break ;; esac; done
host=$1
shift
[ "${1:-}" = "--" ] && shift
# sshd gives the session the login shell in SHELL; parallel's remote worker runs the job with it.
HOME="$REMOTES/$host"
SHELL=/bin/sh
export HOME SHELL
mkdir -p "$HOME" && cd "$HOME" || exit 255
exec sh -c "$*"
SSH
  chmod +x bin/fake-ssh
  printf '1/hostA\n1/hostB\n' > hosts.txt
  mkdir -p remote-out && cd remote-out && ln -s ../photos photos && cd ..
  (
    cd remote-out
    export RSYNC_OLD_ARGS=1
    parallel -0 -a ../all.list --ssh fake-ssh --sshloginfile ../hosts.txt \
      --transfer --return 'out/{//}/{/.}.repaired.png' --cleanup \
      --joblog ../jobs.log --resume-failed \
      quellmark-cli -q -j 1 -o 'out/{//}/' {}
  )
  same_as_plain remote-out/out
  left=$(find "$REMOTES" -type f | wc -l)
  [ "$left" -eq 0 ] || fail "--cleanup left $left files on the hosts"
  [ -d "$REMOTES/hostA" ] && [ -d "$REMOTES/hostB" ] || fail "not both hosts were used"
  echo "ssh hosts: 5 photos repaired on 2 hosts, returned equal to the plain run, hosts clean"
else
  echo "rsync is not installed: the SSH recipe was not run"
fi
