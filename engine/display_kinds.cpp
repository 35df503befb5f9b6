// The display kinds: value-to-text formatters, randomisers, the time prompt and the editing hints.
// Every computation is in single precision, as the values are stored; printf widens the result.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/instance.h"
#include "engine/parameters.h"
#include "script/formula.h"

namespace {

// Conversion toward zero that stays defined for values no parameter holds (NaN, huge).
int Trunc(float x) {
  // The test is written as a negation because NaN fails both comparisons and so ends up at 0.
  // Converting a float outside the range of int is undefined in C++, and 1e9 lies well inside that
  // range.
  if (!(x > -1.0e9f && x < 1.0e9f)) return 0;
  return (int)x;
}

const char *Plural(int count) { return count == 1 ? "" : "s"; }

// Squares twice, so the halfway position 0.5 gives 0.0625; scaled by 16 seconds for the time
// kinds, that is 1 second.
float Fourth(float v) {
  float squared = v * v;
  return squared * squared;
}

// Percent-and-decibel text of the two volume kinds; `level` is the value raised to its power.
void FormatVolume(char *buffer, size_t size, float value, float level) {
  // The percentage comes from the control position and the decibels from the raised level: 0.5
  // prints "50% (-18.1dB)" when cubed and "50% (-12.0dB)" when squared.
  if (value > 0.0f && value < 1.0f) {
    snprintf(buffer, size, "%d%% (%.1fdB)", Trunc(100.0f * value), (double)(20.0f * log10f(level)));
  } else if (value == 0.0f) {
    // Zero has its own text because log10f(0) is minus infinity, and printf may spell that in more
    // than one way.
    snprintf(buffer, size, "0%% (-infdB)");
  } else {
    snprintf(buffer, size, "100%% (0.0dB)");
  }
}

// Names of options stored as (i + 1) / 65536.
void FormatOptionName(char *buffer, size_t size, float value, const WideChar *const *names, int count,
                      const char *none) {
  // A stored 3/65536 stands for names[2]. An index outside the list prints the caller's `none`
  // text instead of reading past the array.
  int index = ParameterOptionIndex(value);
  if (index >= 0 && index < count) {
    // The names are ASCII; each cell narrows to its low byte.
    if (size == 0) return;
    size_t length = 0;
    // One byte is kept back for the terminator, so a name that is too long is cut: a buffer of 4
    // receives three characters. The size 0 case has to leave earlier, since even the terminator
    // would not fit.
    for (const WideChar *cell = names[index]; *cell && length + 1 < size; cell++) buffer[length++] = (char)*cell;
    buffer[length] = 0;
  } else {
    snprintf(buffer, size, "%s", none);
  }
}

// Names of options stored as their own fraction, compared exactly.
struct FractionName {
  // Exact comparison works because the fractions in these tables are 0, 1, quarters and powers of
  // two, which a float holds without rounding. A fraction such as 1/3 would depend on both sides
  // rounding alike.
  float value;
  const char *name;
};

// The row count is deduced from the array, so a table can gain a row without a separate count to
// update.
template <size_t N>
void FormatFraction(char *buffer, size_t size, float value, const FractionName (&names)[N]) {
  for (const FractionName &row : names) {
    if (value == row.value) {
      snprintf(buffer, size, "%s", row.name);
      return;
    }
  }
  snprintf(buffer, size, "invalid");
}

}  // namespace

// Maps 0 to -100%, 0.5 to 0% and 1 to 100%. Truncation goes toward zero on both sides, so values
// just off the centre also read 0%.
void DisplayKindFormatBipolarPercent(SynthInstance *, char *buffer, size_t size, int, int, int, float value) {
  snprintf(buffer, size, "%d%%", Trunc(200.0f * value - 100.0f));
}

void DisplayKindFormatTime(SynthInstance *, char *buffer, size_t size, int, int, int, float value) {
  float seconds = 16.0f * Fourth(value);
  // The unit and the decimals follow the size of the result: 0.1 prints "1.60ms", 0.25 prints
  // "62ms" with the half millisecond dropped, and 0.5 prints "1.00s". The longest time, at 1, is
  // 16 seconds.
  if (seconds < 0.01f) {
    snprintf(buffer, size, "%.2fms", (double)(1000.0f * seconds));
  } else if (seconds < 1.0f) {
    snprintf(buffer, size, "%dms", Trunc(1000.0f * seconds));
  } else {
    snprintf(buffer, size, "%.2fs", (double)seconds);
  }
}

