#!/usr/bin/env python3
"""What the client costs at rest and in a call.

Starts the stand-in server and the real client binary on a virtual X display of its
own, drives the client with key presses and clicks (xdotool), and measures it from
/proc in three phases: the log-in screen, logged in (alice's demo account), and in the
demonstration conference with N voices. Each phase is a fresh client process, so that
one phase leaves nothing behind for the next. Prints one table per phase: the
client's CPU as a share of one core, in total and per thread (threads of one name
together), voluntary and involuntary context switches per second, threads, PSS and
private dirty memory, and the time from the start to the first window.

Sound: by default the client finds no sound server (PULSE_SERVER points nowhere) and
takes its virtual sound card; --audio pulse starts a private PulseAudio with a null
sink and a null source instead.

    bench/app/call_cost.py --voices 2 --seconds 30
    bench/app/call_cost.py --phases call --voices 6 --client-env QT_XCB_GL_INTEGRATION=none
    bench/app/call_cost.py --phases call --audio pulse --levels

Needs Xvfb, xdotool and dbus-daemon (scripts/packages/bench.txt); the client and the
server built in --build (build/default).
"""

import argparse
import math
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
# The demonstration's voices: tones far enough apart to tell them by ear.
VOICE_TONES = [330, 440, 550, 660, 770, 880, 990, 1100]
# The client's window as Xvfb places it (no window manager): its size is the client's
# own, its place the screen's top-left corner.
SCREEN = "1280x1024x24"


class BenchError(RuntimeError):
    pass


# ---------------------------------------------------------------------------
# What /proc tells of a process


@dataclass
class ThreadSample:
    name: str
    cpu_ns: int
    voluntary: int
    involuntary: int


@dataclass
class ProcessSample:
    when: float
    threads: dict = field(default_factory=dict)  # tid -> ThreadSample
    pss_kb: int = 0
    private_dirty_kb: int = 0
    rss_kb: int = 0


