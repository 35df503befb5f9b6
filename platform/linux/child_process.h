// Outside programs, started from an argument vector (never through a shell) and found on PATH, so
// tests can put stand-ins first on it. Main thread only.
#pragma once

#include <cstddef>

// Runs `argv` (argv[0] the program, null-terminated) with standard input from /dev/null, reads its
// standard output into `buffer` (at most `capacity` bytes) and waits for it to end. Answers false
// when the program could not be started; `*length` is then 0. Output beyond `capacity` is read and
// dropped so that the child never blocks on a full pipe.
bool ChildRunCapture(const char *const *argv, char *buffer, size_t capacity, size_t *length);

// Starts `argv` and does not wait for it; it is reaped by a later call here. False when it could not
// be started.
bool ChildStart(const char *const *argv);
