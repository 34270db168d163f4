#!/usr/bin/env bash
# The run and CI scripts as a new user and a CI service call them, in a copy
# of the tree's scripts with stand-ins on PATH for everything they reach
# outside: the package tools (apt-get fails as with the package archive
# unreachable; the real one is never called), the desktop's file-type query,
# cmake and ctest (they record their arguments; the "built" program records
# how it was started). Nothing is installed or built.
#   scripts_test.sh CASE    runs one case; fails with a message
set -euo pipefail
source_root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# The tree: its scripts, CI script and README, nothing else.
tree=$work/tree
mkdir -p "$tree/scripts" "$tree/.ci"
cp "$source_root"/scripts/* "$tree/scripts/"
cp "$source_root/.ci/run" "$tree/.ci/run"
cp "$source_root/README.md" "$tree/"

bin=$work/bin
export LOG=$work/log
mkdir -p "$bin" "$LOG"
stub() { printf '#!/usr/bin/env bash\n%s\n' "$2" > "$bin/$1"; chmod +x "$bin/$1"; }
# Every project package counts as installed except the spreadsheet program
# and what registers it.
stub dpkg-query 'case "${@: -1}" in gnumeric|desktop-file-utils) exit 1 ;; *) echo "install ok installed" ;; esac'
stub apt-get 'echo "$*" >> "$LOG/apt-get"; echo "E: Failed to fetch the package lists" >&2; exit 100'
stub sudo 'exec "$@"'
# The desktop names the program of $XLSX_DEFAULT for .xlsx files, or none.
stub xdg-mime 'echo "$*" >> "$LOG/xdg-mime"; if [ "$1" = query ]; then echo "${XLSX_DEFAULT:-}"; fi'
# The "built" program records where it was started and the DRQ.ini beside it.
stub program 'echo "$(basename "$0") $PWD" >> "$LOG/started"
if [ -e "$(dirname "$0")/DRQ.ini" ]; then cat "$(dirname "$0")/DRQ.ini" > "$LOG/settings"; fi'
# cmake configures silently; a build makes both programs.
stub cmake 'echo "$*" >> "$LOG/cmake"
if [ "$1" = --build ]; then mkdir -p "$2"; for p in VXL DRQ; do cp "$(dirname "$0")/program" "$2/$p"; done; fi'
stub ctest 'echo "$*" >> "$LOG/ctest"'
stub clang-format 'exit 0'
stub git 'exit 0'
export PATH="$bin:$PATH"
unset CI

# The example DRQ.ini the README shows under the full edition's settings.
readme_example() {
  awk '/keeps its settings in `DRQ.ini`/ {found=1} found && /^```ini/ {inside=1; next}
       inside && /^```/ {exit} inside {print}' "$tree/README.md"
}

case "${1:-}" in
run_without_archive)
  # The archive is unreachable: the spreadsheet program cannot be added. The
  # run says so in one line, builds only VXL and starts it.
  mkdir -p "$tree/build"
  caller=$work/caller
  mkdir -p "$caller"
  (cd "$caller" && "$tree/scripts/run") > "$LOG/out" 2> "$LOG/err" || fail "scripts/run ended with $?: $(cat "$LOG/err")"
  [ -s "$LOG/apt-get" ] || fail "apt-get was not asked for the spreadsheet program"
  [ "$(grep -ci 'gnumeric' "$LOG/err")" -eq 1 ] || fail "not one line about the spreadsheet program: $(cat "$LOG/err")"
  ! grep -q '^E:' "$LOG/err" "$LOG/out" || fail "apt-get's own errors were shown: $(cat "$LOG/err")"
  ! grep -q '^default ' "$LOG/xdg-mime" || fail "a default was set without a program installed"
  grep -qx -- '--build build --target VXL' "$LOG/cmake" || fail "the build was not only VXL's: $(cat "$LOG/cmake")"
  [ "$(cat "$LOG/started")" = "VXL $caller" ] || fail "VXL was not started in the caller's directory: $(cat "$LOG/started" 2>/dev/null)"
  ;;
run_places_example_settings)
  # A first run puts the README's example beside the program; a later run,
  # or a file the user has there, is kept as it is. DRQ gets none.
  export XLSX_DEFAULT=gnumeric.desktop
  mkdir -p "$tree/build"
  "$tree/scripts/run" > /dev/null 2>&1 || fail "scripts/run failed"
  [ -n "$(readme_example)" ] || fail "no example DRQ.ini in the README"
  [ "$(cat "$LOG/settings")" = "$(readme_example)" ] || fail "VXL did not start with the README's example: $(cat "$LOG/settings" 2>/dev/null)"
  printf '[Section]\nwave1=980\n' > "$tree/build/DRQ.ini"
  "$tree/scripts/run" > /dev/null 2>&1 || fail "scripts/run failed"
  [ "$(cat "$tree/build/DRQ.ini")" = "$(printf '[Section]\nwave1=980')" ] || fail "the user's DRQ.ini was replaced"
  rm "$tree/build/DRQ.ini"
  ln -s "$work/elsewhere.ini" "$tree/build/DRQ.ini"
  "$tree/scripts/run" > /dev/null 2>&1 || fail "scripts/run failed"
  [ -L "$tree/build/DRQ.ini" ] && [ ! -e "$work/elsewhere.ini" ] || fail "a link named DRQ.ini was replaced or written through"
  rm "$tree/build/DRQ.ini" "$LOG/settings"
  "$tree/scripts/run" DRQ > /dev/null 2>&1 || fail "scripts/run DRQ failed"
  grep -qx -- '--build build --target DRQ' "$LOG/cmake" || fail "the build was not only DRQ's"
  [ ! -e "$tree/build/DRQ.ini" ] || fail "a DRQ.ini was placed for the reference edition"
  ;;
ci_builds_with_warnings_as_errors)
  # Whatever the environment says, every build of the CI run is configured
  # with warnings as errors.
  export CI=
  "$tree/.ci/run" > /dev/null 2>&1 || fail ".ci/run failed"
  configures=$(grep -c -- '^-S ' "$LOG/cmake")
  [ "$configures" -eq 3 ] || fail "expected three configured builds: $(cat "$LOG/cmake")"
  [ "$(grep -c -- '-DPM_WERROR=ON' "$LOG/cmake")" -eq 3 ] || fail "a build without warnings as errors: $(cat "$LOG/cmake")"
  ;;
*)
  echo "usage: scripts_test.sh run_without_archive|run_places_example_settings|ci_builds_with_warnings_as_errors" >&2
  exit 2
  ;;
esac
echo "passed: $1"
