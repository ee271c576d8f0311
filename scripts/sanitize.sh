#!/usr/bin/env bash
# Builds the core, game and Linux suites instrumented and runs them:
# `address` with AddressSanitizer and UBSan (build-asan/), `thread` with
# ThreadSanitizer (build-tsan/), both by default. The suites run against a
# private PipeWire, so that the programs they start in tmux have an audio
# device and their audio thread runs, as it does in the late-path suite and
# tone-bench. Every process writes its reports to a file of its own (the
# programs in tmux panes too); they are listed at the end. Exit status 0
# only when every suite passed and nothing was reported.
#
#   scripts/sanitize.sh [address|thread]...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-4}
suppressions=$root/scripts/sanitizers

kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(address thread)
for kind in "${kinds[@]}"; do
  case "$kind" in
    address | thread) ;;
    *)
      echo "usage: sanitize.sh [address|thread]..." >&2
      exit 2
      ;;
  esac
done

"$root/scripts/deps.sh" test

failed=0
for kind in "${kinds[@]}"; do
  if [ "$kind" = address ]; then
    build=$root/build-asan option=GOLF_SANITIZE_ADDRESS
  else
    build=$root/build-tsan option=GOLF_SANITIZE_THREAD
  fi
  reports=$build/sanitizer-reports
  echo "== $kind: building in $build" >&2
  cmake -S "$root" -B "$build" -D$option=ON -DGOLF_WERROR=ON >/dev/null
  # The suites' programs build first: test discovery runs them.
  cmake --build "$build" -j "$jobs" --target kavrin platform-probe \
    core_tests game_tests linux_tests audio_server_tests tone-bench >/dev/null
  rm -rf "$reports"
  mkdir -p "$reports"
  export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1"
  export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1"
  export TSAN_OPTIONS="log_path=$reports/tsan:suppressions=$suppressions/tsan.supp:second_deadlock_stack=1"

  echo "== $kind: core, game, linux and audio-server suites" >&2
  status=0
  "$root/tests/support/with-pipewire.sh" \
    ctest --test-dir "$build" -L '^(core|game|linux|audio_server)$' \
    -j "$jobs" --output-on-failure >"$build/sanitize-ctest.log" 2>&1 ||
    status=$?
  tail -n 3 "$build/sanitize-ctest.log" >&2
  if [ $status -ne 0 ]; then
    grep -E '^\s*[0-9]+ - ' "$build/sanitize-ctest.log" >&2 || true
    failed=1
  fi
  echo "== $kind: tone-bench against a private PipeWire" >&2
  if ! "$root/tests/support/with-pipewire.sh" "$build/bin/tone-bench" \
    >"$build/sanitize-tone-bench.log" 2>&1; then
    echo "tone-bench failed: $build/sanitize-tone-bench.log" >&2
    failed=1
  fi

  shopt -s nullglob
  found=("$reports"/*)
  shopt -u nullglob
  if [ ${#found[@]} -gt 0 ]; then
    failed=1
    echo "== $kind: ${#found[@]} report(s) in $reports:" >&2
    for f in "${found[@]}"; do
      echo "-- $f" >&2
      grep -m1 -E 'SUMMARY|ERROR|WARNING|runtime error' "$f" >&2 || head -n 3 "$f" >&2
    done
  else
    echo "== $kind: no reports" >&2
  fi
done
exit $failed
