// Standard MIDI File reader. Every read goes through a bounded cursor; a file that ends early or
// declares lengths beyond its end is refused.
#include "tools/dev/midi_file.h"

#include <cstdlib>
#include <cstring>

namespace {

// Turns the bytes of a MIDI file into channel messages with times in seconds. Parsing takes two
// passes: each track is first read into one shared list of events stamped in absolute ticks, and
// after sorting, a single walk converts ticks to seconds while applying tempo changes. The sort
// has to come between them, because a tempo event in one track changes the timing of the events in
// all the others. The cursor readers check the remaining bytes before moving, so the position
// stays at or below the size, and the subtractions that compute what is left cannot wrap.
struct Cursor {
  const uint8_t *data;
  size_t size;
  size_t position;
};

bool ReadByte(Cursor *cursor, uint8_t *out) {
  if (cursor->position >= cursor->size) return false;
  *out = cursor->data[cursor->position++];
  return true;
}

// Reads a big-endian number of up to four bytes: 01 E0 gives 1 * 256 + 224 = 480. When too few
// bytes remain, neither the cursor nor *out changes.
bool ReadBig(Cursor *cursor, int bytes, uint32_t *out) {
  if (cursor->size - cursor->position < (size_t)bytes) return false;
  uint32_t value = 0;
  for (int i = 0; i < bytes; i++) value = (value << 8) | cursor->data[cursor->position++];
  *out = value;
  return true;
}

// A variable-length quantity: at most four bytes, seven bits each.
bool ReadVariable(Cursor *cursor, uint32_t *out) {
  uint32_t value = 0;
  for (int i = 0; i < 4; i++) {
    uint8_t byte;
    if (!ReadByte(cursor, &byte)) return false;
    // The high bit marks that another byte follows, and the low seven bits are the value, most
    // significant group first: 81 48 gives 1 * 128 + 72 = 200.
    value = (value << 7) | (byte & 0x7f);
    if (!(byte & 0x80)) {
      *out = value;
      return true;
    }
  }
  // The fourth byte still asked for another one, so the number is refused. The limit keeps values
  // within 28 bits.
  return false;
}

bool Skip(Cursor *cursor, uint32_t length) {
  // Compares against what is left instead of adding length to the position, so a huge length
  // cannot overflow the test.
  if (cursor->size - cursor->position < length) return false;
  cursor->position += length;
  return true;
}

// An event before the tempo map is applied: absolute ticks and the order it was read in.
struct TickEvent {
  uint64_t ticks;
  // Equals the list's length when the event was appended. The list is shared by the tracks, so the
  // number is unique and grows in file order.
  uint64_t order;
  uint8_t status, data1, data2;
  uint8_t isTempo;
  uint8_t isEnd;
  uint32_t tempo;  // microseconds per quarter note
};

struct TickList {
  TickEvent *events;
  size_t count, capacity;
};

// Doubles the capacity when full, starting at 256 events. If realloc fails the old block stays in
// the list, and the caller still has to free it.
bool Append(TickList *list, const TickEvent &event) {
  if (list->count == list->capacity) {
    size_t capacity = list->capacity ? list->capacity * 2 : 256;
    void *grown = realloc(list->events, capacity * sizeof(TickEvent));
    if (!grown) return false;
    list->events = (TickEvent *)grown;
    list->capacity = capacity;
  }
  list->events[list->count++] = event;
  return true;
}

int CompareTicks(const void *a, const void *b) {
  const TickEvent *x = (const TickEvent *)a, *y = (const TickEvent *)b;
  if (x->ticks != y->ticks) return x->ticks < y->ticks ? -1 : 1;
  // qsort does not promise to keep equal elements in order, so the reading order breaks ties.
  // Without it, a note-off and a note-on at the same tick could change places.
  return x->order < y->order ? -1 : x->order > y->order ? 1 : 0;
}

// Appends one track's events to the shared list. When Append fails *reason is left alone, so the
// "out of memory" text set by MidiFileParse stands.
bool ReadTrack(Cursor *track, TickList *list, const char **reason) {
  uint64_t ticks = 0;
  uint8_t runningStatus = 0;
  while (track->position < track->size) {
    uint32_t delta;
    if (!ReadVariable(track, &delta)) {
      *reason = "a track ends inside an event";
      return false;
    }
    ticks += delta;
    uint8_t byte;
    if (!ReadByte(track, &byte)) {
      *reason = "a track ends inside an event";
      return false;
    }
    TickEvent event = {};
    event.ticks = ticks;
    event.order = list->count;
    if (byte == 0xff) {
      uint8_t type;
      uint32_t length;
      if (!ReadByte(track, &type) || !ReadVariable(track, &length) || track->size - track->position < length) {
        *reason = "a meta event runs past the end of its track";
        return false;
      }
      const uint8_t *body = track->data + track->position;
      track->position += length;
      if (type == 0x51 && length == 3) {
        event.isTempo = 1;
        // Three bytes, big-endian: 07 A1 20 gives 500000 microseconds per quarter note, which is
        // 120 beats per minute.
        event.tempo = ((uint32_t)body[0] << 16) | ((uint32_t)body[1] << 8) | body[2];
        if (!Append(list, event)) return false;
      } else if (type == 0x2f) {
        // Kept in the list with status 0, so it moves lastSeconds forward without becoming a
        // channel message. Bytes after it in the track are not read.
        event.isEnd = 1;
        if (!Append(list, event)) return false;
        return true;
      }
      continue;
    }
    if (byte == 0xf0 || byte == 0xf7) {
      uint32_t length;
      if (!ReadVariable(track, &length) || !Skip(track, length)) {
        *reason = "a system exclusive event runs past the end of its track";
        return false;
      }
      runningStatus = 0;
      continue;
    }
    uint8_t status = byte;
    bool haveFirst = false;
    if (byte < 0x80) {
      if (!runningStatus) {
        *reason = "a data byte without a status byte";
        return false;
      }
      // Running status: a data byte in the place of a status byte repeats the last channel status,
      // and the byte already read is the first data byte. After 90 3C 40, the bytes 3E 40 are
      // another note-on.
      status = runningStatus;
      event.data1 = byte;
      haveFirst = true;
    } else if (byte >= 0xf0) {
      *reason = "a system message inside a track";
      return false;
    }
    runningStatus = status;
    event.status = status;
    // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
    // messages two. data2 stays 0 for the short ones.
    int dataBytes = (status & 0xf0) == 0xc0 || (status & 0xf0) == 0xd0 ? 1 : 2;
    if (!haveFirst && !ReadByte(track, &event.data1)) {
      *reason = "a track ends inside an event";
      return false;
    }
    if (dataBytes == 2 && !ReadByte(track, &event.data2)) {
      *reason = "a track ends inside an event";
      return false;
    }
    if (!Append(list, event)) return false;
  }
  return true;
}

}  // namespace

