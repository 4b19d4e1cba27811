#!/usr/bin/env python3
"""Many concurrent ssh sessions of the game on a few cores.

Starts a private OpenSSH sshd on 127.0.0.1 (its own host key, configuration
and port in a scratch folder, pinned to CORES with sched_setaffinity, which
its sessions inherit) whose ForceCommand is the game,
then the same with `cat` as the ForceCommand: the floor that sshd and a
pseudo-terminal cost by themselves. For each, SESSIONS clients (ssh -tt on
80x25 pseudo-terminals of their own, not pinned) log in and wait at the first
prompt; then every client types a key every 100 ms for 10 s, a letter and a
Backspace in turn, and times each key to the first byte that comes back.

Rows of bench/run-all's table on standard output (figure, measured, budget,
ratio, verdict; tab-separated): memory per session (the proportional set size
of the session's sshd processes and of the game, summed over all sessions and
divided by their number, then the same with the resident set size, which
counts shared pages once per process), the pinned cores' CPU spent while typing
(the time on CPU that /proc/PID/schedstat counts in nanoseconds, of sshd and
every session process, which clock ticks would miss for short runs), and the
99th percentile of key to echo, each beside the cat floor.

The sessions log in to a throwaway system account made for the run and
removed after it, as a hosted game's players do, so that each session costs
what it costs there: sshd's privileged monitor and the account's own sshd
process (a root login, or an sshd not run by root, has only one). So it
needs root, and exits with 77 without it.

The game and the cat floor are measured in turn, RUNS times each (the one
first in a run goes second in the next, so that a machine's drift falls on
both), and each figure is the median of its runs, with the spread (the
lowest and highest run) beside the key to echo and the CPU, which move most
from run to run on a shared machine.

Usage: bench/ssh_sessions.py GAME [SESSIONS] [CORES] [RUNS]   (100, 0,1 and 5 unless given)
"""

import fcntl
import os
import pty
import random
import selectors
import shutil
import signal
import statistics
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import time

TYPING_SECONDS = 10.0
KEY_PERIOD = 0.1


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_sshd(scratch, settings, cores=None, who="ssh_sessions"):
    """A private sshd on 127.0.0.1, its keys and files in scratch, pinned to
    cores where given; settings come first, since sshd keeps the first value
    it reads for most keywords. Returns it and its port once it answers."""
    port = free_port()
    config = os.path.join(scratch, "sshd_config")
    with open(config, "w") as f:
        f.write("\n".join(settings) + f"""
ListenAddress 127.0.0.1
Port {port}
HostKey {scratch}/host_key
PidFile {scratch}/sshd.pid
AuthorizedKeysFile {scratch}/authorized_keys
UsePAM no
StrictModes no
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
DisableForwarding yes
""")
    log_name = os.path.join(scratch, "sshd.log")
    with open(log_name, "w") as log:
        sshd = subprocess.Popen(["/usr/sbin/sshd", "-D", "-e", "-f", config], stderr=log,
                                preexec_fn=(lambda: os.sched_setaffinity(0, cores)) if cores else None)
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return sshd, port
        except OSError:
            time.sleep(0.1)
    sshd.kill()
    with open(log_name) as log:
        sys.exit(f"{who}: sshd did not start: {log.read()}")


class Client:
    def __init__(self, scratch, port, account):
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.process = subprocess.Popen(
            ["ssh", "-tt", "-F", "none", "-i", f"{scratch}/client_key", "-p", str(port),
             "-o", "BatchMode=yes", "-o", "StrictHostKeyChecking=no",
             "-o", f"UserKnownHostsFile={scratch}/known_hosts", "-o", "LogLevel=ERROR",
             f"{account}@127.0.0.1"],
            stdin=slave, stdout=slave, stderr=slave, start_new_session=True)
        os.close(slave)
        os.set_blocking(self.master, False)
        self.seen = b""
        self.sent_at = None
        self.latencies = []
        self.keys = 0

    def read(self, now):
        try:
            data = os.read(self.master, 65536)
        except (BlockingIOError, OSError):
            return
        if self.sent_at is not None and data:
            self.latencies.append(now - self.sent_at)
            self.sent_at = None
        if len(self.seen) < 100000:
            self.seen += data

    def type_key(self, now):
        self.keys += 1
        os.write(self.master, b"x" if self.keys % 2 else b"\x7f")
        self.sent_at = now


def stat_fields(pid):
    """The fields of /proc/PID/stat after the command's name (the state
    first); OSError once the process is gone."""
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()


def descendants(root):
    children = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                children.setdefault(int(stat_fields(name)[1]), []).append(int(name))
            except OSError:
                pass
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        for child in children.get(pid, []):
            found.append(child)
            todo.append(child)
    return found


def memory_kib(pid):
    """(PSS, RSS) of a process in KiB; (0, 0) once it is gone."""
    sizes = {}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                key, _, rest = line.partition(":")
                if key in ("Pss", "Rss"):
                    sizes[key] = int(rest.split()[0])
    except OSError:
        pass
    return sizes.get("Pss", 0), sizes.get("Rss", 0)


