#!/usr/bin/env bash
# Runs the end-to-end suite against the built program on a private X server.
#   tests/e2e/run.sh [path/to/ledgrin [test files...]]   (default: build/ledgrin, every test)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
binary="$(realpath "${1:-$here/../../build/ledgrin}")"
if [ ! -x "$binary" ]; then
  echo "run.sh: the program is not built: $binary" >&2
  exit 1
fi
for tool in Xvfb WebKitWebDriver xdotool node; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing (make deps installs it)" >&2; exit 1; }
done
cd "$here"
[ -d node_modules ] || npm ci --no-audit --no-fund

# A display number of its own: Xvfb picks a free one and tells it on a pipe.
# -noreset: by default the server resets when its last client leaves, and a
# program starting during that reset cannot open the display.
displayfile="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$displayfile" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$displayfile"' EXIT
for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.05; done
[ -s "$displayfile" ] || { echo "run.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(tr -d '\n' <"$displayfile")"

export LEDGRIN_BINARY="$binary"
# No session bus: the lock file keeps one copy running, and a test run
# never meets a copy of the user's.
export DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent"
export NO_AT_BRIDGE=1
export GDK_BACKEND=x11
shift || true
if [ "$#" -gt 0 ]; then files=("$@"); else files=(tests/*.test.mjs); fi
node --test --test-concurrency=1 "${files[@]}"
