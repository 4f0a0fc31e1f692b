#!/bin/bash
# One command from a fresh clone to a running CIM server on the simulated array:
# installs missing Debian packages, builds, creates the user "demo" (password
# "demo") if absent and serves HTTP on 5988 and HTTPS on 5989 until Ctrl-C.
# Environment: BUILD_DIR (default <repo>/build), DEMO_PASSWORD (default demo),
# HTTP_PORT / HTTPS_PORT, ARRAY (a JSON array model instead of the embedded one).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${BUILD_DIR:-$ROOT/build}
PASSWORD=${DEMO_PASSWORD:-demo}
HTTP_PORT=${HTTP_PORT:-5988}
HTTPS_PORT=${HTTPS_PORT:-5989}
bash "$ROOT/scripts/install-deps.sh"

cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" --target orv-cimserver orv-cimuser ORV_StatsProvider \
    ORV_SiblingProviders -j"$(nproc)"

if ! "$BUILD/bin/orv-cimuser" list | grep -qx demo; then
    printf '%s\n' "$PASSWORD" | "$BUILD/bin/orv-cimuser" add demo --password-stdin
    echo "Created user demo (password: $PASSWORD)"
fi

ARGS=(--http-port "$HTTP_PORT" --https-port "$HTTPS_PORT")
[ -n "${ARRAY:-}" ] && ARGS+=(--array "$ARRAY")
cat <<TEXT

CIM server for the simulated array:
  http://localhost:$HTTP_PORT/cimom    https://localhost:$HTTPS_PORT/cimom (self-signed)
Example query (another terminal):
  wbemcli ei 'http://demo:$PASSWORD@localhost:$HTTP_PORT/root/orv:ORV_StatisticsCollection'
More examples: DEMO_PASSWORD=$PASSWORD scripts/wbemcli-examples.sh
Stop with Ctrl-C.

TEXT
exec "$BUILD/bin/orv-cimserver" "${ARGS[@]}"
