#!/usr/bin/env bash
# Times the application from its start to a command given on its command
# line having been carried out, against a minimal Qt 6 tray program with a
# command socket (bench_peer_tray_socket) doing the same: each is started
# offscreen with a fresh home and runtime folder, asked for a new file in
# an empty folder, and the time until the file appears is taken. They take
# turns, RUNS rounds (default 15); prints the medians and the median of the
# per-round ratios, the resident set half a second after the file is there
# (medians, and their ratio), the shared libraries each has mapped then, and
# its wake-ups per second (context switches of all its threads) over IDLE
# seconds (default 3) after that.
#
#   bench/app_start_command.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-15}
bin=$("$root/bench/build")
app="$bin/marrowfen"
peer="$bin/bench_peer_tray_socket"
for program in "$app" "$peer"; do [ -x "$program" ] || { echo "no $program" >&2; exit 1; }; done

work=$(mktemp -d /tmp/bench-app-start-XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
python3 - "$app" "$peer" "$work" "$runs" "${IDLE:-3}" <<'PY'
import glob, os, signal, statistics, subprocess, sys, time
app, peer, work, runs, idle = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), float(sys.argv[5])

def libraries(pid):
    names = set()
    with open(f"/proc/{pid}/maps") as maps:
        for line in maps:
            path = line.split()[-1] if len(line.split()) >= 6 else ""
            if ".so" in os.path.basename(path):
                names.add(path)
    return len(names)

def switches(pid):
    total = 0
    for status in glob.glob(f"/proc/{pid}/task/*/status"):
        try:
            with open(status) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass
    return total

def resident_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0

def start(name, run, watch_idle):
    base = os.path.join(work, f"{name}-{run}")
    home, runtime, target = (os.path.join(base, n) for n in ("home", "runtime", "target"))
    for folder in (home, runtime, target):
        os.makedirs(folder, mode=0o700)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime, LANG="C.UTF-8", HOME=home,
               XDG_CONFIG_HOME=home + "/.config", XDG_DATA_HOME=home + "/.local/share",
               XDG_CACHE_HOME=home + "/.cache")
    if name == "app":
        made = os.path.join(target, "Untitled.txt")
        command = [app, "--test-home=" + home, "marrowfen://run?action=newFile&option=txt&target=" + target]
    else:
        made = os.path.join(target, "Untitled.txt")
        command = [peer, made]
    begin = time.monotonic()
    child = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = begin + 10
    while not os.path.exists(made) and time.monotonic() < deadline:
        time.sleep(0.001)
    elapsed = (time.monotonic() - begin) * 1000
    time.sleep(0.5)
    resident = resident_kb(child.pid)
    mapped = libraries(child.pid)
    wakeups = None
    if watch_idle:
        time.sleep(1)
        before = switches(child.pid)
        time.sleep(idle)
        wakeups = (switches(child.pid) - before) / idle
    child.send_signal(signal.SIGTERM)
    child.wait(timeout=10)
    if not os.path.exists(made):
        sys.exit(f"{name}: the command was not carried out within 10 s")
    return elapsed, resident, mapped, wakeups

times = {"app": [], "peer": []}
residents = {"app": [], "peer": []}
facts = {}
for run in range(runs):
    for name in ("app", "peer"):
        elapsed, resident, mapped, wakeups = start(name, run, run == 0)
        times[name].append(elapsed)
        residents[name].append(resident)
        if run == 0:
            facts[name] = (mapped, wakeups)
ratios = [a / p for a, p in zip(times["app"], times["peer"])]
for name in ("app", "peer"):
    mapped, wakeups = facts[name]
    print(f"{name:5} start to file {statistics.median(times[name]):6.1f} ms median of {runs}; "
          f"resident {statistics.median(residents[name]) / 1024:.1f} MB; "
          f"{mapped} shared libraries mapped; {wakeups:.1f} wake-ups/s idle")
print(f"app / peer: start {statistics.median(ratios):.2f} (median of per-round ratios; goal: at most 1.1), "
      f"resident {statistics.median(residents['app']) / statistics.median(residents['peer']):.2f} "
      "(goal: at most 1.25)")
PY
