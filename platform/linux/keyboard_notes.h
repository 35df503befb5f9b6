// Notes played on the computer keyboard: each sounding pitch is one note of the instance with the
// channel kKeyboardNoteChannel and the pitch in cents as its key, made and released under the host
// mutex, which the render step holds while it reads the notes. Main thread only.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "instance/plugin.h"

constexpr uint64_t kKeyboardNoteChannel = static_cast<uint64_t>(-1000);

// Starts a note of `cents` at velocity 0.8, unless one of that pitch still sounds from the keyboard
// (a held key repeating).
void KeyboardNotePress(MyPlugin *ui, pthread_mutex_t *hostMutex, int32_t cents);
// Releases the keyboard's sounding note of `cents`, if any.
void KeyboardNoteRelease(MyPlugin *ui, pthread_mutex_t *hostMutex, int32_t cents);
// Releases every note still sounding from the keyboard.
void KeyboardNotesReleaseAll(MyPlugin *ui, pthread_mutex_t *hostMutex);
