// The parameter table: the 185 normalised parameters of a patch, their names, identifiers, default and
// initial values, display kinds and step counts, and the 38 display kinds that turn a value into text.
// Index n of the table is parameter n of the live and render arrays, of a patch slot and of a patch file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/wide_string.h"

struct SynthInstance;

constexpr int PARAMETER_COUNT = 185;

// Parameter indices, named by their identifiers.
enum ParameterIndex : int {
  P_MstVol = 0,
  P_MstMono = 1,
  P_MstOct = 2,
  P_MaxPoly = 3,
  P_BypassFX = 4,
  P_VelToAmp = 5,
  P_PortaTime = 6,
  P_Glide = 7,
  P_Legato = 8,
  P_Unused0 = 9,
  P_Osc1Vol = 10,
  P_Osc2Vol = 11,
  P_Osc3Vol = 12,
  P_SmpVol = 13,
  P_Osc1Coar = 14,
  P_Osc2Coar = 15,
  P_Osc3Coar = 16,
  P_SmpCoar = 17,
  P_Osc1Wave = 18,
  P_Osc2Wave = 19,
  P_Osc3Wave = 20,
  P_Osc1Pan = 21,
  P_Osc2Pan = 22,
  P_Osc1Phas = 23,
  P_Osc2Phas = 24,
  P_Osc1Fine = 25,
  P_Osc2Fine = 26,
  P_Osc1Det = 27,
  P_Osc2Det = 28,
  P_Osc1Ster = 29,
  P_Osc2Ster = 30,
  P_Osc1Voic = 31,
  P_Osc2Voic = 32,
  P_Osc1Inv = 33,
  P_Osc2Inv = 34,
  P_Osc1Rtrg = 35,
  P_Osc2Rtrg = 36,
  P_SmpKeyTk = 37,
  P_SmpOneSh = 38,
  P_FltCut = 39,
  P_FltRes = 40,
  P_FltDrive = 41,
  P_FltKeyTk = 42,
  P_FltMode = 43,
  P_Flt24dB = 44,
  P_FltWarm = 45,
  P_FltIn1 = 46,
  P_FltIn2 = 47,
  P_FltIn3 = 48,
  P_FltInS = 49,
  P_AmpAtt = 50,
  P_AmpDec = 51,
  P_AmpRel = 52,
  P_AmpSus = 53,
  P_AmpGain = 54,
  P_Unused1 = 55,
  P_Unused2 = 56,
  P_Unused3 = 57,
  P_Env1Att = 58,
  P_Env1Dec = 59,
  P_Env1Rel = 60,
  P_Env1Sus = 61,
  P_Env1Dest1 = 62,
  P_Env1Dest2 = 63,
  P_Env1Amt1 = 64,
  P_Env1Amt2 = 65,
  P_Env2Att = 66,
  P_Env2Dec = 67,
  P_Env2Rel = 68,
  P_Env2Sus = 69,
  P_Env2Dest1 = 70,
  P_Env2Dest2 = 71,
  P_Env2Amt1 = 72,
  P_Env2Amt2 = 73,
  P_LFO1Rate = 74,
  P_LFO1Fade = 75,
  P_LFO1Wave = 76,
  P_LFO1Sync = 77,
  P_LFO1Free = 78,
  P_LFO1Dest1 = 79,
  P_LFO1Dest2 = 80,
  P_LFO1Amt1 = 81,
  P_LFO1Amt2 = 82,
  P_LFO2Rate = 83,
  P_LFO2Fade = 84,
  P_LFO2Wave = 85,
  P_LFO2Sync = 86,
  P_LFO2Free = 87,
  P_LFO2Dest1 = 88,
  P_LFO2Dest2 = 89,
  P_LFO2Amt1 = 90,
  P_LFO2Amt2 = 91,
  P_MtxSrc1 = 92,
  P_MtxSrc2 = 93,
  P_MtxSrc3 = 94,
  P_MtxSrc4 = 95,
  P_MtxDest1 = 96,
  P_MtxDest2 = 97,
  P_MtxDest3 = 98,
  P_MtxDest4 = 99,
  P_MtxDest5 = 100,
  P_MtxDest6 = 101,
  P_MtxDest7 = 102,
  P_MtxDest8 = 103,
  P_MtxAmt1 = 104,
  P_MtxAmt2 = 105,
  P_MtxAmt3 = 106,
  P_MtxAmt4 = 107,
  P_MtxAmt5 = 108,
  P_MtxAmt6 = 109,
  P_MtxAmt7 = 110,
  P_MtxAmt8 = 111,
  P_DlyEnbl = 112,
  P_DlyTime = 113,
  P_DlyMix = 114,
  P_DlyFdbk = 115,
  P_DlyDamp = 116,
  P_DlyHP = 117,
  P_DlyRatio = 118,
  P_DlyMod = 119,
  P_PhasEnbl = 120,
  P_PhasStep = 121,
  P_PhasFeed = 122,
  P_PhasMix = 123,
  P_PhasBase = 124,
  P_PhasRate = 125,
  P_PhasGain = 126,
  P_PhasSter = 127,
  P_EQEnbl = 128,
  P_EQMidFrq = 129,
  P_EQMidGn = 130,
  P_EQMidWdh = 131,
  P_EQLowFrq = 132,
  P_EQLowGn = 133,
  P_EQHiFrq = 134,
  P_EQHiGn = 135,
  P_RvbEnbl = 136,
  P_RvbMix = 137,
  P_RvbTime = 138,
  P_RvbAlgo = 139,
  P_RvbPre = 140,
  P_DistEnbl = 141,
  P_DistPre = 142,
  P_DistPost = 143,
  P_DistAlgo = 144,
  P_ArpEnbl = 145,
  P_ArpMode = 146,
  P_ArpGate = 147,
  P_ArpTime = 148,
  P_ArpRange = 149,
  P_ArpRtrgE = 150,
  P_Seq1Pit = 151,
  P_Seq2Pit = 152,
  P_Seq3Pit = 153,
  P_Seq4Pit = 154,
  P_Seq5Pit = 155,
  P_Seq6Pit = 156,
  P_Seq7Pit = 157,
  P_Seq8Pit = 158,
  P_Seq9Pit = 159,
  P_Seq10Pit = 160,
  P_Seq11Pit = 161,
  P_Seq12Pit = 162,
  P_Seq13Pit = 163,
  P_Seq14Pit = 164,
  P_Seq15Pit = 165,
  P_Seq16Pit = 166,
  P_Seq1Sty = 167,
  P_Seq2Sty = 168,
  P_Seq3Sty = 169,
  P_Seq4Sty = 170,
  P_Seq5Sty = 171,
  P_Seq6Sty = 172,
  P_Seq7Sty = 173,
  P_Seq8Sty = 174,
  P_Seq9Sty = 175,
  P_Seq10Sty = 176,
  P_Seq11Sty = 177,
  P_Seq12Sty = 178,
  P_Seq13Sty = 179,
  P_Seq14Sty = 180,
  P_Seq15Sty = 181,
  P_Seq16Sty = 182,
  P_PBUp = 183,
  P_PBDown = 184,
};

