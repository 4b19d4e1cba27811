#!/usr/bin/env python3
"""Figures of the Windows program under Wine beside the native Linux build, in
the same run: the first frame after the start, a key's echo at the title
menu's prompt, time on CPU over 10 idle seconds at that prompt, and the
sizes of the exe and the zip. Each program runs on an 80x25
pseudo-terminal; a key's echo is the time from writing a key to the first
byte written back. Run it under tests/windows/wine-run, which makes Wine's
prefix ready:

    tests/windows/wine-run DIR bench/windows_figures.py NATIVE EXE ZIP
"""
import fcntl
import os
import pty
import select
import statistics
import struct
import sys
import termios
import time


def spawn(argv):
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "xterm-256color"
        os.execvp(argv[0], argv)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd


# The game's query of the terminal, answered as xterm 379 does, as a
# terminal emulator would.
QUERY = b"\x1b[>q\x1b[>c\x1b[c"
XTERM_ANSWER = b"\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c\x1b[?64;1;2;6;9;15;18;21;22c"


def read_until(fd, needle, timeout=20.0):
    """Reads until needle is seen, answering the query; the time it took."""
    start = time.monotonic()
    seen = b""
    answered = False
    while needle not in seen:
        left = timeout - (time.monotonic() - start)
        if left <= 0:
            raise TimeoutError(needle)
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            seen += os.read(fd, 65536)
            if not answered and QUERY in seen:
                os.write(fd, XTERM_ANSWER)
                answered = True
    return time.monotonic() - start


def drain(fd, quiet=0.3):
    while select.select([fd], [], [], quiet)[0]:
        try:
            os.read(fd, 65536)
        except OSError:
            return


def cpu_nanos(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/schedstat") as f:
            total += int(f.read().split()[0])
    return total


def stop(pid, fd):
    try:
        os.kill(pid, 9)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)
    os.close(fd)


def first_frame(argv, runs):
    times = []
    for _ in range(runs):
        start = time.monotonic()
        pid, fd = spawn(argv)
        read_until(fd, b"@")
        times.append(time.monotonic() - start)
        stop(pid, fd)
    return times


def at_title_prompt(argv):
    pid, fd = spawn(argv)
    read_until(fd, b"@")
    for _ in range(2):  # Enter ends each pause of the opening
        time.sleep(0.3)
        os.write(fd, b"\r")
    read_until(fd, "Pressione o nº e ENTER :".encode())
    drain(fd)
    return pid, fd


def echoes(argv, keys):
    pid, fd = at_title_prompt(argv)
    times = []
    for i in range(keys):
        key = b"1" if i % 2 == 0 else b"\x7f"  # a digit, then Backspace
        start = time.monotonic()
        os.write(fd, key)
        select.select([fd], [], [], 5.0)  # the first byte written back
        times.append(time.monotonic() - start)
        drain(fd, 0.02)
    stop(pid, fd)
    return times


def conhosts():
    """Wine's console processes, which draw on the pseudo-terminal."""
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                if b"conhost.exe" in f.read():
                    found.append(int(entry))
        except (OSError, ValueError):
            pass
    return found


def idle_cpu(argv, seconds):
    """The game's CPU time (all its threads), and that of Wine's console."""
    pid, fd = at_title_prompt(argv)
    time.sleep(1)
    consoles = conhosts() if argv[0] == "wine" else []
    before = cpu_nanos(pid), sum(cpu_nanos(c) for c in consoles)
    time.sleep(seconds)
    after = cpu_nanos(pid), sum(cpu_nanos(c) for c in consoles)
    with open(f"/proc/{pid}/comm") as f:
        name = f.read().strip()
    stop(pid, fd)
    return after[0] - before[0], after[1] - before[1], name


def ms(seconds):
    return f"{seconds * 1000:.1f} ms"


def main():
    native, exe, zip_file = sys.argv[1:4]
    programs = {"linux": [native], "wine": ["wine", exe]}
    print(f"# {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}, nproc {os.cpu_count()}")
    for name, argv in programs.items():
        frames = first_frame(argv, 11)
        print(f"{name}\tfirst frame\tmedian {ms(statistics.median(frames))}\tmin {ms(min(frames))}"
              f"\tmax {ms(max(frames))}\t(11 starts)")
    for name, argv in programs.items():
        times = sorted(echoes(argv, 200))
        print(f"{name}\tkey echo\tmedian {ms(statistics.median(times))}\tp90 {ms(times[int(len(times) * 0.9)])}"
              f"\tmax {ms(times[-1])}\t(200 keys)")
    for name, argv in programs.items():
        game, console, process = idle_cpu(argv, 10)
        extra = f"\tWine's console {ms(console / 1e9)}" if argv[0] == "wine" else ""
        print(f"{name}\tCPU over 10 s idle at a prompt\t{process} {ms(game / 1e9)}{extra}")
    print(f"size\tkartovenza.exe\t{os.path.getsize(exe)} bytes")
    print(f"size\t{os.path.basename(zip_file)}\t{os.path.getsize(zip_file)} bytes")


if __name__ == "__main__":
    main()
