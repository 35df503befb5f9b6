// Outside programs, started from an argument vector (never through a shell) and found on PATH, so
// tests can put stand-ins first on it.
//
// ChildRun may be called from any thread (the file-dialog worker and the bank worker ask through it);
// ChildStart and ChildReapFinished are main-thread only.
#pragma once

#include <cstddef>

// What a caller keeps doing while it waits for its child: input it serves (the main thread keeps
// reading MIDI while a dialog is open) and a question asked between waits whether to give up, which
// kills the child. Every entry may be null.
struct ChildWait {
  int (*watched)(void *user);  // a descriptor to serve, or < 0 for none
  void (*serve)(void *user);   // called when it has input or hung up
  bool (*cancelled)(void *user);
  void *user;
};

// One run of a child that is waited for.
struct ChildRun {
  const char *const *argv;  // argv[0] the program, null-terminated
  const char *folder;       // the child's working folder; null: ours
  char *output;             // its standard output, at most `capacity` bytes; the rest is read and dropped
  size_t capacity;
  const ChildWait *wait;  // may be null
  // Results.
  size_t length;     // bytes kept in `output`
  bool overflowed;   // more than `capacity` bytes came
  int status;        // the exit status, or -1 when the child did not exit normally (killed, cancelled)
};

// Runs the child with standard input from /dev/null and waits for it to end. False when it could not
// be started (a program not found counts as not started); `length` is then 0 and `status` -1.
bool ChildRunWait(ChildRun *run);

// Runs `argv` with standard input from /dev/null, reads its standard output into `buffer` (at most
// `capacity` bytes) and waits for it to end. Answers false when the program could not be started;
// `*length` is then 0. Output beyond `capacity` is read and dropped so that the child never blocks on
// a full pipe.
bool ChildRunCapture(const char *const *argv, char *buffer, size_t capacity, size_t *length);

// Starts `argv` and does not wait for it; it is reaped by ChildReapFinished, which the event loop
// calls on every pass, so it never stays behind as a zombie. False when it could not be started.
bool ChildStart(const char *const *argv);
// Collects the children of ChildStart that have ended; never waits.
void ChildReapFinished();
// How many children of ChildStart have not been collected yet.
size_t ChildUnreapedCount();