void DisplayKindFormatSteps(SynthInstance *, char *buffer, size_t size, int step, int, int, float) {
  // Steps count from 0, so step 0 prints "1 step" and step 1 prints "2 steps". The other
  // formatters that add 1 rely on the same numbering.
  snprintf(buffer, size, "%d step%s", step + 1, Plural(step + 1));
}

void DisplayKindFormatPhaserFrequency(SynthInstance *, char *buffer, size_t size, int, int, int, float value) {
  snprintf(buffer, size, "%.2fHz", (double)(200.0f + 2000.0f * value));
}

void DisplayKindFormatDelayBeats(SynthInstance *, char *buffer, size_t size, int step, int, int, float) {
  snprintf(buffer, size, "%d/8 beats", step + 1);
}

void DisplayKindFormatUnisonVoices(SynthInstance *, char *buffer, size_t size, int step, int, int, float) {
  snprintf(buffer, size, "%d voice%s", step + 1, Plural(step + 1));
}

void DisplayKindFormatLFORate(SynthInstance *, char *buffer, size_t size, int, int, int, float value) {
  // The fourth power gives the slow rates most of the travel: 0.5 prints 6.25Hz, while 1 reaches
  // 100Hz.
  snprintf(buffer, size, "%.2fHz", (double)(100.0f * Fourth(value)));
}

void DisplayKindFormatSemitones(SynthInstance *, char *buffer, size_t size, int step, int stepCount, int, float) {
  // The middle step is the zero point, so the step count decides the range: with 25 steps, step 0
  // prints -12 and step 24 prints 12.
  snprintf(buffer, size, "%d semitones", step - stepCount / 2);
}

void DisplayKindFormatFilterFrequency(SynthInstance *, char *buffer, size_t size, int, int, int, float value) {
  // An exponential scale from 40Hz at 0 to 21500Hz at 1, where equal moves multiply the frequency
  // by equal factors; 0.5 prints 927Hz.
  snprintf(buffer, size, "%dHz", Trunc(40.0f * powf(537.5f, value)));
}

void DisplayKindFormatPhaserRate(SynthInstance *, char *buffer, size_t size, int, int, int, float value) {
  snprintf(buffer, size, "%.2fHz", (double)(2.0f * value));
}

void DisplayKindFormatPortamentoTime(SynthInstance *, char *buffer, size_t size, int, int, int, float value) {
  float cubed = value * value * value;
  // A straight line up to 0.6, then five times the sixth power. Both give 0.23328 seconds at 0.6,
  // so the constants have to change together to keep the text free of a jump; the top is 5
  // seconds.
  float seconds = value < 0.6f ? 0.3888f * value : 5.0f * cubed * cubed;
  snprintf(buffer, size, "%.2fs", (double)seconds);
}

void DisplayKindFormatDecibels(SynthInstance *, char *buffer, size_t size, int, int, int, float value) {
  snprintf(buffer, size, "%.1fdB", (double)(40.0f * value - 20.0f));
}

void DisplayKindFormatAttenuation(SynthInstance *, char *buffer, size_t size, int, int, int, float value) {
  // Runs from -40dB at 0 to 0dB at 1, with 0.75 at -10dB. Full scale takes the constant because
  // the product would be a negative zero there and print as "-0.0dB".
  snprintf(buffer, size, "%.1fdB", (double)(value < 1.0f ? -40.0f * (1.0f - value) : 0.0f));
}

void DisplayKindFormatRatio(SynthInstance *, char *buffer, size_t size, int, int, int, float value) {
  // The factor 0.95 keeps the divisor at 0.05 or more for values up to 1, so the ratio runs from
  // 1.0:1 to 20.0:1 without a division by zero.
  snprintf(buffer, size, "%.1f:1", (double)(1.0f / (1.0f - 0.95f * value)));
}

void DisplayKindFormatPiecewiseRate(SynthInstance *, char *buffer, size_t size, int, int, int, float value) {
  // Two lines that meet at 2.5Hz for 0.5: the lower half covers 0 to 2.5Hz, the upper half climbs
  // to 50Hz.
  snprintf(buffer, size, "%.1fHz", (double)(value < 0.5f ? 5.0f * value : 2.5f + 95.0f * (value - 0.5f)));
}

void DisplayKindFormatTempoSync(SynthInstance *, char *buffer, size_t size, int step, int, int, float) {
  // The step indexes the name array without a check here. ParameterFormatValue keeps it below the
  // step count, so that count must not exceed the number of names.
  snprintf(buffer, size, "%s", tempoSyncNames[step]);
}

void DisplayKindFormatMasterVolume(SynthInstance *, char *buffer, size_t size, int, int, int, float value) {
  FormatVolume(buffer, size, value, value * value * value);
}

