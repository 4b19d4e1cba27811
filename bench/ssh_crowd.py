#!/usr/bin/env python3
"""Logins that get through while a crowd stalls ssh connections.

Starts a private OpenSSH sshd on 127.0.0.1 with the server-wide lines of the
hosting guide's kartovenza.conf (MaxStartups, PerSourceMaxStartups,
PerSourceNetBlockSize, LoginGraceTime), or with the lines given in
--settings, and a forced command that only says it got through. For each
crowd, every stalling address (127.0.0.2 and up; the whole 127/8 is this
host's) keeps opening connections that never send a byte, 6 at a time,
opening a new one 50 ms after sshd drops one; once the crowd holds all it
can (2 s, then on while what it holds grows, up to 15 s), a player logs in 20 times, one after another, from 127.0.0.1, which
stalls nothing (or, for the shared address, from 127.0.0.1 while it stalls
3 of its own, as a player behind the crowd's NAT would). Last, over IPv6,
256 addresses, one in each /64 of one /56 (a site's block), stall, and the
player logs in from ::1. A login counts when the forced command's word
comes back within 10 s. The run has a network namespace of its own, where
those addresses are.

Rows of bench/run-all's table on standard output (figure, measured, budget,
ratio, verdict; tab-separated): logins through under each crowd, with the
stalled connections sshd held meanwhile and what its processes for them
cost (the proportional set size of every process below the listener, from
/proc/PID/smaps_rollup, at the same moment). The budget, 19 of 20 from a clean
address while 34 addresses stall, is the one the hosting test checks.

Needs root (sshd logs in the current user with its key); exits with 77
without it or without sshd.

Usage: bench/ssh_crowd.py [--settings FILE] [--label TEXT] [GUIDE]
  GUIDE: doc/hosting.md (the repository's, unless given)
  CROWDS="34clean 256ipv6" (of 1clean 4clean 34clean 200clean 1shared
  256ipv6) runs only those; CROWD_DEBUG=1 shows sshd's log and the logins'
  errors.
"""

import os
import re
import resource
import selectors
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

# sshd's privilege separation folder, held as the hosting test and the
# sessions benchmark hold it.
from ssh_sessions import hold_run_sshd, release_run_sshd, start_sshd

PER_ADDRESS = 6
LOGINS = 20
CROWDS = [(1, "clean"), (4, "clean"), (34, "clean"), (200, "clean"), (1, "shared"), (256, "ipv6")]
if os.environ.get("CROWDS"):
    CROWDS = [c for c in CROWDS if f"{c[0]}{c[1]}" in os.environ["CROWDS"].split()]
# The IPv6 crowd: one address in each /64 of one /56, as one site's block.
IPV6_CROWD = [f"fd00:0:0:ff{i:02x}::1" for i in range(256)]


def private_network():
    """This process and its children in a network namespace of their own,
    with its loopback up and the IPv6 crowd's addresses on it: no other
    program's ports or addresses mix with the run's. Without one (a
    container that forbids it, no `ip`), the run stays on the machine's
    loopback, without the IPv6 crowd: returns whether it has one."""
    import ctypes
    if ctypes.CDLL(None, use_errno=True).unshare(0x40000000) != 0:  # CLONE_NEWNET
        print(f"ssh_crowd: no network namespace ({os.strerror(ctypes.get_errno())}): no IPv6 crowd",
              file=sys.stderr)
        return False
    commands = "".join(f"address add {a}/64 dev lo nodad\n" for a in IPV6_CROWD)
    try:
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
        subprocess.run(["ip", "-6", "-batch", "-"], input=commands, text=True, check=True)
    except (OSError, subprocess.CalledProcessError) as e:
        sys.exit(f"ssh_crowd: the network namespace's loopback cannot be set up: {e}")
    return True
BUDGET = (34, 19)  # addresses stalling, logins of LOGINS through


def guide_settings(guide):
    """The server-wide lines of the guide's kartovenza.conf: those before its Match."""
    text = open(guide).read()
    block = text.split("<!-- kartovenza.conf -->", 1)[1].split("```", 2)[1]
    lines = []
    for line in block.splitlines()[1:]:
        if line.startswith("Match"):
            break
        if line.strip():
            lines.append(line.strip())
    return lines


class Crowd:
    """Stalled connections from some addresses, each refilled once dropped."""

    def __init__(self, port, addresses):
        self.port, self.addresses = port, addresses
        self.selector = selectors.DefaultSelector()
        self.held = {}  # socket: whether sshd's banner came
        self.refill = []  # (when, address)
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run)

    def open(self, address):
        s = socket.socket(socket.AF_INET6 if ":" in address else socket.AF_INET)
        s.setblocking(False)
        try:
            s.bind((address, 0))
            s.connect_ex(("::1" if ":" in address else "127.0.0.1", self.port))
        except OSError:
            s.close()
            self.refill.append((time.monotonic() + 0.05, address))
            return
        self.held[s] = False
        self.selector.register(s, selectors.EVENT_READ, address)

    def run(self):
        for address in self.addresses:
            for _ in range(PER_ADDRESS):
                self.open(address)
        while not self.stop.is_set():
            for key, _ in self.selector.select(0.05):
                s = key.fileobj
                try:
                    data = s.recv(256)
                except OSError:
                    data = b""
                # sshd says "Exceeded MaxStartups" to one it drops, then closes it.
                if data.startswith(b"SSH-"):
                    self.held[s] = True
                if data:
                    continue
                self.selector.unregister(s)
                del self.held[s]
                s.close()
                self.refill.append((time.monotonic() + 0.05, key.data))
            now = time.monotonic()
            due = [a for when, a in self.refill if when <= now]
            self.refill = [(when, a) for when, a in self.refill if when > now]
            for address in due:
                self.open(address)
        for s in list(self.held):
            s.close()

    def banners(self):
        return sum(self.held.values())


