#!/usr/bin/env bash
# Checks that the code's folders depend on each other only as the build says they do.
#   check_layers.sh SOURCE_DIR BUILD_DIR
# First the includes, which show a reach for a type or an inline function that needs no
# symbol; then the libraries, built as shared ones that must resolve every symbol from the
# libraries they name: one that reaches into a library it does not name fails to link.
set -euo pipefail
source=$1
build=$2
cd "$source"

failed=0
# refuse FOLDER PATTERN WHY [ALLOWED]: no file of FOLDER includes a header whose path
# starts with PATTERN (an extended regular expression), but for those that ALLOWED matches.
refuse() {
    local found
    found=$(grep -rnE "^#include \"($2)" "$1" --include='*.cpp' --include='*.h' || true)
    if [[ -n ${4:-} ]]; then
        found=$(grep -vE "#include \"($4)\"" <<<"$found" || true)
    fi
    if [[ -n $found ]]; then
        echo "$1 $3:"
        echo "$found"
        failed=1
    fi
}

# The program: the clock window makes the info window and hands it what it reads of the
# clock; @kei shares the clock's Internet-time routine and nothing else of it.
refuse info "clock/|beat/" "stands on the platform alone"
refuse clock "beat/" "knows nothing of @kei"
refuse beat "clock/|info/" "takes of the clock its Internet-time routine alone" "clock/beat_text\.h"
for folder in clock info beat; do
    refuse $folder "platform/[^/\"]+/" "includes of the platform only the headers at its top"
done
refuse platform "clock/|info/|beat/" "is beneath the program"
# The tray's protocols: each knows its own folder and the icon's look, and nothing of the
# facade above them or of the other protocol.
refuse platform/tray/xembed "platform/tray/" "knows nothing of the facade or of sni/" \
    "platform/tray/(icon_look\.h|xembed/[^\"]+)"
refuse platform/tray/sni "platform/tray/" "knows nothing of the facade or of xembed/" \
    "platform/tray/(icon_look\.h|sni/[^\"]+)"
[[ $failed == 0 ]] || exit 1

cmake -S "$source" -B "$build" -DTOKIBAKO_LAYER_CHECK=ON -DTOKIBAKO_TESTS=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
# The seams that act stand on every other library of the layer; the clock window on the
# info window and the Internet-time routine, @kei's window on that routine.
cmake --build "$build" -j 4 --target platform_seams clock_window kei_window