void DisplayKindFormatCents(SynthInstance *, char *buffer, size_t size, int, int, int, float value) {
  // Maps 0 to -50 cents, 0.5 to 0 and 1 to 50.
  snprintf(buffer, size, "%d cents", Trunc(100.0f * value - 50.0f));
}

void DisplayKindFormatVolume(SynthInstance *, char *buffer, size_t size, int, int, int, float value) {
  FormatVolume(buffer, size, value, value * value);
}

void DisplayKindFormatStepStyle(SynthInstance *, char *buffer, size_t size, int step, int, int, float) {
  snprintf(buffer, size, "%s", stepStyleNames[step]);
}

void DisplayKindFormatReverbTime(SynthInstance *instance, char *buffer, size_t size, int, int, int, float value) {
  float seconds;
  // The text depends on the live reverb algorithm as well as on the value. A value of 0.5 prints
  // "~5.5s", "~2.0s" or "~9.5s" for options 0, 1 and 2, and "~7.0s" for the others.
  switch (ParameterOptionIndex(instance->liveParameters[P_RvbAlgo])) {
    case 0: seconds = 3.0f + 5.0f * value; break;
    case 1: seconds = 1.5f + value; break;
    case 2: seconds = 8.0f + 3.0f * value; break;
    default: seconds = 3.0f + 8.0f * value; break;
  }
  snprintf(buffer, size, "~%.1fs", (double)seconds);
}

void DisplayKindFormatSwitch(SynthInstance *, char *buffer, size_t size, int, int, int, float value) {
  snprintf(buffer, size, "%s", value >= 0.5f ? "on" : "off");
}

void DisplayKindFormatModulationDestination(SynthInstance *, char *buffer, size_t size, int, int, int,
                                            float value) {
  // The option number is itself a parameter number, so the name comes straight from parameterTable
  // and reordering that table changes what a stored destination means.
  int index = ParameterOptionIndex(value);
  snprintf(buffer, size, "%s", index >= 0 && index < PARAMETER_COUNT ? parameterTable[index].name : "unassigned");
}

void DisplayKindFormatPolyphony(SynthInstance *instance, char *buffer, size_t size, int, int, int, float) {
  int count = 1;
  // The text comes from two live parameters and not from the value passed in. Mono takes
  // precedence and gives 1; otherwise an index from 2 to 32 is the count itself, and anything else
  // reads as 32.
  if (!(instance->liveParameters[P_MstMono] > 0.5f)) {
    int index = ParameterOptionIndex(instance->liveParameters[P_MaxPoly]);
    count = index >= 2 && index <= 32 ? index : 32;
  }
  snprintf(buffer, size, "%d voice%s", count, Plural(count));
}

void DisplayKindFormatDelayRatio(SynthInstance *, char *buffer, size_t size, int, int, int, float value) {
  static const FractionName names[] = {{0.0f, "1:1"}, {0.5f, "2:1"}, {1.0f, "3:4"}};
  FormatFraction(buffer, size, value, names);
}

void DisplayKindFormatArpMode(SynthInstance *, char *buffer, size_t size, int, int, int, float value) {
  static const FractionName names[] = {{0.25f, "up"}, {0.5f, "down"}, {0.75f, "alternate"}, {1.0f, "sequence"}};
  FormatFraction(buffer, size, value, names);
}

void DisplayKindFormatArpRange(SynthInstance *, char *buffer, size_t size, int, int, int, float value) {
  static const FractionName names[] = {
      {0.25f, "1 octave"}, {0.5f, "2 octaves"}, {0.75f, "3 octaves"}, {1.0f, "4 octaves"}};
  FormatFraction(buffer, size, value, names);
}

void DisplayKindFormatOctaveShift(SynthInstance *, char *buffer, size_t size, int, int, int, float value) {
  static const FractionName names[] = {{1.0f / 16.0f, "-2 octaves"}, {1.0f / 8.0f, "-1 octave"},
                                       {1.0f / 4.0f, "no adjustment"}, {1.0f / 2.0f, "+1 octave"},
                                       {1.0f, "+2 octaves"}};
  FormatFraction(buffer, size, value, names);
}

void DisplayKindFormatOscillatorWaveform(SynthInstance *, char *buffer, size_t size, int, int, int, float value) {
  int index = ParameterOptionIndex(value);
  snprintf(buffer, size, "%s",
           index >= 0 && index < OSCILLATOR_WAVEFORM_NAME_COUNT ? oscillatorWaveformNames[index] : "invalid");
}

void DisplayKindFormatLFOWaveform(SynthInstance *, char *buffer, size_t size, int, int, int, float value) {
  FormatOptionName(buffer, size, value, lfoShapeNames, LFO_SHAPE_NAME_COUNT, "invalid");
}

