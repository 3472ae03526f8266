#!/usr/bin/env bash
# The sanitizer build's compiler flags and run-time options. Sourced by
# scripts/test.sh; source it as well to run a program of build-san/ by hand,
# so that it stops at the first report in the same way.

URLLABEL_SAN_FLAGS="-O1 -g -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
URLLABEL_SAN_LINK_FLAGS="-fsanitize=address,undefined"

# halt_on_error: the first report ends the program, with a failing status.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
