#!/usr/bin/env bash
# Runs every fuzzing harness for SECONDS each, starting from its corpus in
# fuzz/corpus/<harness>/. What the fuzzer finds goes to a temporary working
# corpus, so the committed corpus never grows. Exits non-zero when any
# harness fails (a crash, a sanitizer report, a leak, a timeout, a property
# that does not hold) or is not built; the inputs that failed are kept in
# the artifacts folder.
#
# Usage: fuzz/run-all.sh SECONDS [BUILD_DIR]
#   BUILD_DIR   the fuzzing build (default: build-fuzz beside fuzz/)
#   KESTRANE_FUZZ_ARTIFACTS   where failing inputs and logs go
#                             (default: BUILD_DIR/fuzz-artifacts)
set -uo pipefail

if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS [BUILD_DIR]" >&2
  exit 2
fi
seconds=$1
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${2:-$here/../build-fuzz}" 2>/dev/null && pwd) || { echo "no build folder: ${2:-$here/../build-fuzz}" >&2; exit 2; }
artifacts=${KESTRANE_FUZZ_ARTIFACTS:-$build/fuzz-artifacts}
harnesses=(hive regfile cookies trashinfo ini vdf peversion winpath reportname)

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrane-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$artifacts"

# One harness: its saved regression inputs, then SECONDS of fuzzing. What it
# has to say goes to $work/$h.out, printed when it ends; it exits non-zero
# when it failed.
run_one() {
  local h=$1 exe="$build/fuzz/kestrane_fuzz_$1" out="$work/$1.out"
  if [ ! -x "$exe" ]; then
    echo "== $h: not built ($exe)" >"$out"
    return 1
  fi
  mkdir -p "$work/$h" "$artifacts/$h"
  local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
              -artifact_prefix="$artifacts/$h/")
  [ -f "$here/dict/$h.dict" ] && args+=(-dict="$here/dict/$h.dict")
  local log="$artifacts/$h/log.txt"
  # Every input that once failed runs again first.
  if compgen -G "$here/regressions/$h/*" >/dev/null; then
    if ! "$exe" "$here/regressions/$h/"* >"$artifacts/$h/regressions.txt" 2>&1; then
      { echo "== $h: a saved regression input fails again; log: $artifacts/$h/regressions.txt"
        grep -E 'ERROR: |==== property failed|SUMMARY: ' "$artifacts/$h/regressions.txt" | head -20 | sed 's/^/   /'
      } >"$out"
      return 1
    fi
    echo "== $h: $(ls "$here/regressions/$h" | wc -l) saved regression inputs pass" >"$out"
  fi
  echo "== $h: ${seconds}s" >>"$out"
  # The first folder takes the new inputs; the committed corpus is only read.
  "$exe" "${args[@]}" "$work/$h" "$here/corpus/$h" >"$log" 2>&1
  local rc=$?
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log" | sed 's/^/   /' >>"$out"
  if [ "$rc" -ne 0 ]; then
    { echo "== $h FAILED (exit $rc); log: $log"
      grep -E 'ERROR: |==== property failed|SUMMARY: |Test unit written to' "$log" | head -20 | sed 's/^/   /'
    } >>"$out"
    return 1
  fi
}

# As many harnesses at a time as there are processors, two at most: each
# runs on one, and the whole stays within about half the harnesses' time.
parallel=$(nproc 2>/dev/null || echo 1)
[ "$parallel" -gt 2 ] && parallel=2
declare -A pid_of=()
failed=()
finished=0
finish_one() {  # waits for a harness to end, prints its report, notes a failure
  local pid rc=0
  wait -n -p pid || rc=$?
  local h=${pid_of[$pid]}
  [ "$rc" -eq 0 ] || failed+=("$h")
  cat "$work/$h.out"
  finished=$((finished + 1))
  unset "pid_of[$pid]"
}
for h in "${harnesses[@]}"; do
  [ "${#pid_of[@]}" -ge "$parallel" ] && finish_one
  run_one "$h" &
  pid_of[$!]=$h
done
while [ "${#pid_of[@]}" -gt 0 ]; do finish_one; done

if [ "$finished" -ne "${#harnesses[@]}" ]; then
  echo "only $finished of ${#harnesses[@]} harnesses were seen to end"
  exit 1
fi
if [ "${#failed[@]}" -gt 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi
echo "all ${#harnesses[@]} harnesses ran ${seconds}s each without a failure"