// Display kind numbers.
enum DisplayKindIndex : int {
  DISPLAY_KIND_PERCENT = 0,
  DISPLAY_KIND_BIPOLAR_PERCENT = 1,
  DISPLAY_KIND_TIME = 2,
  DISPLAY_KIND_STEPS = 3,
  DISPLAY_KIND_PHASER_FREQUENCY = 4,
  DISPLAY_KIND_DELAY_BEATS = 5,
  DISPLAY_KIND_UNISON_VOICES = 6,
  DISPLAY_KIND_LFO_RATE = 7,
  DISPLAY_KIND_SEMITONES = 8,
  DISPLAY_KIND_FILTER_FREQUENCY = 9,
  DISPLAY_KIND_PHASER_RATE = 10,
  DISPLAY_KIND_PORTAMENTO_TIME = 11,
  DISPLAY_KIND_DECIBELS = 12,
  DISPLAY_KIND_ATTENUATION = 13,
  DISPLAY_KIND_RATIO = 14,
  DISPLAY_KIND_PIECEWISE_RATE = 15,
  DISPLAY_KIND_TEMPO_SYNC = 16,
  DISPLAY_KIND_MASTER_VOLUME = 17,
  DISPLAY_KIND_UNUSED = 18,
  DISPLAY_KIND_CENTS = 19,
  DISPLAY_KIND_VOLUME = 20,
  DISPLAY_KIND_STEP_STYLE = 21,
  DISPLAY_KIND_REVERB_TIME = 22,
  DISPLAY_KIND_SWITCH = 23,
  DISPLAY_KIND_MODULATION_DESTINATION = 24,
  DISPLAY_KIND_POLYPHONY = 25,
  DISPLAY_KIND_DELAY_RATIO = 26,
  DISPLAY_KIND_ARP_MODE = 27,
  DISPLAY_KIND_ARP_RANGE = 28,
  DISPLAY_KIND_OCTAVE_SHIFT = 29,
  DISPLAY_KIND_OSCILLATOR_WAVEFORM = 30,
  DISPLAY_KIND_LFO_WAVEFORM = 31,
  DISPLAY_KIND_MODULATION_SOURCE = 32,
  DISPLAY_KIND_REVERB_ALGORITHM = 33,
  DISPLAY_KIND_DISTORTION_ALGORITHM = 34,
  DISPLAY_KIND_ARP_TIME = 35,
  DISPLAY_KIND_FILTER_MODE = 36,
  DISPLAY_KIND_BEND_RANGE = 37,
  DISPLAY_KIND_COUNT = 38,
};