bool MidiFileParse(const uint8_t *bytes, size_t size, MidiFile *file, const char **reason) {
  *file = MidiFile{};
  *reason = "out of memory";
  Cursor cursor = {bytes, size, 0};
  uint32_t magic, headerLength, format, trackCount, division;
  // The header may declare more than the six bytes read here; the rest is skipped so that the
  // first track chunk is found.
  if (!ReadBig(&cursor, 4, &magic) || magic != 0x4d546864 || !ReadBig(&cursor, 4, &headerLength) ||
      headerLength < 6 || !ReadBig(&cursor, 2, &format) || !ReadBig(&cursor, 2, &trackCount) ||
      !ReadBig(&cursor, 2, &division) || !Skip(&cursor, headerLength - 6)) {
    *reason = "not a Standard MIDI File";
    return false;
  }
  if (format > 1) {
    *reason = "only formats 0 and 1 are supported";
    return false;
  }
  if (division == 0) {
    *reason = "the time division is 0";
    return false;
  }

  TickList list = {};
  for (uint32_t track = 0; track < trackCount; track++) {
    uint32_t chunk, length;
    if (!ReadBig(&cursor, 4, &chunk) || !ReadBig(&cursor, 4, &length) || size - cursor.position < length) {
      *reason = "a track chunk runs past the end of the file";
      free(list.events);
      return false;
    }
    Cursor body = {bytes + cursor.position, length, 0};
    cursor.position += length;
    if (chunk != 0x4d54726b) {
      track--;  // an unknown chunk is skipped and does not count as a track
      continue;
    }
    if (!ReadTrack(&body, &list, reason)) {
      free(list.events);
      return false;
    }
  }
  // A file without tracks has no list at all (qsort must not be handed a null pointer).
  if (list.count) qsort(list.events, list.count, sizeof(TickEvent), CompareTicks);

  // Ticks to seconds: per quarter note with the tempo map, or per SMPTE frame.
  double secondsPerTick;
  bool smpte = division & 0x8000;
  if (smpte) {
    // With the top bit set, the high byte is the negated frame rate and the low byte the ticks per
    // frame. For 0xE728 the high byte is -25, and 25 frames of 40 ticks make a tick 0.001 seconds.
    int framesPerSecond = -(int8_t)(division >> 8);
    int ticksPerFrame = division & 0xff;
    if (framesPerSecond <= 0 || ticksPerFrame == 0) {
      *reason = "the SMPTE time division is invalid";
      free(list.events);
      return false;
    }
    // 29 stands for 29.97 frames per second (drop frame).
    double rate = framesPerSecond == 29 ? 29.97 : framesPerSecond;
    secondsPerTick = 1.0 / (rate * ticksPerFrame);
  } else {
    secondsPerTick = 0.5 / division;  // 120 beats per minute until a tempo event
  }

  // The list's count is an upper bound, since tempo and end events are not copied. At least one
  // element is requested because malloc(0) may return null, which would look like a failure.
  file->events = (MidiFileEvent *)malloc((list.count ? list.count : 1) * sizeof(MidiFileEvent));
  if (!file->events) {
    free(list.events);
    return false;
  }
  uint64_t lastTicks = 0;
  double seconds = 0.0;
  for (size_t i = 0; i < list.count; i++) {
    const TickEvent &event = list.events[i];
    // The gap before this event is timed with the tempo in force until now, so a tempo event
    // affects only what follows it.
    seconds += (double)(event.ticks - lastTicks) * secondsPerTick;
    lastTicks = event.ticks;
    file->lastSeconds = seconds;
    if (event.isTempo) {
      // At 480 ticks per quarter note, 500000 microseconds gives 0.5 / 480, about 0.00104 seconds
      // per tick. A tempo of 0 is ignored, and SMPTE time does not depend on tempo.
      if (!smpte && event.tempo > 0) secondsPerTick = event.tempo / 1.0e6 / (division & 0x7fff);
    } else if (event.status) {
      file->events[file->count++] = {seconds, event.status, event.data1, event.data2};
    }
  }
  free(list.events);
  return true;
}

void MidiFileFree(MidiFile *file) {
  free(file->events);
  *file = MidiFile{};
}
