/*
 * Runs pacmd, keeps its whole output in one temporary buffer and picks the sinks out of it by
 * plain text search. Descriptions and names are gathered in two separate passes into two growing
 * arrays, so nothing here ties an entry of one to an entry of the other.
 */
#include "platform/linux/pacmd_sinks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux/child_process.h"

namespace {

bool Append(char ***texts, size_t *count, const char *start, size_t length) {
  char *copy = static_cast<char *>(malloc(length + 1));
  char **grown = static_cast<char **>(realloc(*texts, (*count + 1) * sizeof(char *)));
  if (!copy || !grown) {
    free(copy);
    // The old array is gone once realloc succeeds, so the new one is kept even though the text is
    // not added.
    if (grown) *texts = grown;
    return false;
  }
  memcpy(copy, start, length);
  copy[length] = 0;
  *texts = grown;
  (*texts)[(*count)++] = copy;
  return true;
}

// Every text that follows `marker` up to `end` (where `end` is followed by a line feed), in order.
// `what` is printed with each.
bool CollectBetween(const char *text, const char *marker, char end, const char *what, char ***texts,
                    size_t *count) {
  size_t markerLength = strlen(marker);
  for (const char *at = strstr(text, marker); at; at = strstr(at, marker)) {
    const char *start = at + markerLength;
    const char *stop = start;
    while (*stop && !(stop[0] == end && stop[1] == '\n')) stop++;
    // A text without its closing mark ends the search but is no failure.
    if (!*stop) break;
    int length = static_cast<int>(stop - start);
    printf("found audio device %s '%.*s'\n", what, length, start);
    if (!Append(texts, count, start, stop - start)) return false;
    at = stop;
  }
  return true;
}

}  // namespace

bool PacmdParseSinks(const char *text, PacmdSinks *sinks) {
  sinks->defaultIndex = -1;
  const char *chosen = strstr(text, "  * index: ");
  if (chosen) {
    // For "  * index: 3" this gives 3.
    sinks->defaultIndex = strtol(chosen + strlen("  * index: "), nullptr, 10);
    printf("default is %d\n", static_cast<int>(sinks->defaultIndex));
  }
  // The closing quote counts only before a line feed, so quotes inside a description stay part of
  // it.
  return CollectBetween(text, "\t\tdevice.description = \"", '"', "name", &sinks->descriptions,
                        &sinks->descriptionCount) &&
         CollectBetween(text, "\tname: <", '>', "data", &sinks->names, &sinks->nameCount);
}

void PacmdListSinks(PacmdSinks *sinks, const WideChar **warnings, size_t *warningCount) {
  PacmdSinksFree(sinks);
  // Emptying left 0 here, which would read as a real index.
  sinks->defaultIndex = -1;
  char *output = static_cast<char *>(malloc(kPacmdOutputLimit));
  if (!output) return;
  static const char *const argv[] = {"pacmd", "list-sinks", nullptr};
  size_t length;
  if (!ChildRunCapture(argv, output, kPacmdOutputLimit, &length)) {
    warnings[(*warningCount)++] = U"pacmd could not be invoked.";
    free(output);
    return;
  }
  if (length == kPacmdOutputLimit) {
    warnings[(*warningCount)++] = U"The output of pacmd did not fit the buffer.";
    // The last byte gives way to the terminator, which would otherwise land past the buffer.
    length--;
  }
  output[length] = 0;
  PacmdParseSinks(output, sinks);
  free(output);
}

void PacmdSinksFree(PacmdSinks *sinks) {
  for (size_t i = 0; i < sinks->descriptionCount; i++) free(sinks->descriptions[i]);
  for (size_t i = 0; i < sinks->nameCount; i++) free(sinks->names[i]);
  free(sinks->descriptions);
  free(sinks->names);
  *sinks = {};
}
