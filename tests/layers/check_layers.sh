#!/usr/bin/env bash
# Builds the platform's libraries as shared libraries that must resolve every symbol from
# the libraries they name: one that reaches into a library it does not name fails to link.
#   check_layers.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$1
build=$2
cmake -S "$source" -B "$build" -DTOKIBAKO_LAYER_CHECK=ON -DTOKIBAKO_TESTS=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
# The seams that act stand on every other library of the layer.
cmake --build "$build" -j 4 --target platform_seams
