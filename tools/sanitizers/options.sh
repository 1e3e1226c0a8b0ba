# Run-time options of the sanitizer builds, sourced by tools/test and
# tools/fuzz. Options already in the environment come after ours and win.
sanitizers_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# Leaks are checked (with the suppressions below), and so are the order of
# static initialisation and stack use after return. The leak check does not
# follow __tls_get_addr: gcc 12's LeakSanitizer keeps the dynamic TLS block of
# a library that was dlclose'd (the renderer's engine is) and its tracer
# faults reading it at exit. Pointers held only in a loaded library's
# thread_local storage are not roots for the leak check then.
export ASAN_OPTIONS="intercept_tls_get_addr=0:detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1:${ASAN_OPTIONS:-}"
# Every finding stops the program (the builds also compile UBSan without
# recovery), with its stack.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$sanitizers_dir/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
export TSAN_OPTIONS="suppressions=$sanitizers_dir/tsan.supp:second_deadlock_stack=1:${TSAN_OPTIONS:-}"
