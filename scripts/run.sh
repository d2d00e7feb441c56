#!/usr/bin/env bash
# Installs what the game needs, builds the game alone (not the tests) into
# build/ and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
FH_TARGETS=fernhollow-hearts ./scripts/build.sh build
exec ./build/bin/fernhollow-hearts "$@"