// One row of the parameter table.
struct ParameterDescriptor {
  const char *name;             // long name shown to the user
  const char *identifier;       // short unique identifier
  float defaultValue;           // double-click reset and the empty patch
  uint8_t modulatable;          // may be a modulation destination
  int32_t kind;                 // DisplayKindIndex
  const WideChar *description;   // hover text, or null
  int32_t enablingSwitch;       // parameter whose live value below 0.5 disables this one; 0 for none
  int16_t switchParameter;      // LFO rates: the sync switch that selects the alternate kind; -1 elsewhere
  int16_t alternateKind;        // kind used while the switch parameter is above 0.5; -1 elsewhere
  float initialValue;           // value of the initial patch
};

// One row of the display kind table. Only the time kind has a prompt and a parser.
struct DisplayKind {
  // Writes the text of a value (step and step count for stepped parameters); null for kinds 0 and 18.
  void (*format)(SynthInstance *instance, char *buffer, size_t size, int step, int stepCount, int parameter,
                 float value);
  float (*randomise)();         // a random value, or -1 to keep the current one; null for most kinds
  const WideChar *promptLabel;   // context-menu item for typing a value; empty for no item
  const char *promptText;
  void (*promptInitialText)(SynthInstance *instance, char *buffer, size_t size, float value);
  float (*parse)(SynthInstance *instance, const char *text);
  void (*contextMenuHook)();    // kind-specific context-menu items; every kind adds none
  int32_t stepCount;            // 27 for the tempo-sync kind, 0 for all others
  const WideChar *hint;          // extra hover line; empty for all but the semitone kind
  float dragSensitivity;        // value change per 100 design units of dial drag
  const float *snapValues;      // values a dial snaps to with shift held
  int32_t snapValueCount;
};

extern const ParameterDescriptor parameterTable[PARAMETER_COUNT];
extern const int32_t parameterSteps[PARAMETER_COUNT];  // 0: continuous
extern const DisplayKind displayKinds[DISPLAY_KIND_COUNT];

// Name tables of the enumerated kinds.
constexpr int TEMPO_SYNC_NAME_COUNT = 27;
constexpr int STEP_STYLE_NAME_COUNT = 9;
constexpr int LFO_SHAPE_NAME_COUNT = 8;
constexpr int MODULATION_SOURCE_NAME_COUNT = 13;
constexpr int REVERB_ALGORITHM_NAME_COUNT = 4;
constexpr int DISTORTION_ALGORITHM_NAME_COUNT = 7;
constexpr int ARP_TIME_NAME_COUNT = 21;
constexpr int FILTER_MODE_NAME_COUNT = 3;
constexpr int OSCILLATOR_WAVEFORM_NAME_COUNT = 6;
extern const char *const tempoSyncNames[TEMPO_SYNC_NAME_COUNT];
extern const char *const stepStyleNames[STEP_STYLE_NAME_COUNT];
extern const WideChar *const lfoShapeNames[LFO_SHAPE_NAME_COUNT];
extern const WideChar *const modulationSourceNames[MODULATION_SOURCE_NAME_COUNT];
extern const WideChar *const reverbAlgorithmNames[REVERB_ALGORITHM_NAME_COUNT];
extern const WideChar *const distortionAlgorithmNames[DISTORTION_ALGORITHM_NAME_COUNT];
// A leading "-" marks where the note-length menu puts a separator; the formatter prints it as stored.
extern const WideChar *const arpTimeNames[ARP_TIME_NAME_COUNT];
extern const WideChar *const filterModeNames[FILTER_MODE_NAME_COUNT];
extern const char *const oscillatorWaveformNames[OSCILLATOR_WAVEFORM_NAME_COUNT];

// Option index of an enumerated value stored as (i + 1) / 65536, in single precision; 0 decodes to -1.
int ParameterOptionIndex(float value);

// The display kind row named by the parameter's kind field (the alternate kind is not applied).
const DisplayKind *ParameterGetKind(int parameter);

// The kind a reader shows for the parameter now: the alternate kind of the two LFO rates while their
// sync switch's live value is above 0.5, else the kind field.
int ParameterResolveKind(const SynthInstance *instance, int parameter);

// Looks a parameter up by identifier; -1 when none has it.
int ParameterFindByIdentifier(const char *identifier);

// Writes the text of a value of one parameter. A value of -1 stands for the live value; `inverted`
// shows 1 - value. The text is truncated to the buffer.
void ParameterFormatValue(SynthInstance *instance, int parameter, char *buffer, size_t size, bool inverted,
                          float value);

// The time kind's value for a time in seconds: (min(t, 16) / 16)^0.25, 0 for a negative or NaN time.
float DisplayKindTimeFromSeconds(double seconds);

// The time kind's parser: evaluates the typed text as a formula giving seconds.
float DisplayKindParseTime(SynthInstance *instance, const char *text);
