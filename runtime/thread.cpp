/*
 * Runs a function on a pthread and lets the owner poll or wait for its end. Both threads use one
 * heap record, and the worker's last act is to clear the flag in it, so the order must be start,
 * join, then ThreadFree.
 */
#include "runtime/thread.h"

#include <new>

namespace {

void *ThreadTrampoline(void *pointer) {
  ThreadArgument *argument = static_cast<ThreadArgument *>(pointer);
  argument->function(argument->userData);
  argument->running.store(0, std::memory_order_release);
  return nullptr;
}

}  // namespace

bool ThreadStart(Thread *thread, void (*function)(void *userData), void *userData) {
  ThreadArgument *argument = new (std::nothrow) ThreadArgument;
  if (!argument) return false;
  // Set before the thread exists: set afterwards, it could overwrite the 0 of a function that had
  // already returned, and ThreadTryJoin would answer false for good.
  argument->running.store(1, std::memory_order_relaxed);
  argument->userData = userData;
  argument->function = function;
  if (pthread_create(&thread->handle, nullptr, ThreadTrampoline, argument) != 0) {
    delete argument;
    return false;
  }
  thread->argument = argument;
  thread->started = 1;
  return true;
}

bool ThreadTryJoin(Thread *thread) {
  if (thread->joined) return true;
  if (!thread->started) return true;  // nothing to wait for
  if (thread->argument->running.load(std::memory_order_acquire)) return false;
  pthread_join(thread->handle, nullptr);
  thread->joined = 1;
  return true;
}

void ThreadJoin(Thread *thread) {
  if (thread->joined || !thread->started) return;
  pthread_join(thread->handle, nullptr);
  thread->joined = 1;
}

bool ThreadIsStarted(const Thread *thread) { return thread->started; }

void ThreadFree(Thread *thread) {
  delete thread->argument;
  thread->argument = nullptr;
  thread->joined = 0;
  thread->started = 0;
}
