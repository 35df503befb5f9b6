// The microtuning client: an optional MTS-ESP library, loaded at run time, that retunes new notes.
// One client serves the whole program; instances join and leave it with a reference count.
#pragma once

#include <cstdint>

struct SynthInstance;
struct SynthNote;

// Joins the client; the first call loads the library from the fixed paths and registers.
void MTSClientRegister();

// Leaves the client; the last call deregisters and unloads the library.
void MTSClientDeregister();

// The tuning offset in cents of a new note, and the instance's tuning-connected flag updated.
// Tables that give a frequency that is zero, negative or not finite leave the note untuned.
float MTSClientTuningOffset(SynthInstance *instance, const SynthNote *note);

// Whether the library was loaded (for tests and diagnostics).
bool MTSClientLibraryLoaded();

// Replaces the fixed library paths (a null-terminated list), for tests that load a stand-in. Only
// affects a later first registration.
void MTSClientSetLibraryPaths(const char *const *paths);
