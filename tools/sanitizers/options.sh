# Run-time options of the sanitizer builds, sourced by tools/test and
# tools/fuzz. Options already in the environment come after ours and win.
sanitizers_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# Leaks are checked (with the suppressions below), and so are the order of
# static initialisation and stack use after return.
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:${ASAN_OPTIONS:-}"
# Every finding stops the program (the builds also compile UBSan without
# recovery), with its stack.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$sanitizers_dir/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
export TSAN_OPTIONS="suppressions=$sanitizers_dir/tsan.supp:second_deadlock_stack=1:${TSAN_OPTIONS:-}"
