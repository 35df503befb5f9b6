// ScriptExecute, the host-call interface and the built-in external functions.
#include "script/host.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "runtime/text_escape.h"
#include "script/codegen.h"
#include "script/diagnostics.h"
#include "script/interpreter.h"
#include "script/module.h"
#include "script/tasks.h"

// Runs a script from source text to its end and serves the host functions it calls on the way.
// ScriptExecuteLimited fills a context, compiles, runs the entry points through the interpreter
// and then releases heap, tasks and compile tables in that order. Host functions and machine meet
// in the current task: the readers move argumentsConsumed over the evaluation stack, the setters
// leave a kind and a value, and CallExternal checks both after the host function returns. Objects
// handed to host code are pinned by a count in their heap entry, which the host has to bring down
// again.
const ScriptRunLimits kScriptDefaultLimits = {500000000ull, 1ull << 30};

namespace {

const char *kMalformed = "The script was malformed.\n";

// The current call's next argument, or false when every declared argument has been read.
bool NextArgument(ExecutionContext *context, uint64_t *value, uint8_t *managed) {
  ScriptTask *task = context->currentTask;
  if (!task) return false;
  // Both bounds matter: argumentCount is what the call declares and stackCount what is really
  // there, so the index below cannot wrap under zero.
  if (task->argumentsConsumed >= task->argumentCount || task->argumentsConsumed >= task->stackCount) {
    // Reading past the declared arguments marks the call, which the machine then refuses.
    task->argumentsConsumed = task->argumentCount + 1;
    return false;
  }
  // The first argument lies on top of the stack: with 5 values on it, the first read takes index 4
  // and the second index 3.
  uint32_t index = task->stackCount - 1 - task->argumentsConsumed;
  *value = task->stack[index];
  *managed = task->stackManaged[index];
  // Reading moves this counter and pops nothing. The values stay on the stack until CallExternal
  // removes them, after comparing the counter with the declared count.
  task->argumentsConsumed++;
  return true;
}

// Takes the next argument if it is a plain value. A managed one is given back by stepping the
// counter down, so the host function can try another reader on the same argument.
bool Scalar(ExecutionContext *context, uint64_t *value) {
  uint8_t managed;
  ScriptTask *task = context->currentTask;
  if (!NextArgument(context, value, &managed)) return false;
  if (managed) {
    task->argumentsConsumed--;
    return false;
  }
  return true;
}

// A struct argument's object, or null for a null struct; false after the malformed report.
bool StructObject(ExecutionContext *context, uint32_t slot, HeapEntry **entry, bool reportNull) {
  *entry = nullptr;
  // Slot 0 stands for null and skips the tag test; another slot has to lie inside the heap and
  // hold a struct.
  if (slot >= context->heapCount || (slot && context->heap[slot].tag != HEAP_STRUCT)) {
    ScriptErrorRuntime(context, 0, "%s", kMalformed);
    return false;
  }
  if (!slot) {
    if (reportNull) {
      ScriptErrorRuntime(context, 0, "Structure is null.");
      return false;
    }
    return true;
  }
  *entry = &context->heap[slot];
  return true;
}

// Fetches one raw field for the struct readers, with null reported as an error. The low 32 bits of
// the entry's word are the field count, so a struct of 2 fields accepts 0 and 1 and refuses 2.
bool StructField(ExecutionContext *context, uint32_t slot, uint32_t field, uint64_t *value) {
  HeapEntry *entry;
  if (!StructObject(context, slot, &entry, true)) return false;
  if (field >= (uint32_t)entry->word) {
    ScriptErrorRuntime(context, 0, "%s", kMalformed);
    return false;
  }
  *value = ScriptStructValues(entry)[field];
  return true;
}

// Kinds, as ResultFits in the interpreter reads them: 1 no result, 2 plain value, 3 heap slot, 5
// success with a plain value, 6 success with a slot, 7 failure with the slot of its code. A later
// setter overwrites an earlier one.
void SetResult(ExecutionContext *context, int kind, uint64_t value) {
  context->currentTask->resultKind = kind;
  context->currentTask->resultValue = value;
}

// xoshiro256**, seeded once per process.
uint64_t randomState[4];
// Set once the four words are filled and kept between runs, so a second script goes on with the
// sequence where the first one left it.
bool randomSeeded;

// The count has to be 1 to 63, since a shift by 64 is undefined in C++; the callers use 7 and 45.
uint64_t Rotate(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t RandomNext() {
  if (!randomSeeded) {
    // splitmix64 over the clock gives four words that are never all zero.
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t seed = (uint64_t)now.tv_sec * 1000000007ull ^ (uint64_t)now.tv_nsec;
    for (uint64_t &word : randomState) {
      seed += 0x9E3779B97F4A7C15ull;
      uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      word = z ^ (z >> 31);
    }
    // The generator cannot leave an all-zero state, because its steps are exclusive ors, shifts
    // and rotations: it would return 0 for good.
    if (!(randomState[0] | randomState[1] | randomState[2] | randomState[3])) randomState[0] = 1;
    randomSeeded = true;
  }
  uint64_t *s = randomState;
  uint64_t result = Rotate(s[1] * 5, 7) * 9;
  // The output and this shifted word both need the old s[1], so they are taken before the
  // exclusive ors below change it.
  uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotate(s[3], 45);
  return result;
}

// Runs one entry point; a finished run must leave the evaluation stack empty.
bool RunEntryPoint(ExecutionContext *context, const ScriptEntryPoint &entry) {
  int result = ScriptExecuteFunctionValue(context->globals[entry.global], context);
  if (result == 1 && context->currentTask->stackCount == 0) return true;
  // A result of 0 has been reported where it arose. The malformed report is for the rest, which
  // includes a run that finished but left values on the stack.
  if (result != 0) ScriptErrorRuntime(context, 0, "%s", kMalformed);
  return false;
}

}  // namespace

// Returns true for failure while the helpers return true for success, hence the negations. Once
// past the guard, the first failure skips the remaining entry points but still goes through the
// same release at the end.
bool ScriptExecuteLimited(const char *source, const ScriptHostFunction *hostFunctions, const char *const *names,
                          size_t count, int numbersAreFloats, const ScriptRunLimits *limits) {
  // The run's tables are process-wide: a host function that starts a run of its own would wreck them.
  static bool running;
  if (running) {
    ScriptErrorGeneral("A script cannot be run while another one runs.\n");
    return true;
  }
  running = true;
  ExecutionContext context;
  ScriptCompileBegin(&context, names, hostFunctions, count, numbersAreFloats != 0);
  // External calls are found by index and these two entries belong to the built-ins. CallExternal
  // looks at the built-in pointer when an entry has no host function.
  scriptRun.externalCalls[0].builtin = ScriptBuiltinLog;
  scriptRun.externalCalls[1].builtin = ScriptBuiltinRandomInt;
  context.instructionsLeft = limits->instructions;
  context.heapByteLimit = limits->heapBytes;
  // The slot array that exists already is charged to the run from the start, along with what the
  // script allocates later.
  context.heapBytes = context.heapCount * sizeof(HeapEntry);
  context.currentTask = ScriptTaskCreate(&context, 0);
  if (!context.currentTask) ScriptOutOfMemory();

  bool failed = !ScriptCompileInput(&context, source, strlen(source));
  if (!failed) {
    int moduleCount = 0;
    for (ScriptModule *module = scriptRun.firstModule; module; module = module->next) moduleCount++;
    // Room for one entry per module. The extra one keeps the request above zero bytes, for which
    // calloc may return null and look like exhausted memory.
    ScriptEntryPoint *initialise = (ScriptEntryPoint *)calloc((size_t)moduleCount + 1, sizeof(ScriptEntryPoint));
    if (!initialise) ScriptOutOfMemory();
    int initialiseCount = 0;
    ScriptEntryPoint start;
    failed = !ScriptFindEntryPoints(initialise, &initialiseCount, &start);
    // Start runs after all the initialisers have succeeded, so it can rely on what they set up.
    for (int i = 0; !failed && i < initialiseCount; i++) failed = !RunEntryPoint(&context, initialise[i]);
    if (!failed) failed = !RunEntryPoint(&context, start);
    free(initialise);
  }
  // Everything goes, whatever happened: handles still alive are closed by the heap's release.
  ScriptTask *tasks = context.allTasks;
  // Closing a handle calls host code. With no current task, an argument reader called from there
  // returns false, and a run-time error prints no back trace.
  context.currentTask = nullptr;
  ScriptHeapFree(&context);
  // The list is put back so that ScriptTasksFree gets the tasks whatever the heap's release did to
  // the field.
  context.allTasks = tasks;
  ScriptTasksFree(&context);
  ScriptCompileEnd(&context);
  // Cleared after everything is released, so a close function that tries to start a script is
  // still refused.
  running = false;
  return failed;
}

bool ScriptExecute(const char *source, const ScriptHostFunction *hostFunctions, const char *const *names, size_t count,
                   int numbersAreFloats) {
  return ScriptExecuteLimited(source, hostFunctions, names, count, numbersAreFloats, &kScriptDefaultLimits);
}

bool ScriptParameterInt64(ExecutionContext *context, int64_t *value) {
  uint64_t raw;
  if (!Scalar(context, &raw)) return false;
  *value = (int64_t)raw;
  return true;
}

bool ScriptParameterUInt64(ExecutionContext *context, uint64_t *value) { return Scalar(context, value); }

// Keeps the low 32 bits without a range check: 0x1FFFFFFFF reads as -1.
bool ScriptParameterInt32(ExecutionContext *context, int32_t *value) {
  uint64_t raw;
  if (!Scalar(context, &raw)) return false;
  *value = (int32_t)(uint32_t)raw;
  return true;
}

bool ScriptParameterUInt32(ExecutionContext *context, uint32_t *value) {
  uint64_t raw;
  if (!Scalar(context, &raw)) return false;
  *value = (uint32_t)raw;
  return true;
}

bool ScriptParameterFloat(ExecutionContext *context, double *value) {
  uint64_t raw;
  if (!Scalar(context, &raw)) return false;
  // The bits are copied, not converted: 1.0 travels as 0x3FF0000000000000. The stack does not tell
  // floats from integers, so an integer argument would pass here with its bits read as a double.
  memcpy(value, &raw, 8);
  return true;
}

bool ScriptParameterBool(ExecutionContext *context, bool *value) {
  uint64_t raw;
  if (!Scalar(context, &raw)) return false;
  *value = raw != 0;
  return true;
}

bool ScriptParameterString(ExecutionContext *context, const char **bytes, size_t *length) {
  uint64_t value;
  uint8_t managed;
  if (!NextArgument(context, &value, &managed)) return false;
  // An argument of another kind is given back for another reader. Once this test is passed the
  // argument stays consumed, even if the read below fails.
  if (!managed || !ScriptIsStringSlot(context, value)) {
    context->currentTask->argumentsConsumed--;
    return false;
  }
  uint64_t n;
  if (!ScriptStringRead(context, value, bytes, &n)) return false;
  *length = (size_t)n;
  return true;
}

// The copy has the string's full length, so a zero byte inside the string makes C functions see a
// shorter text. When the argument itself is refused, the caller's pointer is left untouched.
bool ScriptParameterCString(ExecutionContext *context, char **text) {
  const char *bytes;
  size_t length;
  if (!ScriptParameterString(context, &bytes, &length)) return false;
  *text = (char *)malloc(length + 1);
  if (!*text) {
    ScriptHeapOutOfMemory(context);
    return false;
  }
  memcpy(*text, bytes, length);
  (*text)[length] = 0;
  return true;
}

// A null handle is a valid argument: the result is true and the pointer null, so the caller has to
// test both. An argument of another kind is given back.
bool ScriptParameterHandle(ExecutionContext *context, void **pointer) {
  uint64_t value;
  uint8_t managed;
  if (!NextArgument(context, &value, &managed)) return false;
  if (!managed || value >= context->heapCount || (value && context->heap[value].tag != HEAP_HANDLE)) {
    context->currentTask->argumentsConsumed--;
    return false;
  }
  *pointer = value ? context->heap[value].pointer : nullptr;
  return true;
}

// Accepts an object of any tag, so the host has to look at the tag itself. Null gives slot 0,
// which is not pinned and which ScriptHeapUnpin ignores.
bool ScriptParameterHeapReference(ExecutionContext *context, uint32_t *slot) {
  uint64_t value;
  uint8_t managed;
  if (!NextArgument(context, &value, &managed)) return false;
  if (!managed || value >= context->heapCount) {
    context->currentTask->argumentsConsumed--;
    return false;
  }
  *slot = (uint32_t)value;
  if (value) context->heap[value].externalReferences++;
  return true;
}

// Each letter takes one script argument and its C pointers in step, and the first failure ends the
// walk. Outputs of earlier letters stay written and those of later letters are untouched, so on
// false the caller should use none of them.
bool ScriptParametersRead(ExecutionContext *context, const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  bool ok = true;
  for (const char *letter = format; ok && *letter; letter++) {
    switch (*letter) {
      case 'S': {
        const char **bytes = va_arg(arguments, const char **);
        size_t *length = va_arg(arguments, size_t *);
        ok = ScriptParameterString(context, bytes, length);
        break;
      }
      case 'F': ok = ScriptParameterFloat(context, va_arg(arguments, double *)); break;
      case 'I': ok = ScriptParameterInt64(context, va_arg(arguments, int64_t *)); break;
      case 'U': ok = ScriptParameterUInt64(context, va_arg(arguments, uint64_t *)); break;
      case 'i': ok = ScriptParameterInt32(context, va_arg(arguments, int32_t *)); break;
      case 'u': ok = ScriptParameterUInt32(context, va_arg(arguments, uint32_t *)); break;
      case 'b': ok = ScriptParameterBool(context, va_arg(arguments, bool *)); break;
      case 'h': ok = ScriptParameterHandle(context, va_arg(arguments, void **)); break;
      case '(': {
        uint64_t value;
        uint8_t managed;
        HeapEntry *entry = nullptr;
        if (!NextArgument(context, &value, &managed)) {
          ok = false;
          break;
        }
        // Unlike the single readers, this neither gives the argument back nor stays silent: a
        // plain value where a struct is declared counts as malformed.
        if (!managed) {
          ScriptErrorRuntime(context, 0, "%s", kMalformed);
          ok = false;
          break;
        }
        if (!StructObject(context, (uint32_t)value, &entry, false)) {
          ok = false;
          break;
        }
        uint32_t slot = (uint32_t)value, field = 0;
        if (slot) context->heap[slot].externalReferences++;  // pinned while its fields are read
        // The letters walk the fields from 0; n uses up no field and - no C pointer. So (i-un)
        // reads field 0 signed, passes over field 1, reads field 2 unsigned and then stores
        // whether the struct was null. A null struct gives zeros.
        for (letter++; ok && *letter != ')'; letter++) {
          entry = slot ? &context->heap[slot] : nullptr;
          if (*letter == 'n') {
            *va_arg(arguments, uint8_t *) = entry == nullptr;
          } else if (*letter != 'i' && *letter != 'u' && *letter != '-') {
            ok = false;  // an unknown letter or the end of the format inside the parentheses
          } else if (entry && field >= (uint32_t)entry->word) {
            ScriptErrorRuntime(context, 0, "%s", kMalformed);
            ok = false;
          } else {
            uint32_t bits = entry ? (uint32_t)ScriptStructValues(entry)[field] : 0;
            field++;
            if (*letter == 'i') *va_arg(arguments, int32_t *) = (int32_t)bits;
            if (*letter == 'u') *va_arg(arguments, uint32_t *) = bits;
          }
        }
        if (slot) context->heap[slot].externalReferences--;
        if (!ok) letter--;  // stay inside the format
        break;
      }
      default:
        // An unknown letter fails without a report and without taking an argument.
        ok = false;
        break;
    }
  }
  va_end(arguments);
  return ok;
}

bool ScriptStructReadString(ExecutionContext *context, uint32_t slot, uint32_t field, const char **bytes,
                            size_t *length) {
  uint64_t value;
  if (!StructField(context, slot, field, &value)) return false;
  // A field has to be flagged as managed and hold a string's slot. Zero is let through as the null
  // string whatever its flag says.
  if (!ScriptIsStringSlot(context, value) || !*ScriptStructFieldFlag(&context->heap[slot], field)) {
    if (value) {
      ScriptErrorRuntime(context, 0, "%s", kMalformed);
      return false;
    }
  }
  uint64_t n;
  if (!ScriptStringRead(context, value, bytes, &n)) return false;
  *length = (size_t)n;
  return true;
}

// Takes the low 32 bits and does not look at the field's flag, so a managed field would give its
// slot number.
bool ScriptStructReadInt32(ExecutionContext *context, uint32_t slot, uint32_t field, int32_t *value) {
  uint64_t raw;
  if (!StructField(context, slot, field, &raw)) return false;
  *value = (int32_t)(uint32_t)raw;
  return true;
}

bool ScriptStructReadUInt32(ExecutionContext *context, uint32_t slot, uint32_t field, uint32_t *value) {
  uint64_t raw;
  if (!StructField(context, slot, field, &raw)) return false;
  *value = (uint32_t)raw;
  return true;
}

void ScriptReturnInt(ExecutionContext *context, int64_t value) { SetResult(context, 2, (uint64_t)value); }

// Shares kind 2 with the integers. The machine carries the bits on unchanged, and the script's own
// instructions decide how to read them.
void ScriptReturnFloat(ExecutionContext *context, double value) {
  uint64_t bits;
  memcpy(&bits, &value, 8);
  SetResult(context, 2, bits);
}

// Leaves the pin count alone: a slot the host pinned stays pinned until ScriptHeapUnpin.
void ScriptReturnHeapReference(ExecutionContext *context, uint32_t slot) { SetResult(context, 3, slot); }

void ScriptReturnString(ExecutionContext *context, const char *bytes, size_t length) {
  uint32_t slot = ScriptStringCreate(context, bytes, length);
  if (slot) SetResult(context, 3, slot);
}

void ScriptReturnStruct(ExecutionContext *context, const uint64_t *values, const uint8_t *managed, uint32_t count) {
  uint32_t slot = ScriptCreateStruct(context, values, managed, count);
  if (!slot) return;
  // ScriptCreateStruct returns the object pinned, and a host that just returns it has no slot to
  // unpin later; without this the struct would stay pinned.
  context->heap[slot].externalReferences--;
  SetResult(context, 3, slot);
}

void ScriptReturnHandle(ExecutionContext *context, void *pointer, ScriptHandleClose close) {
  uint32_t slot = ScriptCreateHandle(context, pointer, close);
  if (slot) context->heap[slot].externalReferences--;
  // A null pointer is returned as the null handle, slot 0. A real pointer whose slot could not be
  // allocated sets no result, and ScriptCreateHandle has then closed it.
  if (slot || !pointer) SetResult(context, 3, slot);
}

// Has to follow the setter, which would overwrite the kind. A slot result goes from 3 to 6 and
// anything else to 5, so with no setter called the success value is 0.
void ScriptReturnSuccess(ExecutionContext *context) {
  ScriptTask *task = context->currentTask;
  task->resultKind = task->resultKind == 3 ? 6 : 5;
}

void ScriptReturnError(ExecutionContext *context, const char *code) {
  uint32_t slot = ScriptStringCreate(context, code, strlen(code));
  if (slot) SetResult(context, 7, slot);
}

uint32_t ScriptCreateString(ExecutionContext *context, const char *bytes, size_t length) {
  uint32_t slot = ScriptStringCreate(context, bytes, length);
  if (slot) context->heap[slot].externalReferences++;
  return slot;
}

uint32_t ScriptCreateStruct(ExecutionContext *context, const uint64_t *values, const uint8_t *managed, uint32_t count) {
  uint32_t slot = ScriptStructCreate(context, count, managed);
  if (!slot) return 0;
  HeapEntry *entry = &context->heap[slot];
  for (uint32_t i = 0; i < count; i++) {
    // Without an array of values, the fields start as zero, which for a managed field is null.
    uint64_t value = values ? values[i] : 0;
    // A managed field must name a slot of this heap; anything else would mislead the collector.
    if (*ScriptStructFieldFlag(entry, i) && value >= context->heapCount) value = 0;
    ScriptStructValues(entry)[i] = value;
  }
  entry->externalReferences++;
  return slot;
}

uint32_t ScriptCreateHandle(ExecutionContext *context, void *pointer, ScriptHandleClose close) {
  // Null makes no object, and its close function is not called.
  if (!pointer) return 0;
  uint32_t slot = ScriptHeapAllocate(context, HEAP_HANDLE);
  if (!slot) {
    if (close) close(context, pointer);  // the pointer would otherwise never be closed
    return 0;
  }
  // The close function travels in the entry's word as an integer, beside the pointer it will be
  // given.
  context->heap[slot].word = (uint64_t)(uintptr_t)close;
  context->heap[slot].pointer = pointer;
  context->heap[slot].externalReferences++;
  return slot;
}

// Slot 0, a slot outside the heap and an object without pins are ignored, so one call too many
// cannot wrap the count.
void ScriptHeapUnpin(ExecutionContext *context, uint32_t slot) {
  if (slot && slot < context->heapCount && context->heap[slot].externalReferences > 0) {
    context->heap[slot].externalReferences--;
  }
}

void ScriptFreeCString(char *text) { free(text); }

// Built-ins follow another protocol than host functions: they read the stack directly, pop their
// own arguments on success and return the result kind, 0 after a reported error or -1 for
// malformed code.
int ScriptBuiltinLog(ExecutionContext *context, uint64_t *result) {
  (void)result;
  ScriptTask *task = context->currentTask;
  if (!task->stackCount || !task->stackManaged[task->stackCount - 1]) return -1;
  uint64_t value = task->stack[task->stackCount - 1];
  if (!ScriptIsStringSlot(context, value)) return -1;
  const char *bytes;
  uint64_t length;
  if (!ScriptStringRead(context, value, &bytes, &length)) return 0;
  TextWriteEscaped(stderr, bytes, length, true);
  fputs("\033[0;m\n", stderr);
  // CallExternal compares the stack height with the declared argument count, so a successful
  // return needs this pop.
  task->stackCount--;
  return 1;
}

// The minimum is the first argument and so lies on top. Both ends are included.
int ScriptBuiltinRandomInt(ExecutionContext *context, uint64_t *result) {
  ScriptTask *task = context->currentTask;
  if (task->stackCount < 2 || task->stackManaged[task->stackCount - 1] || task->stackManaged[task->stackCount - 2]) {
    return -1;
  }
  int64_t minimum = (int64_t)task->stack[task->stackCount - 1], maximum = (int64_t)task->stack[task->stackCount - 2];
  if (maximum < minimum) {
    ScriptErrorRuntime(context, 0, "RandomInt() called with maximum limit (%ld) less than the minimum limit (%ld).\n",
                       (long)maximum, (long)minimum);
    return 0;
  }
  // Unsigned, so the widest range does not overflow: limits 5 and 7 give a range of 3 and a result
  // of 5 + r % 3. The full 64-bit range wraps to 0, and then r is used whole, which also avoids a
  // division by zero.
  uint64_t r = RandomNext(), range = (uint64_t)maximum - (uint64_t)minimum + 1;
  *result = (uint64_t)minimum + (range ? r % range : r);
  task->stackCount -= 2;
  return 2;
}
