#!/usr/bin/env bash
# Times the application from its start to a command given on its command
# line having been carried out: `marrowfen <command URL>` is started
# offscreen with a fresh home and runtime folder, asked for a new text file
# in an empty folder, and the time until "Untitled.txt" appears there is
# taken. RUNS starts (default 9); prints each and the median in ms.
#
#   bench/app_start_command.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-9}
bin=$("$root/bench/build")
app="$bin/marrowfen"
[ -x "$app" ] || { echo "no $app" >&2; exit 1; }

work=$(mktemp -d /tmp/bench-app-start-XXXXXX)
trap 'rm -rf "$work"' EXIT

python3 - "$app" "$work" "$runs" <<'PY'
import os, signal, statistics, subprocess, sys, time
app, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
times = []
for run in range(runs):
    base = os.path.join(work, str(run))
    home, runtime, target = (os.path.join(base, n) for n in ("home", "runtime", "target"))
    for folder in (home, runtime, target):
        os.makedirs(folder, mode=0o700)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime, LANG="C.UTF-8", HOME=home,
               XDG_CONFIG_HOME=home + "/.config", XDG_DATA_HOME=home + "/.local/share",
               XDG_CACHE_HOME=home + "/.cache")
    url = "marrowfen://run?action=newFile&option=txt&target=" + target
    made = os.path.join(target, "Untitled.txt")
    start = time.monotonic()
    child = subprocess.Popen([app, "--test-home=" + home, url], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = start + 10
    while not os.path.exists(made) and time.monotonic() < deadline:
        time.sleep(0.002)
    elapsed = (time.monotonic() - start) * 1000
    child.send_signal(signal.SIGTERM)
    child.wait(timeout=10)
    if not os.path.exists(made):
        print(f"run {run + 1}: the command was not carried out within 10 s")
        sys.exit(1)
    times.append(elapsed)
    print(f"run {run + 1}: {elapsed:.0f} ms")
print(f"median: {statistics.median(times):.0f} ms over {runs} starts (goal: under 500 ms)")
PY