def is_sshd(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip() == "sshd"
    except OSError:
        return False


def cpu_seconds(pids):
    """Time on CPU of the processes, from the first field of their
    /proc/PID/schedstat (nanoseconds); a process gone counts nothing."""
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/schedstat") as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total / 1e9


def measure(scratch, account, command, ready, sessions, cores):
    """Returns the memory per session in KiB ({"sshd", "command", "rss"}), the
    CPU share of the cores in % (all, and the forced commands' part) and the
    echo latencies in s."""
    sshd, port = start_sshd(scratch, ["MaxStartups 200:30:300", "PermitTunnel no", "PermitUserRC no",
                                      f"ForceCommand {command}"], cores)
    clients = []
    selector = selectors.DefaultSelector()

    def pump(timeout):
        """Reads what the clients have to read, waiting up to timeout s."""
        for key, _ in selector.select(timeout):
            key.data.read(time.monotonic())

    try:
        # Logins in waves of ten, so that sshd's unauthenticated connections
        # stay few.
        for wave in range(0, sessions, 10):
            for _ in range(min(10, sessions - wave)):
                client = Client(scratch, port, account)
                clients.append(client)
                selector.register(client.master, selectors.EVENT_READ, client)
            time.sleep(0.3)
        deadline = time.monotonic() + 90
        while not all(ready(c) for c in clients):
            if time.monotonic() > deadline:
                raise SystemExit(f"ssh_sessions: {sum(not ready(c) for c in clients)} sessions never reached a prompt")
            pump(0.1)
        time.sleep(1)
        pump(0)
        pids = descendants(sshd.pid)
        memory = {"sshd": 0, "command": 0, "rss": 0}
        for pid in pids:
            pss, rss = memory_kib(pid)
            memory["sshd" if is_sshd(pid) else "command"] += pss / sessions
            memory["rss"] += rss / sessions
        for c in clients:
            c.latencies.clear()
        commands = [pid for pid in pids if not is_sshd(pid)]
        cpu_before = cpu_seconds([sshd.pid] + pids), cpu_seconds(commands)
        start = time.monotonic()
        next_key = {c: start + random.uniform(0, KEY_PERIOD) for c in clients}
        while (now := time.monotonic()) < start + TYPING_SECONDS:
            for c in clients:
                if now >= next_key[c] and c.sent_at is None:
                    c.type_key(now)
                    next_key[c] += KEY_PERIOD
            pump(max(0.0, min(next_key.values()) - time.monotonic()))
        # Let the last keys' echoes arrive.
        end_wait = time.monotonic() + 1
        while time.monotonic() < end_wait and any(c.sent_at is not None for c in clients):
            pump(0.05)
        wall = time.monotonic() - start
        cpu = cpu_seconds([sshd.pid] + pids) - cpu_before[0], cpu_seconds(commands) - cpu_before[1]
        latencies = [t for c in clients for t in c.latencies]
        return memory, [100 * seconds / (wall * len(cores)) for seconds in cpu], latencies
    finally:
        # sshd's session processes are not in its process group: each is
        # stopped by its own id.
        sessions_left = descendants(sshd.pid)
        for c in clients:
            c.process.kill()
        for c in clients:
            c.process.wait()
            os.close(c.master)
        for pid in sessions_left:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        sshd.terminate()
        sshd.wait()


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def hold_run_sshd():
    """sshd's privilege separation folder, which its service makes (a machine
    that does not run the service lacks it), held with a shared lock as the
    hosting test holds it, so that a run beside this one keeps it. Returns
    the folder's descriptor and whether this run made it."""
    made = False
    for _ in range(5):
        try:
            os.mkdir("/run/sshd", 0o755)
            made = True
        except FileExistsError:
            pass
        fd = os.open("/run/sshd", os.O_RDONLY)
        fcntl.flock(fd, fcntl.LOCK_SH)
        try:
            if os.path.samestat(os.fstat(fd), os.stat("/run/sshd")):
                return fd, made
        except FileNotFoundError:
            pass
        os.close(fd)
    sys.exit("ssh_sessions: /run/sshd cannot be held")


def release_run_sshd(fd, made):
    """Removes the folder this run made, once no other run holds it (for at
    most 150 s)."""
    for _ in range(1500 if made else 0):
        try:
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            time.sleep(0.1)
            continue
        try:
            os.rmdir("/run/sshd")
        except OSError:
            pass
        break
    os.close(fd)


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    game = os.path.abspath(sys.argv[1])
    sessions = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    cores = {int(c) for c in (sys.argv[3] if len(sys.argv) > 3 else "0,1").split(",")}
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    if os.getuid() != 0:
        print("ssh_sessions: skipped: needs root, for sshd's privilege separation and a throwaway account",
              file=sys.stderr)
        sys.exit(77)
    # A stop asked for still removes the account and the scratch folder.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    scratch = tempfile.mkdtemp(prefix="kart-ssh-bench-")
    run_sshd, made_run_sshd = hold_run_sshd()
    account = f"kartbench{os.getpid()}"
    subprocess.run(["useradd", "--system", "--user-group", "--no-create-home", "--home-dir", scratch,
                    "--shell", "/bin/sh", "--password", "*", account], check=True)
    try:
        # The account reads its keys and the game, and writes its careers.
        os.chmod(scratch, 0o755)
        shutil.copy(game, f"{scratch}/kartovenza")
        os.makedirs(f"{scratch}/careers")
        shutil.chown(f"{scratch}/careers", account, account)
        subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", f"{scratch}/host_key"], check=True)
        subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", f"{scratch}/client_key"], check=True)
        shutil.copy(f"{scratch}/client_key.pub", f"{scratch}/authorized_keys")
        # One career file per session, named by the session's own shell.
        os.chmod(f"{scratch}/authorized_keys", 0o644)
        play = f'exec {scratch}/kartovenza --career "{scratch}/careers/$$.txt"'
        def game_ready(c):
            return b"ENTER :" in c.seen
        # cat echoes through the terminal's own line discipline: ready once a
        # probe key comes back.
        def cat_ready(c):
            if b"x" in c.seen:
                return True
            if c.sent_at is None or time.monotonic() - c.sent_at > 0.5:
                c.type_key(time.monotonic())
            return False
        game_runs, cat_runs = [], []
        for run in range(runs):
            order = [(game_runs, play, game_ready), (cat_runs, "exec cat", cat_ready)]
            for figures, command, ready in order if run % 2 == 0 else reversed(order):
                figures.append(measure(scratch, account, command, ready, sessions, cores))
    finally:
        # The account goes once its last process has.
        for _ in range(50):
            if subprocess.run(["pgrep", "-u", account], stdout=subprocess.DEVNULL).returncode != 0:
                break
            time.sleep(0.1)
        subprocess.run(["userdel", account], check=False)
        shutil.rmtree(scratch, ignore_errors=True)
        release_run_sshd(run_sshd, made_run_sshd)

    where = f"{sessions} ssh sessions on {len(cores)} cores"

    def medians(figures):
        """The median run's memory, CPU and p99 (each its own median), and
        the CPU's and the p99's lowest and highest."""
        memory = {k: statistics.median(f[0][k] for f in figures) for k in figures[0][0]}
        cpu = [statistics.median(f[1][i] for f in figures) for i in range(2)]
        p99s = [percentile(f[2], 0.99) * 1000 for f in figures]
        cpus = [f[1][0] for f in figures]
        return memory, cpu, statistics.median(p99s), (min(cpus), max(cpus)), (min(p99s), max(p99s))

    memory, cpu, p99, cpu_range, p99_range = medians(game_runs)
    floor_memory, floor_cpu, floor_p99, floor_cpu_range, floor_p99_range = medians(cat_runs)
    spread = f"median of {runs}"
    pss, floor_pss = memory["sshd"] + memory["command"], floor_memory["sshd"] + floor_memory["command"]
    rows = [
        (f"ssh: {where}, memory per session, PSS (sshd + game)",
         f"{pss:.0f} KiB ({memory['sshd']:.0f} + {memory['command']:.0f})",
         f"(reported) cat floor {floor_pss:.0f} KiB ({floor_memory['sshd']:.0f} + {floor_memory['command']:.0f})",
         f"{pss / floor_pss:.2f}"),
        (f"ssh: {where}, memory per session, RSS (sshd + game)", f"{memory['rss']:.0f} KiB",
         f"(reported) cat floor {floor_memory['rss']:.0f} KiB", f"{memory['rss'] / floor_memory['rss']:.2f}"),
        (f"ssh: {where}, 10 keys/s each: CPU (sshd + game), {spread}",
         f"{cpu[0]:.1f} % ({cpu[0] - cpu[1]:.1f} + {cpu[1]:.1f}), runs {cpu_range[0]:.1f}-{cpu_range[1]:.1f}",
         f"(reported) cat floor {floor_cpu[0]:.1f} % ({floor_cpu[0] - floor_cpu[1]:.1f} + {floor_cpu[1]:.1f}), "
         f"runs {floor_cpu_range[0]:.1f}-{floor_cpu_range[1]:.1f}",
         f"{cpu[0] / floor_cpu[0]:.2f}" if floor_cpu[0] else "-"),
        (f"ssh: {where}, key to echo, 99th percentile, {spread}",
         f"{p99:.2f} ms, runs {p99_range[0]:.2f}-{p99_range[1]:.2f}",
         f"(reported) cat floor {floor_p99:.2f} ms, runs {floor_p99_range[0]:.2f}-{floor_p99_range[1]:.2f}",
         f"{p99 / floor_p99:.2f}"),
    ]
    for figure, measured, budget, ratio in rows:
        print(f"{figure}\t{measured}\t{budget}\t{ratio}\t-")


if __name__ == "__main__":
    main()
