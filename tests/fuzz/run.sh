#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and UBSan
# and runs each one for a while, one after the other.
#
#   tests/fuzz/run.sh [seconds] [target ...]
#
# seconds: how long each target runs (default 60, or FUZZ_SECONDS).
# targets: index_file, block_table, key_decoder, pattern_search,
# unicode_text, one_pass, entries_file, config_file (default all). FUZZ_BUILD_DIR names the build
# folder (default build-fuzz, that of the fuzz preset of CMakePresets.json).
#
# Every run starts from the inputs written at run time by fuzz_seeds and
# from the corpus kept in the repository, tests/fuzz/corpus/<target> (the
# inputs of the long campaigns, and every input that once broke a target);
# what a target learns is kept in <build>/fuzz/corpus/<target> and used
# again by the next run. With FUZZ_KEEP=1 the repository's corpus takes in
# what the run learned, merged down to the inputs that reach code the
# others do not. An input that breaks a target is kept in
# <build>/fuzz/findings/<target>/; run the target on that file alone to see
# the fault again. The script prints per target how long it ran and what it
# found, and exits with 1 when any target found something.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/require.sh
require_packages "${FOLIO_BUILD_PACKAGES[@]}" clang libclang-rt-14-dev

all_targets=(index_file block_table key_decoder pattern_search unicode_text one_pass entries_file config_file)
seconds=${FUZZ_SECONDS:-60}
if [ $# -gt 0 ]; then
  seconds=$1
  shift
fi
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 [seconds] [target ...]; seconds must be a whole number above 0" >&2
  exit 2
fi
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")
for target in "${targets[@]}"; do
  if ! [[ " ${all_targets[*]} " == *" $target "* ]]; then
    echo "unknown target '$target'; the targets are: ${all_targets[*]}" >&2
    exit 2
  fi
done

build=${FUZZ_BUILD_DIR:-build-fuzz}
echo "== building the fuzz targets in $build"
# The fuzz preset (clang, ASan and UBSan); FOLIO_WERROR=ON makes a warning
# an error, as in the other builds of tests/run.
cmake --preset fuzz -B "$build" -DFOLIO_WERROR="${FOLIO_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_seeds \
  $(printf 'fuzz_%s ' "${targets[@]}") >/dev/null

work="$build/fuzz"
mkdir -p "$work"
# The targets write a few small files for every input: a memory file
# system keeps that cheap where there is one.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  scratch=$(mktemp -d /dev/shm/folio-fuzz.XXXXXX)
else
  scratch=$(mktemp -d "$work/scratch.XXXXXX")
fi
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch
"$build/bin/fuzz_seeds" "$scratch/seeds"
# A target that fuzz_seeds writes nothing for still starts from its kept corpus.
for target in "${targets[@]}"; do mkdir -p "$scratch/seeds/$target"; done

found=0
summary=()
for target in "${targets[@]}"; do
  corpus="$work/corpus/$target"
  kept_corpus="tests/fuzz/corpus/$target"
  findings="$work/findings/$target"
  log="$work/$target.log"
  mkdir -p "$corpus" "$findings" "$kept_corpus"
  echo "== fuzz_$target for $seconds s"
  marker="$work/$target.started"
  touch "$marker"
  started=$(date +%s)
  status=0
  # ASan reports a leak at exit as a finding; -timeout makes an input that
  # runs for 10 s one too.
  "$build/bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" "$kept_corpus" "$scratch/seeds/$target" \
    >"$log" 2>&1 || status=$?
  if [ "${FUZZ_KEEP:-0}" = 1 ] && [ "$status" -eq 0 ]; then
    "$build/bin/fuzz_$target" -merge=1 "$kept_corpus" "$corpus" >>"$log" 2>&1 || true
  fi
  elapsed=$(($(date +%s) - started))
  runs=$(grep -o 'number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || true)
  kept=$(find "$findings" -type f -newer "$marker" | head -n 1)
  if [ "$status" -ne 0 ] || [ -n "$kept" ]; then
    found=1
    result="FOUND (exit $status) ${kept:-}"
    echo "fuzz_$target found a fault; from its log ($log):"
    grep -m 8 -E 'ERROR|fuzz check failed|runtime error|SUMMARY|Test unit written' "$log" | sed 's/^/  /' || true
  else
    result="nothing found"
  fi
  summary+=("$(printf '%-16s %6s s %12s inputs   %s' "$target" "$elapsed" "${runs:-?}" "$result")")
done

echo "== fuzz results ($seconds s asked for each)"
printf '%s\n' "${summary[@]}"
exit $found
