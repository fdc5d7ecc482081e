#!/usr/bin/env bash
# Runs a test program on a private session bus with a keyring daemon of its own,
# unlocked, in a throw-away home folder, so the user's own keyring is never touched.
# Exits 77 (skipped) when no bus or keyring daemon can be started here.
set -u
program=$1
shift

for tool in dbus-run-session gnome-keyring-daemon; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: $tool is not installed; the Secret Service tests need a private keyring"
        exit 77
    fi
done

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config
export XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"

if ! dbus-run-session -- true 2>/dev/null; then
    echo "SKIPPED: a private D-Bus session cannot start on this machine"
    exit 77
fi

exec dbus-run-session -- bash -c '
    if ! printf "%s" "private-test-keyring" |
        gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; then
        echo "SKIPPED: the keyring daemon did not start on the private bus"
        exit 77
    fi
    # The daemon forks away from us; find it through the bus to end it ourselves.
    keyring=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
        awk "/uint32/ {print \$2}")
    OMBREL_PRIVATE_KEYRING=1 "$0" "$@"
    status=$?
    [ -n "$keyring" ] && kill "$keyring" 2>/dev/null
    exit $status
' "$program" "$@" 2>&1 | grep -v "Failed to set fd limit"
exit "${PIPESTATUS[0]}"
