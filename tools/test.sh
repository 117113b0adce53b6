#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite in a private session (each
# display test on an X server of its own, tools/with-display.sh); builds again with
# AddressSanitizer and UndefinedBehaviorSanitizer meanwhile, and then runs the whole suite on that
# build, failing on any report.
# VARNOPI_BUILD_DIR and VARNOPI_ASAN_BUILD_DIR choose the two build directories;
# VARNOPI_TEST_JOBS and VARNOPI_ASAN_TEST_JOBS how many tests run at once in each. Each display
# test has an X server of its own, and most of them wait on playback in real time: twice as many
# as there are cores keep the machine busy without starving any. Under the sanitizers the same
# tests need the processor several times over, so there only as many as there are cores.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VARNOPI_BUILD_DIR:-build}
asan_build=${VARNOPI_ASAN_BUILD_DIR:-build-asan}
jobs=${VARNOPI_TEST_JOBS:-$(($(nproc) * 2))}
asan_jobs=${VARNOPI_ASAN_TEST_JOBS:-$(nproc)}

# Line tables are all a failing test's backtrace needs; full debug information doubles the time a
# test program takes to compile.
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

tools/install-deps.sh test
cmake -S . -B "$build" "${flags[@]}" -DBUILD_TESTING=ON
cmake --build "$build" -j"$(nproc)"

# The sanitizer build goes on while the first run's tests wait on playback, at the lowest
# priority, so that the tests keep the processor whenever they need it. Its output follows the
# first run's, whole.
asan_log=$(mktemp /tmp/varnopi-asan-build.XXXXXX)
setsid nice -n 19 bash -c '
    cmake -S . -B "$1" "${@:2}" -DVARNOPI_SANITIZE=ON -DBUILD_TESTING=ON &&
        cmake --build "$1" -j"$(nproc)"' asan-build "$asan_build" "${flags[@]}" >"$asan_log" 2>&1 &
asan_builder=$!
stop_asan_build() {
    kill -- -"$asan_builder" 2>/dev/null || true
    rm -f "$asan_log"
}
trap stop_asan_build EXIT
tools/with-display.sh ctest --test-dir "$build" --output-on-failure -j"$jobs"
built=0
wait "$asan_builder" || built=$?
cat "$asan_log"
trap - EXIT
rm -f "$asan_log"
[ "$built" -eq 0 ] || exit "$built"

# Every report also goes to a file, so that one from a process whose status no test reads
# still fails the stage.
reports=$(mktemp -d /tmp/varnopi-sanitizer.XXXXXX)
supp=$PWD/tests/sanitizers
export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1:verify_asan_link_order=0"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1"
# Mesa unloads its GL driver when the display closes, before the leak check at exit, and what the
# driver still holds then shows up as lost, from an unnamed module. Kept loaded, it stays the
# driver's own.
preload=()
driver=/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so
[ -e "$driver" ] && preload=(env "LD_PRELOAD=$driver${LD_PRELOAD:+:$LD_PRELOAD}")
status=0
# Tests labelled no-sanitizer check what the build produced (the package, the sources' format),
# not the program's code, and have run in the first stage.
tools/with-display.sh "${preload[@]}" ctest --test-dir "$asan_build" --output-on-failure \
    -j"$asan_jobs" -LE no-sanitizer || status=$?
if compgen -G "$reports/*" >/dev/null; then
    for report in "$reports"/*; do
        echo "== $report" >&2
        cat "$report" >&2
    done
    status=1
fi
rm -rf "$reports"
exit "$status"