void DisplayKindFormatModulationSource(SynthInstance *, char *buffer, size_t size, int, int, int, float value) {
  FormatOptionName(buffer, size, value, modulationSourceNames, MODULATION_SOURCE_NAME_COUNT, "unused");
}

void DisplayKindFormatReverbAlgorithm(SynthInstance *, char *buffer, size_t size, int, int, int, float value) {
  FormatOptionName(buffer, size, value, reverbAlgorithmNames, REVERB_ALGORITHM_NAME_COUNT, "invalid");
}

void DisplayKindFormatDistortionAlgorithm(SynthInstance *, char *buffer, size_t size, int, int, int,
                                          float value) {
  FormatOptionName(buffer, size, value, distortionAlgorithmNames, DISTORTION_ALGORITHM_NAME_COUNT, "invalid");
}

void DisplayKindFormatArpTime(SynthInstance *, char *buffer, size_t size, int, int, int, float value) {
  FormatOptionName(buffer, size, value, arpTimeNames, ARP_TIME_NAME_COUNT, "invalid");
}

void DisplayKindFormatFilterMode(SynthInstance *, char *buffer, size_t size, int, int, int, float value) {
  FormatOptionName(buffer, size, value, filterModeNames, FILTER_MODE_NAME_COUNT, "invalid");
}

void DisplayKindFormatBendRange(SynthInstance *, char *buffer, size_t size, int step, int, int, float) {
  snprintf(buffer, size, "%d semitone%s", step + 1, Plural(step + 1));
}

// -1 lies outside the 0 to 1 range of a control position; ParameterFormatValue likewise gives it a
// special meaning.
float DisplayKindRandomiseMasterVolume() { return -1.0f; }

// Picks one of the two end positions from the low bit, never a value between them.
float DisplayKindRandomiseSwitch() { return (rand() & 1) ? 1.0f : 0.0f; }

void DisplayKindFormatTimePrompt(SynthInstance *, char *buffer, size_t size, float value) {
  // Writes plain seconds without a unit, so that the text can go back through
  // DisplayKindParseTime: 0.5 gives "1.000", which parses to 0.5 again.
  snprintf(buffer, size, "%.3f", (double)(16.0f * Fourth(value)));
}

float DisplayKindTimeFromSeconds(double seconds) {
  // Negated so that NaN, which fails every ordered comparison, also gives 0 and never reaches pow.
  if (!(seconds >= 0.0)) return 0.0f;  // negative or not a number
  // Times above 16 seconds, infinity included, stop at position 1. The fourth root then undoes the
  // formatter's curve: 1 second is 1/16 of the range, and its root is 0.5.
  double limited = seconds < 16.0 ? seconds : 16.0;
  return (float)pow(limited / 16.0, 0.25);
}

// The text may be an expression; whatever number its evaluation yields is brought into 0 to 1 by
// DisplayKindTimeFromSeconds.
float DisplayKindParseTime(SynthInstance *, const char *text) {
  return DisplayKindTimeFromSeconds(ExpressionEvaluate(text, 0));
}

void DisplayKindContextMenuNone() {}

namespace {

// Sevenths of a control would miss the octaves; these points lie one sixth apart, which is 12
// semitones on a range of 72. The 7 in the semitone row is this array's length and has to follow
// it.
const float semitoneSnapValues[] = {0.0f, 1.0f / 6.0f, 1.0f / 3.0f, 0.5f, 2.0f / 3.0f, 5.0f / 6.0f, 1.0f};

// Fills a row that has only a formatter. Kinds with a prompt, a randomiser, a step count or snap
// points spell out all their fields in the same order.
#define KIND(format) {format, nullptr, U"", nullptr, nullptr, nullptr, DisplayKindContextMenuNone, 0, U"", -0.5f, nullptr, 0}

}  // namespace

