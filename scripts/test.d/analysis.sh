#!/usr/bin/env bash
# Static analysis of the project's own code, failing on any finding:
#  - clang-format --dry-run -Werror on every C++ file in the repository (tests included);
#  - clang-tidy (checks in .clang-tidy) and cppcheck on the sources of system/, control/,
#    automaton/, display/, platform/, run/, tools/ and fuzz/, compiled as the build compiles
#    them: both read the compile database of a configured build, cut down to those folders.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh
jobs=$(nproc)
build=build/analysis
own_folders="system control automaton display platform run tools fuzz"

echo "--- clang-format"
mapfile -t cxx_files < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' '*.hpp' '*.cc')
clang-format --dry-run -Werror "${cxx_files[@]}"

# Configured (not built) with clang and the fuzz targets, so that every source of the folders
# above is in the database with the flags it is compiled with.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCA32K_WERROR=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DCA32K_FUZZ=ON -DCA32K_WITH_SDL=ON -DCA32K_WITH_TERMINAL=ON \
  >/dev/null
mkdir -p "$build/own"
python3 - "$build/compile_commands.json" "$build/own/compile_commands.json" "$PWD" $own_folders <<'PY'
import json, os, sys
source, target, root, folders = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
prefixes = tuple(os.path.join(root, folder) + os.sep for folder in folders)
entries = {}
for entry in json.load(open(source)):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(prefixes):
        entries.setdefault(path, entry)  # a file built twice (the traced core) is checked once
entries = list(entries.values())
json.dump(entries, open(target, "w"), indent=1)
print(f"{len(entries)} source files of {', '.join(folders)}")
PY

echo "--- clang-tidy"
run-clang-tidy -p "$build/own" -j "$jobs" -quiet >"$build/clang-tidy.log" 2>&1 || {
  grep -E -A6 'warning:|error:' "$build/clang-tidy.log" | head -200 || true
  echo "clang-tidy: findings (all of them in $build/clang-tidy.log)"
  exit 1
}

echo "--- cppcheck"
# useStlAlgorithm: advice to turn plain loops into algorithm calls, a matter of taste here.
# analysis.cppcheck.cfg corrects what cppcheck assumes of a few C library functions.
cppcheck --project="$build/own/compile_commands.json" --std=c++20 -j "$jobs" -q \
  --library=scripts/test.d/analysis.cppcheck.cfg \
  --enable=warning,style,performance,portability --inline-suppr --error-exitcode=1 \
  --suppress=missingIncludeSystem --suppress=useStlAlgorithm \
  --template='{file}:{line}: {severity} ({id}): {message}'
echo "analysis: clean"
