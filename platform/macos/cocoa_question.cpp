/*
 * Lets a worker thread ask the main thread a yes or no question and sleep until it is answered or
 * cancelled. Ask stores the text and posts the record, Run puts the question and stores the
 * answer, and Cancel wakes the waiters. The mutex guards the flags and the text, and one condition
 * variable serves both workers queuing for a turn and the one awaiting its answer. References are
 * counted, so the last holder to leave frees the record.
 */
#include "platform/macos/cocoa_question.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <new>

struct CocoaWorkerQuestion {
  pthread_mutex_t mutex;
  pthread_cond_t changed;
  std::atomic<int> references;
  bool cancelled;
  bool pending;   // a question was handed over and not yet answered
  bool answered;
  bool answer;
  WideChar *text;  // the worker's question, copied for the main thread
};

namespace {

WideChar *Copy(const WideChar *text) {
  size_t length = text ? WideStringLength(text) : 0;
  WideChar *copy = static_cast<WideChar *>(malloc((length + 1) * sizeof(WideChar)));
  if (!copy) return nullptr;
  copy[0] = 0;
  if (text) WideStringCopy(copy, text);
  return copy;
}

}  // namespace

CocoaWorkerQuestion *CocoaWorkerQuestionNew() {
  void *memory = calloc(1, sizeof(CocoaWorkerQuestion));
  if (!memory) return nullptr;
  CocoaWorkerQuestion *question = new (memory) CocoaWorkerQuestion();
  pthread_mutex_init(&question->mutex, nullptr);
  pthread_cond_init(&question->changed, nullptr);
  question->references = 1;
  return question;
}

void CocoaWorkerQuestionRelease(CocoaWorkerQuestion *question) {
  if (!question || --question->references > 0) return;
  pthread_mutex_destroy(&question->mutex);
  pthread_cond_destroy(&question->changed);
  free(question->text);
  question->~CocoaWorkerQuestion();
  free(question);
}

bool CocoaWorkerQuestionAsk(CocoaWorkerQuestion *question, const WideChar *text, CocoaQuestionPost post,
                            void *context) {
  if (!question) return false;
  // The asker's own reference keeps the record while it waits, whatever the window does meanwhile.
  question->references++;
  WideChar *copy = Copy(text);
  pthread_mutex_lock(&question->mutex);
  while (question->pending && !question->cancelled) pthread_cond_wait(&question->changed, &question->mutex);
  if (question->cancelled || !copy) {
    pthread_mutex_unlock(&question->mutex);
    free(copy);
    CocoaWorkerQuestionRelease(question);
    return false;
  }
  free(question->text);
  question->text = copy;
  question->pending = true;
  question->answered = false;
  // This reference belongs to the posted question and is given back at the end of Run, so each
  // post needs exactly one Run, even after a cancel. With the creator's and a single asker's the
  // count is now 3.
  question->references++;
  pthread_mutex_unlock(&question->mutex);
  // Posted with the mutex released, because Run locks it. An answer that arrives before the wait
  // below is seen by its test, so no wake-up is lost.
  post(question, context);
  pthread_mutex_lock(&question->mutex);
  while (!question->answered && !question->cancelled) pthread_cond_wait(&question->changed, &question->mutex);
  bool yes = question->answered && question->answer;
  // The asker ends its own turn after reading the answer; if Run did so, the next worker could
  // clear the answer first.
  if (!question->cancelled) question->pending = false;
  pthread_cond_broadcast(&question->changed);
  pthread_mutex_unlock(&question->mutex);
  CocoaWorkerQuestionRelease(question);
  return yes;
}

void CocoaWorkerQuestionRun(CocoaWorkerQuestion *question, CocoaQuestionAsk ask, void *context) {
  pthread_mutex_lock(&question->mutex);
  bool asking = question->pending && !question->answered && !question->cancelled;
  WideChar *text = asking ? Copy(question->text) : nullptr;
  pthread_mutex_unlock(&question->mutex);
  // The mutex is free while the question is put, so a cancel can get through. A failed copy counts
  // as No.
  bool yes = text && ask(context, text);
  free(text);
  pthread_mutex_lock(&question->mutex);
  if (asking) {
    question->answer = yes;
    question->answered = true;
    pthread_cond_broadcast(&question->changed);
  }
  pthread_mutex_unlock(&question->mutex);
  CocoaWorkerQuestionRelease(question);
}

void CocoaWorkerQuestionCancel(CocoaWorkerQuestion *question) {
  if (!question) return;
  pthread_mutex_lock(&question->mutex);
  // Not cleared again, so later asks return false at once. The caller's reference is not given
  // back here.
  question->cancelled = true;
  pthread_cond_broadcast(&question->changed);
  pthread_mutex_unlock(&question->mutex);
}
