// A question the bank worker asks through the main thread: the worker hands it over and waits; the main
// thread asks it and hands the answer back. Destroying the instance cancels it, and a worker that is
// waiting, or asks later, gets "No" at once, so that the instance's destruction can join the worker
// without waiting for a main thread that is busy destroying.
//
// The record is shared: the window holds one reference, a worker holds one while it asks, and each
// hand-over to the main thread holds one until it has run, so a worker woken by the cancellation and a
// hand-over that runs after the destruction both find the record still there. A worker reaches the
// record through the window, so it must not begin a question once the window is gone.
#pragma once

#include "runtime/wide_string.h"

struct CocoaWorkerQuestion;

CocoaWorkerQuestion *CocoaWorkerQuestionNew();
void CocoaWorkerQuestionRelease(CocoaWorkerQuestion *question);

// Schedules CocoaWorkerQuestionRun(question, ...) on the main thread; does not wait for it.
typedef void (*CocoaQuestionPost)(CocoaWorkerQuestion *question, void *context);
// Asks the main thread `ask` (`yes` is what the user answered); runs on the main thread.
typedef bool (*CocoaQuestionAsk)(void *context, const WideChar *text);

// On the worker: hands `text` over through `post` and waits for the answer; false when cancelled.
// Questions from several workers are asked one after another.
bool CocoaWorkerQuestionAsk(CocoaWorkerQuestion *question, const WideChar *text, CocoaQuestionPost post,
                            void *context);
// On the main thread, where `post` scheduled it: asks the question unless it was cancelled, then drops
// the hand-over's reference.
void CocoaWorkerQuestionRun(CocoaWorkerQuestion *question, CocoaQuestionAsk ask, void *context);
// On the main thread: every waiting and later question answers false.
void CocoaWorkerQuestionCancel(CocoaWorkerQuestion *question);