def read_file(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def thread_cpu_ns(task):
    # schedstat counts nanoseconds on the CPU; stat only clock ticks.
    try:
        return int(read_file(f"{task}/schedstat").split()[0])
    except (OSError, ValueError, IndexError):
        stat = read_file(f"{task}/stat")
        fields = stat[stat.rindex(")") + 2 :].split()
        return (int(fields[11]) + int(fields[12])) * 1_000_000_000 // CLOCK_TICKS


def sample(pid):
    s = ProcessSample(when=time.monotonic())
    base = f"/proc/{pid}/task"
    for tid in os.listdir(base):
        task = f"{base}/{tid}"
        try:
            name = read_file(f"{task}/comm").strip()
            status = read_file(f"{task}/status")
            voluntary = int(re.search(r"^voluntary_ctxt_switches:\s+(\d+)", status, re.M)[1])
            involuntary = int(re.search(r"^nonvoluntary_ctxt_switches:\s+(\d+)", status, re.M)[1])
            s.threads[int(tid)] = ThreadSample(name, thread_cpu_ns(task), voluntary, involuntary)
        except (OSError, TypeError):
            continue  # the thread ended while we looked
    rollup = read_file(f"/proc/{pid}/smaps_rollup")
    for key, attr in (("Pss", "pss_kb"), ("Rss", "rss_kb")):
        m = re.search(rf"^{key}:\s+(\d+) kB", rollup, re.M)
        setattr(s, attr, int(m[1]) if m else 0)
    s.private_dirty_kb = sum(int(v) for v in re.findall(r"^Private_Dirty:\s+(\d+) kB", rollup, re.M))
    return s


@dataclass
class ThreadGroup:
    name: str
    count: int = 0
    cpu: float = 0.0  # share of one core, percent
    voluntary: float = 0.0  # per second
    involuntary: float = 0.0


@dataclass
class Measurement:
    phase: str
    seconds: float
    cpu: float
    voluntary: float
    involuntary: float
    threads: int
    pss_kb: int
    private_dirty_kb: int
    rss_kb: int
    groups: list


def measure(pid, phase, seconds, profile=None):
    first = sample(pid)
    if profile:
        # perf samples the window on the CPU clock (no hardware counters needed); its
        # own cost lands in the figures, which are then not for the tables.
        subprocess.run(["perf", "record", "-q", "-e", "cpu-clock", "-F", "997", "-p", str(pid),
                        "-o", profile, "--", "sleep", str(seconds)],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    else:
        time.sleep(seconds)
    last = sample(pid)
    elapsed = last.when - first.when
    groups = {}
    for tid, now in last.threads.items():
        before = first.threads.get(tid, ThreadSample(now.name, 0, 0, 0))
        g = groups.setdefault(now.name, ThreadGroup(now.name))
        g.count += 1
        g.cpu += (now.cpu_ns - before.cpu_ns) / 1e9 / elapsed * 100
        g.voluntary += (now.voluntary - before.voluntary) / elapsed
        g.involuntary += (now.involuntary - before.involuntary) / elapsed
    ordered = sorted(groups.values(), key=lambda g: (-g.cpu, -g.voluntary, g.name))
    return Measurement(
        phase=phase,
        seconds=elapsed,
        cpu=sum(g.cpu for g in ordered),
        voluntary=sum(g.voluntary for g in ordered),
        involuntary=sum(g.involuntary for g in ordered),
        threads=len(last.threads),
        pss_kb=last.pss_kb,
        private_dirty_kb=last.private_dirty_kb,
        rss_kb=last.rss_kb,
        groups=ordered,
    )


# ---------------------------------------------------------------------------
# The processes around the client


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def free_port_range(count):
    # A run of free ports for the stand-in's conference managers, away from those the
    # kernel hands out on its own.
    for _ in range(200):
        first = 20000 + int.from_bytes(os.urandom(2), "little") % 30000
        sockets = []
        try:
            for port in range(first, first + count):
                s = socket.socket()
                sockets.append(s)
                s.bind(("127.0.0.1", port))
            return first, first + count - 1
        except OSError:
            continue
        finally:
            for s in sockets:
                s.close()
    raise BenchError("no free range of ports for the conference managers")


def wait_for_port(port, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.2):
                return
        except OSError:
            time.sleep(0.05)
    raise BenchError(f"nothing listens on port {port}")


class Processes:
    """The processes a run starts, ended in reverse order, each by its own id."""

    def __init__(self):
        self.started = []

    def start(self, args, **kwargs):
        process = subprocess.Popen(args, start_new_session=True, **kwargs)
        self.started.append(process)
        return process

    def stop(self, process, grace=5.0):
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(grace)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        if process in self.started:
            self.started.remove(process)

    def stop_all(self):
        for process in reversed(list(self.started)):
            self.stop(process)


class Session:
    """Xvfb, a private D-Bus, maybe a private PulseAudio, and the stand-in server."""

    def __init__(self, options, processes, folder):
        self.options = options
        self.processes = processes
        self.folder = folder
        self.env = {}

    def open(self):
        self._start_display()
        self._start_bus()
        self._start_sound()
        self._start_server()

    def _start_display(self):
        read, write = os.pipe()
        # -noreset: without it the server starts itself over whenever its last client
        # goes, between two clients of the run.
        self.display_log = os.path.join(self.folder, "xvfb.log")
        self.display = self.processes.start(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", SCREEN, "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write,),
            stdout=subprocess.DEVNULL,
            stderr=open(self.display_log, "w"),
        )
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            raise BenchError("Xvfb did not start")
        self.env["DISPLAY"] = f":{number}"

    def _start_bus(self):
        bus = self.processes.start(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
            text=True,
        )
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()

    def _start_sound(self):
        if self.options.audio != "pulse":
            # Nothing answers there: the client takes its virtual sound card.
            self.env["PULSE_SERVER"] = "unix:" + os.path.join(self.folder, "no-sound-server")
            return
        runtime = os.path.join(self.folder, "pulse")
        os.makedirs(runtime)
        native = os.path.join(runtime, "native")
        self.processes.start(
            [
                "pulseaudio",
                "--daemonize=no",
                "--exit-idle-time=-1",
                "-n",
                "--use-pid-file=no",
                "--disable-shm=yes",
                "--log-level=error",
                f"--load=module-native-protocol-unix socket={native} auth-anonymous=1",
                "--load=module-null-sink sink_name=bench_sink",
                "--load=module-null-source source_name=bench_source",
            ],
            env={"HOME": runtime, "XDG_RUNTIME_DIR": runtime, "PATH": "/usr/bin:/bin"},
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        self.env["PULSE_SERVER"] = "unix:" + native
        deadline = time.monotonic() + 10
        while not os.path.exists(native):
            if time.monotonic() > deadline:
                raise BenchError("the private PulseAudio did not start")
            time.sleep(0.05)

    def _start_server(self):
        self.port = self.options.port or free_port()
        first, last = free_port_range(40)
        args = [
            os.path.join(self.options.build, "server", "ombrel-server"),
            "--host",
            "127.0.0.1",
            "--port",
            str(self.port),
            "--accounts",
            os.path.join(ROOT, "server", "accounts.example.json"),
            "--conference-ports",
            f"{first}-{last}",
        ]
        for tone in VOICE_TONES[: self.options.voices]:
            args += ["--demo-voice", str(tone)]
        self.processes.start(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for_port(self.port, 10)

    def client_env(self, run):
        home = os.path.join(self.folder, run)
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "XDG_CACHE_HOME": os.path.join(home, "cache"),
            "XDG_DATA_HOME": os.path.join(home, "data"),
            "XDG_RUNTIME_DIR": os.path.join(home, "runtime"),
            # The single-instance socket lives here: no other client answers it.
            "TMPDIR": os.path.join(home, "tmp"),
            "QT_QPA_PLATFORM": "xcb",
            "LANG": "C.UTF-8",
        }
        for key in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "TMPDIR"):
            os.makedirs(env[key], mode=0o700, exist_ok=True)
        if os.getuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        env.update(self.env)
        for item in self.options.client_env:
            key, _, value = item.partition("=")
            env[key] = value
        return env


# ---------------------------------------------------------------------------
# The client and its window


class Client:
    def __init__(self, session, processes, run):
        self.session = session
        self.processes = processes
        self.env = session.client_env(run)
        self.log_path = os.path.join(session.folder, run + ".log")
        self.process = None
        self.window = None
        self.first_window_s = None

    def xdotool(self, *args, check=True):
        result = subprocess.run(
            ["xdotool", *map(str, args)],
            env={"DISPLAY": self.env["DISPLAY"], "PATH": self.env["PATH"]},
            capture_output=True,
            text=True,
        )
        if check and result.returncode != 0:
            raise BenchError(f"xdotool {' '.join(map(str, args))}: {result.stderr.strip()}")
        return result.stdout

    def start(self):
        if self.session.display.poll() is not None:
            raise BenchError(f"the virtual display ended; see {self.session.display_log}")
        binary = os.path.join(self.session.options.build, "app", "ombrel")
        log = open(self.log_path, "w")
        began = time.monotonic()
        self.process = self.processes.start(
            [binary, "--host", "127.0.0.1", "--port", str(self.session.port)],
            env=self.env,
            stdout=log,
            stderr=subprocess.STDOUT,
        )
        deadline = began + 30
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise BenchError(f"the client ended at start; see {self.log_path}")
            found = self.xdotool("search", "--onlyvisible", "--name", "Ombrel", check=False).split()
            if found:
                self.first_window_s = time.monotonic() - began
                self.window = found[0]
                return
            time.sleep(0.01)
        raise BenchError("the client showed no window")

    def geometry(self):
        out = self.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def click(self, x, y):
        wx, wy, _, _ = self.geometry()
        self.xdotool("mousemove", "--sync", wx + x, wy + y)
        self.xdotool("click", "1")

    def type(self, text):
        self.xdotool("type", "--delay", "20", text)

    def log_has(self, pattern):
        with open(self.log_path, errors="replace") as f:
            return re.search(pattern, f.read()) is not None

    def wait_for(self, what, predicate, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise BenchError(f"the client ended while waiting for {what}; see {self.log_path}")
            if predicate():
                return time.monotonic()
            time.sleep(0.01)  # the log-in's time is read at this grain
        raise BenchError(f"timed out waiting for {what}; see {self.log_path}")

    def thread_names(self):
        names = []
        for tid in os.listdir(f"/proc/{self.process.pid}/task"):
            try:
                names.append(read_file(f"/proc/{self.process.pid}/task/{tid}/comm").strip())
            except OSError:
                pass
        return names

    def stop(self):
        if self.process is not None:
            self.processes.stop(self.process)


# The places of the controls the bench presses, from the window's top-left corner,
# for the window's size: the log-in form stands at the top of the screen, its bottom
# bar ("New user", "Try it") at the bottom, and the demonstration's introduction
# popup in the middle.
def login_field(w, h):
    return w // 2, 140


def password_field(w, h):
    return w // 2, 177


def login_button(w, h):
    return w // 2, 247


def demo_button(w, h):
    return w * 3 // 4, h - 30


def demo_start_button(w, h):
    return w // 2 + 60, h // 2 + 67


def profile_file(client, options, phase):
    return os.path.join(client.session.folder, f"{phase}.perf.data") if options.perf else None


def run_login_screen(client, options):
    time.sleep(options.settle)
    return measure(client.process.pid, "log-in screen", options.seconds,
                   profile_file(client, options, "login"))


# The window takes its first clicks once it has drawn itself and looked for the server.
FIRST_CLICK_DELAY_S = 1.5


def run_logged_in(client, options):
    time.sleep(FIRST_CLICK_DELAY_S)
    _, _, w, h = client.geometry()
    client.click(*login_field(w, h))
    client.type(options.email)
    client.click(*password_field(w, h))
    client.type(options.password)
    pressed = time.monotonic()
    client.click(*login_button(w, h))
    connected = client.wait_for("the log-in", lambda: client.log_has(r"=> CONNECTED"), 30)
    time.sleep(options.settle)
    m = measure(client.process.pid, "logged in", options.seconds,
                profile_file(client, options, "loggedin"))
    m.login_s = connected - pressed
    return m


def run_call(client, options):
    time.sleep(FIRST_CLICK_DELAY_S)
    _, _, w, h = client.geometry()
    client.click(*demo_button(w, h))
    time.sleep(1.0)  # the introduction popup fades in
    client.click(*demo_start_button(w, h))
    client.wait_for("the call's media", lambda: "ombrel-rtc-net" in client.thread_names(), 30)
    time.sleep(max(options.settle, 5.0))  # the voices join and their jitter buffers settle
    recorder = start_recording(client) if options.levels else None
    m = measure(client.process.pid, f"in the call, {options.voices} voices", options.seconds,
                profile_file(client, options, "call"))
    if recorder:
        m.levels = voice_levels(*stop_recording(client, recorder), VOICE_TONES[: options.voices])
    return m


# What the private PulseAudio's null sink plays, recorded from its monitor.
def start_recording(client):
    path = os.path.join(client.session.folder, "output.raw")
    out = open(path, "wb")
    process = client.processes.start(
        ["parec", "--raw", "--format=s16le", "--rate=48000", "--channels=2",
         "--device=bench_sink.monitor"],
        env={"PULSE_SERVER": client.env["PULSE_SERVER"], "PATH": client.env["PATH"]},
        stdout=out, stderr=subprocess.DEVNULL)
    return process, out, path


def stop_recording(client, recorder):
    process, out, path = recorder
    client.processes.stop(process)
    out.close()
    with open(path, "rb") as f:
        data = f.read()
    samples = memoryview(data[: len(data) // 4 * 4]).cast("h")
    return samples[0::2], samples[1::2]


# Each voice's tone in each ear: the amplitude of its frequency (Goertzel) over the
# last ten seconds, in dB below full scale.
def voice_levels(left, right, tones, rate=48000):
    def level(channel, hz):
        n = min(len(channel), 10 * rate)
        block = channel[len(channel) - n:]
        coeff = 2 * math.cos(2 * math.pi * hz / rate)
        s1 = s2 = 0.0
        for x in block:
            s1, s2 = x + coeff * s1 - s2, s1
        power = s1 * s1 + s2 * s2 - coeff * s1 * s2
        amplitude = 2 * math.sqrt(max(power, 0.0)) / n if n else 0.0
        return 20 * math.log10(amplitude / 32768) if amplitude > 0 else float("-inf")
    return [(hz, level(left, hz), level(right, hz)) for hz in tones]


PHASES = {
    "login": ("log-in", run_login_screen),
    "loggedin": ("logged-in", run_logged_in),
    "call": ("call", run_call),
}


# ---------------------------------------------------------------------------
# The table


def print_measurement(m, first_window_s, show_threads):
    print(f"\n## {m.phase} ({m.seconds:.0f} s)")
    print(f"CPU {m.cpu:.1f} % of one core; context switches {m.voluntary:.0f}/s voluntary, "
          f"{m.involuntary:.0f}/s involuntary; {m.threads} threads; PSS {m.pss_kb / 1024:.1f} MB, "
          f"private dirty {m.private_dirty_kb / 1024:.1f} MB, RSS {m.rss_kb / 1024:.1f} MB; "
          f"first window after {first_window_s:.2f} s" +
          (f"; logged in {m.login_s:.2f} s after the click" if hasattr(m, "login_s") else ""))
    for hz, left, right in getattr(m, "levels", []):
        print(f"voice at {hz} Hz: left {left:.1f} dBFS, right {right:.1f} dBFS")
    if not show_threads:
        return
    print(f"{'thread':<18}{'n':>3}{'CPU %':>8}{'vol/s':>9}{'invol/s':>9}")
    idle = []
    for g in m.groups:
        if g.cpu < 0.005 and g.voluntary < 0.5 and g.involuntary < 0.5:
            idle.append(g.name if g.count == 1 else f"{g.name} x{g.count}")
            continue
        print(f"{g.name:<18}{g.count:>3}{g.cpu:>8.2f}{g.voluntary:>9.0f}{g.involuntary:>9.0f}")
    if idle:
        count = sum(g.count for g in m.groups if (g.name if g.count == 1 else f"{g.name} x{g.count}") in idle)
        print(f"idle ({count}): {', '.join(idle)}")


def print_summary(results):
    print("\n## summary (median of the runs)")
    print(f"{'phase':<26}{'CPU %':>7}{'vol/s':>8}{'invol/s':>8}{'threads':>8}"
          f"{'PSS MB':>8}{'dirty MB':>9}{'window s':>9}")
    for phase, runs in results.items():
        def med(f):
            return statistics.median(f(m) for m, _ in runs)
        print(f"{runs[0][0].phase:<26}{med(lambda m: m.cpu):>7.1f}{med(lambda m: m.voluntary):>8.0f}"
              f"{med(lambda m: m.involuntary):>8.0f}{med(lambda m: m.threads):>8.0f}"
              f"{med(lambda m: m.pss_kb) / 1024:>8.1f}{med(lambda m: m.private_dirty_kb) / 1024:>9.1f}"
              f"{statistics.median(w for _, w in runs):>9.2f}")


def describe_machine():
    cpu = re.search(r"^model name\s*:\s*(.*)$", read_file("/proc/cpuinfo"), re.M)
    load = read_file("/proc/loadavg").split()[:3]
    mem = re.search(r"^MemTotal:\s+(\d+)", read_file("/proc/meminfo"), re.M)
    return (f"{cpu[1] if cpu else 'unknown CPU'}, {os.cpu_count()} cores, "
            f"{int(mem[1]) // 1024 // 1024 if mem else '?'} GiB; load average {' '.join(load)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "default"))
    parser.add_argument("--voices", type=int, default=2, help="1 to 8, the mixer's limit")
    parser.add_argument("--seconds", type=float, default=30, help="measured per phase")
    parser.add_argument("--settle", type=float, default=3, help="waited before each measurement")
    parser.add_argument("--repeat", type=int, default=1, help="runs of each phase; the summary takes the median")
    parser.add_argument("--phases", default="login,loggedin,call")
    parser.add_argument("--audio", choices=("virtual", "pulse"), default="virtual")
    parser.add_argument("--port", type=int, default=0, help="the stand-in's session port (default: a free one)")
    parser.add_argument("--email", default="alice@example.org")
    parser.add_argument("--password", default="alice-demo")
    parser.add_argument("--client-env", action="append", default=[], metavar="NAME=VALUE",
                        help="more environment for the client, e.g. QT_XCB_GL_INTEGRATION=none")
    parser.add_argument("--no-threads", action="store_true", help="leave out the table of threads")
    parser.add_argument("--keep", action="store_true", help="keep the run's folder (logs) and name it")
    parser.add_argument("--perf", action="store_true",
                        help="profile each window with perf into the kept folder (PHASE.perf.data)")
    parser.add_argument("--levels", action="store_true",
                        help="in the call, record the output (needs --audio pulse) and print each "
                             "voice's level in either ear")
    options = parser.parse_args()
    if options.levels and options.audio != "pulse":
        parser.error("--levels records the private PulseAudio's output: add --audio pulse")
    if options.perf:
        options.keep = True
    if not 1 <= options.voices <= 8:
        parser.error("--voices takes 1 to 8")
    phases = [p.strip() for p in options.phases.split(",") if p.strip()]
    for p in phases:
        if p not in PHASES:
            parser.error(f"unknown phase {p}; the phases are {', '.join(PHASES)}")
    for tool in ("Xvfb", "xdotool", "dbus-daemon"):
        if shutil.which(tool) is None:
            sys.exit(f"call_cost: {tool} is missing (scripts/setup installs it)")

    # A binary just built is partly dirty in the page cache, which /proc counts as the
    # process's private dirty memory until it reaches the disk.
    os.sync()
    print(f"# the client's cost: {describe_machine()}")
    print(f"# {options.voices} voices, {options.seconds:.0f} s a phase, audio {options.audio}"
          + (f", client env {' '.join(options.client_env)}" if options.client_env else ""))
    folder = tempfile.mkdtemp(prefix="ombrel-call-cost-")
    processes = Processes()
    results = {}
    try:
        session = Session(options, processes, folder)
        session.open()
        for r in range(options.repeat):
            for p in phases:
                name, run = PHASES[p]
                client = Client(session, processes, f"{name}-{r}")
                client.start()
                try:
                    m = run(client, options)
                finally:
                    client.stop()
                results.setdefault(p, []).append((m, client.first_window_s))
                print_measurement(m, client.first_window_s, not options.no_threads)
        if options.repeat > 1:
            print_summary(results)
    except BenchError as error:
        print(f"call_cost: {error}", file=sys.stderr)
        options.keep = True
        return 1
    finally:
        processes.stop_all()
        if options.keep:
            print(f"# logs in {folder}", file=sys.stderr)
        else:
            shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