def descendants(root):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(parent, []).append(int(entry))
    found, todo = [], [root]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def pss_kib(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                total += sum(int(line.split()[1]) for line in f if line.startswith("Pss:"))
        except OSError:
            pass
    return total


def login(port, key, source):
    try:
        out = subprocess.run(
            ["ssh", "-F", "none", "-i", key, "-o", "BatchMode=yes", "-o", "StrictHostKeyChecking=no",
             "-o", "UserKnownHostsFile=/dev/null", "-o", "LogLevel=ERROR", "-o", "ConnectTimeout=10",
             "-b", source, "-p", str(port), "-T", f"root@{'::1' if ':' in source else '127.0.0.1'}"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=sys.stderr if os.environ.get("CROWD_DEBUG") else subprocess.DEVNULL, timeout=10).stdout
    except subprocess.TimeoutExpired:
        return False
    return out.strip() == b"through"


def main():
    args = sys.argv[1:]
    settings_file = label = None
    while args and args[0].startswith("--"):
        option, value, args = args[0], args[1], args[2:]
        if option == "--settings":
            settings_file = value
        elif option == "--label":
            label = value
        else:
            sys.exit(__doc__)
    if os.geteuid() != 0 or not os.path.exists("/usr/sbin/sshd"):
        print("ssh_crowd: skipped: needs root and openssh-server", file=sys.stderr)
        sys.exit(77)
    guide = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "doc", "hosting.md")
    settings = ([l.strip() for l in open(settings_file) if l.strip()] if settings_file
                else guide_settings(guide))
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 8192), hard))
    crowds = CROWDS if private_network() else [c for c in CROWDS if c[1] != "ipv6"]
    run_sshd, made_run_sshd = hold_run_sshd()
    scratch = tempfile.mkdtemp(prefix="ssh_crowd.")
    try:
        subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", f"{scratch}/host_key"], check=True)
        subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", f"{scratch}/key"], check=True)
        shutil.copy(f"{scratch}/key.pub", f"{scratch}/authorized_keys")
        sshd, port = start_sshd(scratch, settings + ["ListenAddress [::1]", "ForceCommand echo through"],
                                who="ssh_crowd")
        try:
            print(f"ssh_crowd: {label or 'the guide'}: {'; '.join(settings)}", file=sys.stderr)
            for count, kind in crowds:
                if kind == "shared":
                    addresses, source = ["127.0.0.1"], "127.0.0.1"
                elif kind == "ipv6":
                    addresses, source = IPV6_CROWD, "::1"
                else:
                    addresses = [f"127.0.0.{2 + i}" for i in range(count)]
                    source = "127.0.0.1"
                crowd = Crowd(port, addresses)
                crowd.thread.start()
                # Until the crowd holds all it can: 2 s, then on while what
                # it holds still grows, up to 15 s.
                time.sleep(2)
                for _ in range(13):
                    before = crowd.banners()
                    time.sleep(1)
                    if crowd.banners() <= before:
                        break
                memory = pss_kib(descendants(sshd.pid))
                through = sum(login(port, f"{scratch}/key", source) for _ in range(LOGINS))
                held = crowd.banners()
                crowd.stop.set()
                crowd.thread.join()
                time.sleep(1)  # the dropped crowd's sshd processes end
                what = ("logins from an address that stalls too" if kind == "shared" else
                        "logins over IPv6 while 256 addresses of one /56 stall" if kind == "ipv6" else
                        f"logins from a clean address while {count} "
                        f"{'addresses stall' if count > 1 else 'address stalls'}")
                figure = f"ssh crowd{', ' + label if label else ''}: {what}"
                measured = f"{through} of {LOGINS} ({held} stalled held, {memory // 1024} MiB)"
                if kind == "clean" and count == BUDGET[0]:
                    budget = f">= {BUDGET[1]} of {LOGINS}"
                    verdict = "ok" if through >= BUDGET[1] else "over"
                else:
                    budget, verdict = "(reported)", "-"
                print(f"{figure}\t{measured}\t{budget}\t{through / LOGINS:.2f}\t{verdict}", flush=True)
        finally:
            # Its connections' processes, which leave its process group, by their ids.
            children = subprocess.run(["pgrep", "-P", str(sshd.pid)], stdout=subprocess.PIPE,
                                      text=True).stdout.split()
            if os.environ.get("CROWD_DEBUG"):
                print(open(os.path.join(scratch, "sshd.log")).read()[-3000:], file=sys.stderr)
            if sshd.poll() is not None:
                sys.exit("ssh_crowd: sshd ended: " + open(os.path.join(scratch, "sshd.log")).read()[-2000:])
            sshd.terminate()
            sshd.wait()
            for pid in children:
                try:
                    os.kill(int(pid), 15)
                except OSError:
                    pass
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
        release_run_sshd(run_sshd, made_run_sshd)


if __name__ == "__main__":
    main()
