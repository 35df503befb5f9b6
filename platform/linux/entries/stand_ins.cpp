// Platform entries the Linux program does not have yet, each with the smallest body that keeps it
// working.
#include "host/platform.h"

// stand-in until its module lands: the bank worker's question is answered "No".
bool DialogShowQuestionFromWorkerThread(MyPlugin *, const WideChar *) { return false; }
