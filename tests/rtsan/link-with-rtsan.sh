#!/bin/sh
# Link launcher: $1 is clang++-22, $2 the compiler CMake would link with; the rest is the
# link command line, which clang takes as it stands.
clang="$1"
shift 2
exec "$clang" -fsanitize=realtime "$@"
