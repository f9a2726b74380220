#!/bin/sh
# The whole test suite under valgrind's memcheck, the program's own runs
# included (children are traced); any error fails. The inputs of a gigabyte
# and the exhaustive check are left to the plain runs: under valgrind they
# would take hours and show nothing new.
#
#   tests/memcheck.sh [build-dir]   (default build-memcheck)
#
# The locales the tests make with localedef are made without valgrind: a
# tool of the C library, not the program.
#
# valgrind computes x87 extended precision in double precision, but the
# score does its arithmetic in integers, so every score test runs here too.
#
# A program under valgrind, which handles the client's signals itself, is
# not seen to stop when it raises SIGTSTP; the tests that wait for that stop
# are left to the plain and sanitizer runs. So are the tests that end the
# program by each signal, or by a limit on a file's size: valgrind keeps the
# last real-time signal for itself, kills with SIGKILL where SIGSEGV, SIGILL
# and their like are sent by kill, and does not ignore SIGXFSZ for the
# program. Nor can strace follow a program under valgrind: the faults it
# injects (Injected.*) are left to the plain runs, and so is the continue
# that gdb delivers at the start of the program's wait, which it cannot
# find in a program that valgrind runs.
#
# valgrind cannot follow the C library's own allocator inside a static
# binary, so the program is built dynamically linked for this run.
#
# Each process's messages go to a log of its own rather than into the
# output that a test compares; the logs that hold anything are printed at
# the end, where a test saw only the status 99 (valgrind's warnings land
# there too, and fail nothing). memcheck.supp holds the one report that is
# valgrind's own fault.
set -eu
build=${1:-build-memcheck}
here=$(dirname "$0")
cmake -S "$here/.." -B "$build" -G Ninja -DHOCKEY_STATIC=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"
logs=$build/memcheck-logs
rm -rf "$logs"
mkdir -p "$logs"
status=0
valgrind --quiet --error-exitcode=99 --trace-children=yes \
  --log-file="$(realpath "$logs")/%p.log" --suppressions="$here/memcheck.supp" \
  --trace-children-skip='*/valgrind*,*/localedef' --track-fds=no --leak-check=full \
  --errors-for-leak-kinds=definite \
  "$build/tests/hockey_tests" \
  --gtest_filter='-Memory.*:StopContinue/*/Sigtstp*:StopContinue.EndedWhileStopped*:StopContinue.HalfTypedAnswerAtCtrlZ*:StopContinue.StopAtTheFirstQuestion*:StopContinue.StopAfterAnswers*:StopContinue.ContinueJustBeforeTheWait*:Injected.*:Signals.EverySignal*:Signals.FailedWrite*:Faults.FileSizeLimit*' || status=$?
for log in "$logs"/*.log; do
  if [ -s "$log" ]; then
    echo "== $log"
    cat "$log"
  fi
done
exit "$status"