// The kind number is the index, so the rows must keep the order of the DISPLAY_KIND constants, and
// a row put in the middle shifts all later kinds. A null formatter selects the plain percentage in
// ParameterFormatValue.
const DisplayKind displayKinds[DISPLAY_KIND_COUNT] = {
    KIND(nullptr),
    KIND(DisplayKindFormatBipolarPercent),
    {DisplayKindFormatTime, nullptr, U"Enter in seconds...", "Enter time in seconds:", DisplayKindFormatTimePrompt,
     DisplayKindParseTime, DisplayKindContextMenuNone, 0, U"", -0.5f, nullptr, 0},
    KIND(DisplayKindFormatSteps),
    KIND(DisplayKindFormatPhaserFrequency),
    KIND(DisplayKindFormatDelayBeats),
    KIND(DisplayKindFormatUnisonVoices),
    KIND(DisplayKindFormatLFORate),
    {DisplayKindFormatSemitones, nullptr, U"", nullptr, nullptr, nullptr, DisplayKindContextMenuNone, 0,
     U"(hold shift for octaves)", -0.3f, semitoneSnapValues, 7},
    KIND(DisplayKindFormatFilterFrequency),
    KIND(DisplayKindFormatPhaserRate),
    KIND(DisplayKindFormatPortamentoTime),
    KIND(DisplayKindFormatDecibels),
    KIND(DisplayKindFormatAttenuation),
    KIND(DisplayKindFormatRatio),
    KIND(DisplayKindFormatPiecewiseRate),
    {DisplayKindFormatTempoSync, nullptr, U"", nullptr, nullptr, nullptr, DisplayKindContextMenuNone, 27, U"",
     -0.5f, nullptr, 0},
    {DisplayKindFormatMasterVolume, DisplayKindRandomiseMasterVolume, U"", nullptr, nullptr, nullptr,
     DisplayKindContextMenuNone, 0, U"", -0.5f, nullptr, 0},
    KIND(nullptr),
    KIND(DisplayKindFormatCents),
    KIND(DisplayKindFormatVolume),
    KIND(DisplayKindFormatStepStyle),
    KIND(DisplayKindFormatReverbTime),
    {DisplayKindFormatSwitch, DisplayKindRandomiseSwitch, U"", nullptr, nullptr, nullptr,
     DisplayKindContextMenuNone, 0, U"", -0.5f, nullptr, 0},
    KIND(DisplayKindFormatModulationDestination),
    KIND(DisplayKindFormatPolyphony),
    KIND(DisplayKindFormatDelayRatio),
    KIND(DisplayKindFormatArpMode),
    KIND(DisplayKindFormatArpRange),
    KIND(DisplayKindFormatOctaveShift),
    KIND(DisplayKindFormatOscillatorWaveform),
    KIND(DisplayKindFormatLFOWaveform),
    KIND(DisplayKindFormatModulationSource),
    KIND(DisplayKindFormatReverbAlgorithm),
    KIND(DisplayKindFormatDistortionAlgorithm),
    KIND(DisplayKindFormatArpTime),
    KIND(DisplayKindFormatFilterMode),
    KIND(DisplayKindFormatBendRange),
};

#undef KIND

// A parameter may change its kind with a second, switch parameter; a negative switch number means
// it has none. The parameter number is used unchecked, so callers have to test its range first, as
// ParameterFormatValue does.
int ParameterResolveKind(const SynthInstance *instance, int parameter) {
  const ParameterDescriptor &row = parameterTable[parameter];
  if (row.switchParameter >= 0 && instance->liveParameters[row.switchParameter] > 0.5f) return row.alternateKind;
  return row.kind;
}

void ParameterFormatValue(SynthInstance *instance, int parameter, char *buffer, size_t size, bool inverted,
                          float value) {
  if (size == 0) return;
  // Cleared before the range test, so a parameter number outside the table leaves an empty string
  // and not the buffer's old content.
  buffer[0] = 0;
  if (parameter < 0 || parameter >= PARAMETER_COUNT) return;
  // Exactly -1 asks for the live value. This has to come before the inversion, which would turn -1
  // into 2.
  if (value == -1.0f) value = instance->liveParameters[parameter];
  if (inverted) value = 1.0f - value;
  int kind = ParameterResolveKind(instance, parameter);
  // Tempo sync brings its own count of 27, because the parameter's entry in parameterSteps does
  // not depend on which kind its switch has selected.
  int stepCount = kind == DISPLAY_KIND_TEMPO_SYNC ? displayKinds[kind].stepCount : parameterSteps[parameter];
  int step = 0;
  if (stepCount > 0) {
    // The factor just below 1 keeps the top position inside the last step: with 27 steps, 1.0
    // scales to 26.9973 and gives step 26, and 0.5 gives step 13.
    float scaled = floorf((float)stepCount * value * 0.9999f);
    // The limits apply before the conversion to int, so huge values give the last step, while
    // negative values and NaN give step 0.
    step = scaled >= (float)(stepCount - 1) ? stepCount - 1 : scaled > 0.0f ? (int)scaled : 0;
  }
  const DisplayKind &row = displayKinds[kind];
  if (!row.format) {
    snprintf(buffer, size, "%d%%", Trunc(100.0f * value));
    return;
  }
  row.format(instance, buffer, size, step, stepCount, parameter, value);
}
