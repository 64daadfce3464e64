#!/usr/bin/env bash
# Times the library's copier and zipper against `cp -r` (and `cp -a`, which
# keeps modes, times and attributes as our copies do) and `zip -qr` on the
# same trees, in one run. Each command runs RUNS times (default 5),
# alternating, on a warm cache; the median wall and CPU times are printed.
# The trees (TREES, default all four):
#   small    40 folders of 125 text files of 1 to 16 KiB
#   large    two 32 MiB files of random bytes and two of text
#   folders  2,000 folders three levels deep, 10 files of 0 to 8 KiB of
#            random bytes in each (22,000 entries, 130 MB)
#   big      200 such folders and four 64 MiB files of random bytes
#
#   bench/bench_copy_zip.sh [work folder]   (default: a new folder in /tmp)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-5}
bin=$("$root/bench/build")
driver="$bin/bench_copy_zip"
# The zip comparison needs the zip tool; without it only the copies are
# compared (this script installs nothing: scripts/setup is the one installer).
have_zip=0
if command -v zip >/dev/null; then have_zip=1; else echo "zip is not installed: no zip comparison" >&2; fi

work=${1:-$(mktemp -d /tmp/bench-copy-zip-XXXXXX)}
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

# Many small files: 40 folders of 125 files of 1 to 16 KiB of text.
small="$work/small/Tree"
mkdir -p "$small"
python3 - "$small" <<'PY'
import os, random, sys
random.seed(7)
root = sys.argv[1]
words = [w.encode() for w in "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu".split()]
for d in range(40):
    folder = os.path.join(root, f"folder {d}")
    os.makedirs(folder)
    for f in range(125):
        size = random.randint(1024, 16384)
        text = b" ".join(random.choice(words) for _ in range(size // 5))[:size]
        with open(os.path.join(folder, f"file {f}.txt"), "wb") as out:
            out.write(text)
PY
# Deep trees of small random files, optionally with large files on top:
# make_folders <root> <folders> <files per folder> <large files> <MiB each>.
make_folders() { "$root/bench/make_tree" "$@"; rm -f "$1/.complete"; }
make_folders "$work/folders/Tree" 2000 10 0 0
make_folders "$work/big/Tree" 200 10 4 64

# A few large files: two of random bytes, two of text, 32 MiB each.
large="$work/large/Tree"
mkdir -p "$large"
head -c 33554432 /dev/urandom > "$large/random 1.bin"
head -c 33554432 /dev/urandom > "$large/random 2.bin"
for i in 1 2; do
  python3 -c "
import random,sys
random.seed($i)
w=[b'lorem',b'ipsum',b'dolor',b'sit',b'amet',b'consectetur',b'adipiscing',b'elit']
sys.stdout.buffer.write(b' '.join(random.choice(w) for _ in range(33554432//6))[:33554432])" > "$large/text $i.txt"
done
sync

# run_timed <output folder> <command...>: runs the command with a fresh,
# empty output folder; prints "<wall ns> <cpu ns> <call ns>" (cpu: user +
# system of the command and its children, which tells more on a busy
# machine; call: the time of the library call as our driver reports it,
# the wall time for the peer tools).
run_timed() {
  local out=$1; shift
  rm -rf "$out"; mkdir -p "$out"
  python3 -c '
import os, resource, subprocess, sys, time
before = resource.getrusage(resource.RUSAGE_CHILDREN)
start = time.perf_counter_ns()
out = subprocess.run(sys.argv[1:], check=True, stdout=subprocess.PIPE).stdout.strip()
wall = time.perf_counter_ns() - start
after = resource.getrusage(resource.RUSAGE_CHILDREN)
cpu = (after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime) * 1e9
print(wall, int(cpu), int(out) if out.isdigit() else wall)' "$@"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
seconds() { awk -v ns="$1" 'BEGIN {printf "%.3f", ns / 1e9}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

# report <name> <peer> <our samples> <their samples>: medians of wall and cpu time.
report() {
  local name=$1 peer=$2 ours=$3 theirs=$4
  local ow oc oi tw tc
  ow=$(cut -d' ' -f1 <<<"$ours" | median); oc=$(cut -d' ' -f2 <<<"$ours" | median)
  oi=$(cut -d' ' -f3 <<<"$ours" | median)
  tw=$(cut -d' ' -f1 <<<"$theirs" | median); tc=$(cut -d' ' -f2 <<<"$theirs" | median)
  printf '%-11s ours %6ss wall %6ss cpu %6ss call | %-7s %6ss wall %6ss cpu | ratio wall %s cpu %s call %s\n' \
    "$name" "$(seconds "$ow")" "$(seconds "$oc")" "$(seconds "$oi")" "$peer" "$(seconds "$tw")" \
    "$(seconds "$tc")" "$(ratio "$ow" "$tw")" "$(ratio "$oc" "$tc")" "$(ratio "$oi" "$tw")"
}

echo "runs per command: $runs (medians)"
for tree in ${TREES:-small large folders big}; do
  src="$work/$tree/Tree"
  files=$(find "$src" -type f | wc -l)
  bytes=$(du -sb "$src" | cut -f1)
  echo "tree $tree: $files files, $((bytes / 1048576)) MiB"
  ours_copy=""; cp_copy=""; cpa_copy=""; ours_zip=""; zip_zip=""
  for _ in $(seq "$runs"); do
    ours_copy+="$(run_timed "$work/out" "$driver" copy "$src" "$work/out")"$'\n'
    cp_copy+="$(run_timed "$work/out" cp -r "$src" "$work/out/Tree")"$'\n'
    cpa_copy+="$(run_timed "$work/out" cp -a "$src" "$work/out/Tree")"$'\n'
    if ((have_zip)); then
      ours_zip+="$(run_timed "$work/out" "$driver" zip "$src" "$work/out")"$'\n'
      zip_zip+="$(run_timed "$work/out" bash -c 'cd "$1" && zip -qr "$2" Tree' _ "$work/$tree" "$work/out/Tree.zip")"$'\n'
    fi
  done
  report "copy $tree" "cp -r" "${ours_copy%$'\n'}" "${cp_copy%$'\n'}"
  # cp -a keeps modes, times and attributes as our copies do; cp -r does not.
  report "copy $tree" "cp -a" "${ours_copy%$'\n'}" "${cpa_copy%$'\n'}"
  if ((have_zip)); then report "zip $tree" "zip -qr" "${ours_zip%$'\n'}" "${zip_zip%$'\n'}"; fi
  # The archives hold the same files.
  rm -rf "$work/out"; mkdir -p "$work/out"
  "$driver" zip "$src" "$work/out" >/dev/null
  ours_count=$(python3 -c 'import sys, zipfile; print(sum(not n.endswith("/") for n in zipfile.ZipFile(sys.argv[1]).namelist()))' "$work/out/Tree.zip")
  echo "  archive check: $ours_count files in ours, $files in the tree"
  rm -rf "$work/out"
done
