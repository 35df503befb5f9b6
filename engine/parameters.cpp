// The parameter table, its step counts and the name tables of the enumerated display kinds.
#include "engine/parameters.h"

#include <cstring>

// The row number is the parameter's index, so rows must not be reordered: parameterSteps follows
// the same order, and the switch columns refer to rows by number. Delay Time, for example, names
// row 112, Delay Enable, as its enabling switch; 0 there means none. In the switch parameter
// column −1 means none, while LFO 1 Rate names row 77, its Tempo Sync, with alternate kind 16.
// Default and initial value may differ, as for Oscillator 1 Volume with 0 and 0.667. A row missing
// at the end would be zero-filled, and its null identifier would break ParameterFindByIdentifier.
const ParameterDescriptor parameterTable[PARAMETER_COUNT] = {
    // name, identifier, default, modulatable, kind, description, enabling switch, switch parameter,
    // alternate kind, initial value
    {"Master Volume", "MstVol", 0.65f, 0, 17, U"Master volume, applied after all effects.", 0, -1, -1, 0.65f},
    {"Master Mono", "MstMono", 0.0f, 0, 23, nullptr, 0, -1, -1, 0.0f},
    {"Master Octave", "MstOct", 0.25f, 0, 29, nullptr, 0, -1, -1, 0.25f},
    {"Maximum Polyphonic Voices", "MaxPoly", 0.0f, 0, 25, nullptr, 0, -1, -1, 0.0f},
    {"Bypass FX", "BypassFX", 0.0f, 0, 23, nullptr, 0, -1, -1, 0.0f},
    {"Velocity to Amp", "VelToAmp", 1.0f, 0, 23, nullptr, 0, -1, -1, 1.0f},
    {"Portamento Time", "PortaTime", 0.0f, 0, 11, U"The time it takes for the pitch to glide between notes.", 0, -1, -1, 0.0f},
    {"Always Glide", "Glide", 0.0f, 0, 23, nullptr, 0, -1, -1, 0.0f},
    {"Legato", "Legato", 0.0f, 0, 23, nullptr, 0, -1, -1, 0.0f},
    {"Unused", "Unused0", 0.0f, 0, 18, nullptr, 0, -1, -1, 0.0f},
    {"Oscillator 1 Volume", "Osc1Vol", 0.0f, 1, 20, nullptr, 0, -1, -1, 0.667f},
    {"Oscillator 2 Volume", "Osc2Vol", 0.0f, 1, 20, nullptr, 0, -1, -1, 0.0f},
    {"Oscillator 3 Volume", "Osc3Vol", 0.0f, 1, 20, nullptr, 0, -1, -1, 0.0f},
    {"Sampler Volume", "SmpVol", 0.0f, 1, 20, nullptr, 0, -1, -1, 0.0f},
    {"Oscillator 1 Coarse Pitch", "Osc1Coar", 0.5f, 1, 8, nullptr, 0, -1, -1, 0.5f},
    {"Oscillator 2 Coarse Pitch", "Osc2Coar", 0.5f, 1, 8, nullptr, 0, -1, -1, 0.5f},
    {"Oscillator 3 Coarse Pitch", "Osc3Coar", 0.5f, 1, 8, nullptr, 0, -1, -1, 25.0f / 73.0f},
    {"Sampler Coarse Pitch", "SmpCoar", 0.5f, 1, 8, nullptr, 0, -1, -1, 0.5f},
    {"Oscillator 1 Waveform", "Osc1Wave", 3.0f / 65536.0f, 0, 30, nullptr, 0, -1, -1, 3.0f / 65536.0f},
    {"Oscillator 2 Waveform", "Osc2Wave", 3.0f / 65536.0f, 0, 30, nullptr, 0, -1, -1, 3.0f / 65536.0f},
    {"Oscillator 3 Waveform", "Osc3Wave", 2.0f / 65536.0f, 0, 30, nullptr, 0, -1, -1, 2.0f / 65536.0f},
    {"Oscillator 1 Pan", "Osc1Pan", 0.5f, 1, 1, nullptr, 0, -1, -1, 0.5f},
    {"Oscillator 2 Pan", "Osc2Pan", 0.5f, 1, 1, nullptr, 0, -1, -1, 0.5f},
    {"Oscillator 1 Phase", "Osc1Phas", 0.0f, 1, 0, nullptr, 0, -1, -1, 0.0f},
    {"Oscillator 2 Phase", "Osc2Phas", 0.0f, 1, 0, nullptr, 0, -1, -1, 0.0f},
    {"Oscillator 1 Fine Pitch", "Osc1Fine", 0.5f, 1, 19, nullptr, 0, -1, -1, 0.5f},
    {"Oscillator 2 Fine Pitch", "Osc2Fine", 0.5f, 1, 19, nullptr, 0, -1, -1, 0.5f},
    {"Oscillator 1 Unison Detune", "Osc1Det", 0.5f, 1, 0, nullptr, 0, -1, -1, 0.5f},
    {"Oscillator 2 Unison Detune", "Osc2Det", 0.5f, 1, 0, nullptr, 0, -1, -1, 0.5f},
    {"Oscillator 1 Unison Stereo", "Osc1Ster", 0.0f, 1, 0, nullptr, 0, -1, -1, 0.0f},
    {"Oscillator 2 Unison Stereo", "Osc2Ster", 0.0f, 1, 0, nullptr, 0, -1, -1, 0.0f},
    {"Oscillator 1 Unison Voices", "Osc1Voic", 0.0f, 0, 6, nullptr, 0, -1, -1, 0.0f},
    {"Oscillator 2 Unison Voices", "Osc2Voic", 0.0f, 0, 6, nullptr, 0, -1, -1, 0.0f},
    {"Oscillator 1 Invert", "Osc1Inv", 0.0f, 0, 23, nullptr, 0, -1, -1, 0.0f},
    {"Oscillator 2 Invert", "Osc2Inv", 0.0f, 0, 23, nullptr, 0, -1, -1, 0.0f},
    {"Oscillator 1 Retrigger", "Osc1Rtrg", 0.0f, 0, 23, nullptr, 0, -1, -1, 0.0f},
    {"Oscillator 2 Retrigger", "Osc2Rtrg", 0.0f, 0, 23, nullptr, 0, -1, -1, 0.0f},
    {"Sampler Key Track", "SmpKeyTk", 0.0f, 0, 23, nullptr, 0, -1, -1, 0.0f},
    {"Sampler One-Shot", "SmpOneSh", 0.0f, 0, 23, nullptr, 0, -1, -1, 0.0f},
    {"Filter Cutoff", "FltCut", 1.0f, 1, 9, nullptr, 0, -1, -1, 1.0f},
    {"Filter Resonance", "FltRes", 0.0f, 1, 0, nullptr, 0, -1, -1, 0.0f},
    {"Filter Drive", "FltDrive", 0.0f, 1, 0, nullptr, 0, -1, -1, 0.0f},
    {"Filter Key Track", "FltKeyTk", 0.0f, 1, 0, nullptr, 0, -1, -1, 0.0f},
    {"Filter Mode", "FltMode", 1.0f / 65536.0f, 0, 36, nullptr, 0, -1, -1, 1.0f / 65536.0f},
    {"Filter 24dB/oct", "Flt24dB", 0.0f, 0, 23, nullptr, 0, -1, -1, 0.0f},
    {"Filter Warm", "FltWarm", 1.0f, 0, 23, nullptr, 0, -1, -1, 1.0f},
    {"Filter Input 1", "FltIn1", 1.0f, 0, 23, nullptr, 0, -1, -1, 1.0f},
    {"Filter Input 2", "FltIn2", 1.0f, 0, 23, nullptr, 0, -1, -1, 1.0f},
    {"Filter Input 3", "FltIn3", 1.0f, 0, 23, nullptr, 0, -1, -1, 1.0f},
    {"Filter Input S", "FltInS", 1.0f, 0, 23, nullptr, 0, -1, -1, 1.0f},
    {"Amp Attack Time", "AmpAtt", 0.145f, 1, 2, nullptr, 0, -1, -1, 0.145f},
    {"Amp Decay Time", "AmpDec", 0.0f, 1, 2, nullptr, 0, -1, -1, 0.0f},
    {"Amp Release Time", "AmpRel", 0.175f, 1, 2, nullptr, 0, -1, -1, 0.175f},
    {"Amp Sustain Level", "AmpSus", 1.0f, 1, 20, nullptr, 0, -1, -1, 1.0f},
    {"Amp Gain", "AmpGain", 0.65f, 1, 20, nullptr, 0, -1, -1, 0.65f},
    {"Unused1", "Unused1", 0.0f, 0, 18, nullptr, 0, -1, -1, 0.0f},
    {"Unused2", "Unused2", 0.0f, 0, 23, nullptr, 0, -1, -1, 0.0f},
    {"Unused3", "Unused3", 0.0f, 0, 23, nullptr, 0, -1, -1, 0.0f},
    {"Mod Env 1 Attack Time", "Env1Att", 0.0f, 1, 2, nullptr, 0, -1, -1, 0.0f},
    {"Mod Env 1 Decay Time", "Env1Dec", 0.4f, 1, 2, nullptr, 0, -1, -1, 0.4f},
    {"Mod Env 1 Release Time", "Env1Rel", 0.8f, 1, 2, nullptr, 0, -1, -1, 0.8f},
    {"Mod Env 1 Sustain Level", "Env1Sus", 0.0f, 1, 20, nullptr, 0, -1, -1, 0.0f},
    {"Mod Env 1 Assignment 1 Destination", "Env1Dest1", 0.0f, 0, 24, nullptr, 0, -1, -1, 0.0f},
    {"Mod Env 1 Assignment 2 Destination", "Env1Dest2", 0.0f, 0, 24, nullptr, 0, -1, -1, 0.0f},
    {"Mod Env 1 Assignment 1 Amount", "Env1Amt1", 0.5f, 1, 1, nullptr, 0, -1, -1, 0.5f},
    {"Mod Env 1 Assignment 2 Amount", "Env1Amt2", 0.5f, 1, 1, nullptr, 0, -1, -1, 0.5f},
    {"Mod Env 2 Attack Time", "Env2Att", 0.0f, 1, 2, nullptr, 0, -1, -1, 0.0f},
    {"Mod Env 2 Decay Time", "Env2Dec", 0.4f, 1, 2, nullptr, 0, -1, -1, 0.4f},
    {"Mod Env 2 Release Time", "Env2Rel", 0.8f, 1, 2, nullptr, 0, -1, -1, 0.8f},
    {"Mod Env 2 Sustain Level", "Env2Sus", 0.0f, 1, 20, nullptr, 0, -1, -1, 0.0f},
    {"Mod Env 2 Assignment 1 Destination", "Env2Dest1", 0.0f, 0, 24, nullptr, 0, -1, -1, 0.0f},
    {"Mod Env 2 Assignment 2 Destination", "Env2Dest2", 0.0f, 0, 24, nullptr, 0, -1, -1, 0.0f},
    {"Mod Env 2 Assignment 1 Amount", "Env2Amt1", 0.5f, 1, 1, nullptr, 0, -1, -1, 0.5f},
    {"Mod Env 2 Assignment 2 Amount", "Env2Amt2", 0.5f, 1, 1, nullptr, 0, -1, -1, 0.5f},
    {"LFO 1 Rate", "LFO1Rate", 16.0f / 27.0f, 1, 7, nullptr, 0, 77, 16, 16.0f / 27.0f},
    {"LFO 1 Fade In Time", "LFO1Fade", 0.0f, 1, 2, nullptr, 0, -1, -1, 0.0f},
    {"LFO 1 Wave", "LFO1Wave", 1.0f / 65536.0f, 0, 31, nullptr, 0, -1, -1, 1.0f / 65536.0f},
    {"LFO 1 Rate Tempo Sync", "LFO1Sync", 1.0f, 0, 23, nullptr, 0, -1, -1, 1.0f},
    {"LFO 1 Free", "LFO1Free", 0.0f, 0, 23, nullptr, 0, -1, -1, 0.0f},
    {"LFO 1 Assignment 1 Destination", "LFO1Dest1", 0.0f, 0, 24, nullptr, 0, -1, -1, 0.0f},
    {"LFO 1 Assignment 2 Destination", "LFO1Dest2", 0.0f, 0, 24, nullptr, 0, -1, -1, 0.0f},
    {"LFO 1 Assignment 1 Amount", "LFO1Amt1", 0.5f, 1, 1, nullptr, 0, -1, -1, 0.5f},
    {"LFO 1 Assignment 2 Amount", "LFO1Amt2", 0.5f, 1, 1, nullptr, 0, -1, -1, 0.5f},
    {"LFO 2 Rate", "LFO2Rate", 16.0f / 27.0f, 1, 7, nullptr, 0, 86, 16, 16.0f / 27.0f},
    {"LFO 2 Fade In Time", "LFO2Fade", 0.0f, 1, 2, nullptr, 0, -1, -1, 0.0f},
    {"LFO 2 Wave", "LFO2Wave", 1.0f / 65536.0f, 0, 31, nullptr, 0, -1, -1, 1.0f / 65536.0f},
    {"LFO 2 Rate Tempo Sync", "LFO2Sync", 1.0f, 0, 23, nullptr, 0, -1, -1, 1.0f},
    {"LFO 2 Free", "LFO2Free", 0.0f, 0, 23, nullptr, 0, -1, -1, 0.0f},
    {"LFO 2 Assignment 1 Destination", "LFO2Dest1", 0.0f, 0, 24, nullptr, 0, -1, -1, 0.0f},
    {"LFO 2 Assignment 2 Destination", "LFO2Dest2", 0.0f, 0, 24, nullptr, 0, -1, -1, 0.0f},
    {"LFO 2 Assignment 1 Amount", "LFO2Amt1", 0.5f, 1, 1, nullptr, 0, -1, -1, 0.5f},
    {"LFO 2 Assignment 2 Amount", "LFO2Amt2", 0.5f, 1, 1, nullptr, 0, -1, -1, 0.5f},
    {"Matrix Source 1", "MtxSrc1", 0.0f, 0, 32, nullptr, 0, -1, -1, 0.0f},
    {"Matrix Source 2", "MtxSrc2", 0.0f, 0, 32, nullptr, 0, -1, -1, 0.0f},
    {"Matrix Source 3", "MtxSrc3", 0.0f, 0, 32, nullptr, 0, -1, -1, 0.0f},
    {"Matrix Source 4", "MtxSrc4", 0.0f, 0, 32, nullptr, 0, -1, -1, 0.0f},
    {"Matrix Destination 1", "MtxDest1", 0.0f, 0, 24, nullptr, 0, -1, -1, 0.0f},
    {"Matrix Destination 2", "MtxDest2", 0.0f, 0, 24, nullptr, 0, -1, -1, 0.0f},
    {"Matrix Destination 3", "MtxDest3", 0.0f, 0, 24, nullptr, 0, -1, -1, 0.0f},
    {"Matrix Destination 4", "MtxDest4", 0.0f, 0, 24, nullptr, 0, -1, -1, 0.0f},
    {"Matrix Destination 5", "MtxDest5", 0.0f, 0, 24, nullptr, 0, -1, -1, 0.0f},
    {"Matrix Destination 6", "MtxDest6", 0.0f, 0, 24, nullptr, 0, -1, -1, 0.0f},
    {"Matrix Destination 7", "MtxDest7", 0.0f, 0, 24, nullptr, 0, -1, -1, 0.0f},
    {"Matrix Destination 8", "MtxDest8", 0.0f, 0, 24, nullptr, 0, -1, -1, 0.0f},
    {"Matrix Amount 1", "MtxAmt1", 0.5f, 1, 1, nullptr, 0, -1, -1, 0.5f},
    {"Matrix Amount 2", "MtxAmt2", 0.5f, 1, 1, nullptr, 0, -1, -1, 0.5f},
    {"Matrix Amount 3", "MtxAmt3", 0.5f, 1, 1, nullptr, 0, -1, -1, 0.5f},
    {"Matrix Amount 4", "MtxAmt4", 0.5f, 1, 1, nullptr, 0, -1, -1, 0.5f},
    {"Matrix Amount 5", "MtxAmt5", 0.5f, 1, 1, nullptr, 0, -1, -1, 0.5f},
    {"Matrix Amount 6", "MtxAmt6", 0.5f, 1, 1, nullptr, 0, -1, -1, 0.5f},
    {"Matrix Amount 7", "MtxAmt7", 0.5f, 1, 1, nullptr, 0, -1, -1, 0.5f},
    {"Matrix Amount 8", "MtxAmt8", 0.5f, 1, 1, nullptr, 0, -1, -1, 0.5f},
    {"Delay Enable", "DlyEnbl", 0.0f, 0, 23, nullptr, 0, -1, -1, 1.0f},
    {"Delay Time", "DlyTime", 0.48f, 0, 5, U"The length of the delay line.", 112, -1, -1, 0.48f},
    {"Delay Mix", "DlyMix", 0.33f, 1, 0, U"The amount of the delay line's output to be mixed with the dry signal.", 112, -1, -1, 0.33f},
    {"Delay Feedback", "DlyFdbk", 0.5f, 1, 0, U"The gain of an amplifier applied to the delay line feedback.", 112, -1, -1, 0.5f},
    {"Delay Damp", "DlyDamp", 0.23f, 0, 0, U"The cutoff of a low pass filter applied to the delay line feedback.", 112, -1, -1, 0.23f},
    {"Delay High Pass", "DlyHP", 0.15f, 0, 9, U"The cutoff of a high pass filter applied to the output wet signal.", 112, -1, -1, 0.15f},
    {"Delay Ping-Pong Ratio", "DlyRatio", 1.0f, 0, 26, nullptr, 112, -1, -1, 1.0f},
    {"Delay Modulate", "DlyMod", 0.5f, 0, 0, U"Slightly modulates the delay time to reduce phasing with the feedback.", 112, -1, -1, 0.5f},
    {"Phaser Enable", "PhasEnbl", 0.0f, 0, 23, nullptr, 0, -1, -1, 0.0f},
    {"Phaser Steps", "PhasStep", 0.5f, 0, 3, U"The number of times the phaser is applied in series.", 120, -1, -1, 0.5f},
    {"Phaser Feedback", "PhasFeed", 8.0f / 9.0f, 1, 1, U"The amount the phaser's signal is fed back into the phaser.", 120, -1, -1, 8.0f / 9.0f},
    {"Phaser Mix", "PhasMix", 0.5f, 1, 0, U"How much of the phaser's output signal to mix with the dry signal.", 120, -1, -1, 0.5f},
    {"Phaser Base Frequency", "PhasBase", 0.41f, 0, 4, U"The base frequency of the phaser.", 120, -1, -1, 0.41f},
    {"Phaser LFO Rate", "PhasRate", 0.2f, 1, 10, U"The rate at which the frequency changes.", 120, -1, -1, 0.2f},
    {"Phaser LFO Gain", "PhasGain", 0.56f, 1, 0, U"The maximum amount by which the phaser frequency can change.", 120, -1, -1, 0.56f},
    {"Phaser Stereo", "PhasSter", 0.2f, 0, 0, U"Offsets the base frequency used between the stereo channels.", 120, -1, -1, 0.2f},
    {"EQ Enable", "EQEnbl", 0.0f, 0, 23, nullptr, 0, -1, -1, 0.0f},
    {"EQ Mid Frequency", "EQMidFrq", 0.5f, 1, 9, nullptr, 128, -1, -1, 0.5f},
    {"EQ Mid Gain", "EQMidGn", 0.5f, 1, 12, nullptr, 128, -1, -1, 0.5f},
    {"EQ Mid Band Width", "EQMidWdh", 0.5f, 1, 0, nullptr, 128, -1, -1, 0.5f},
    {"EQ Low Frequency", "EQLowFrq", 0.5f, 1, 9, nullptr, 128, -1, -1, 0.5f},
    {"EQ Low Gain", "EQLowGn", 0.5f, 1, 12, nullptr, 128, -1, -1, 0.5f},
    {"EQ High Frequency", "EQHiFrq", 0.5f, 1, 9, nullptr, 128, -1, -1, 0.5f},
    {"EQ High Gain", "EQHiGn", 0.5f, 1, 12, nullptr, 128, -1, -1, 0.5f},
    {"Reverb Enable", "RvbEnbl", 0.0f, 0, 23, nullptr, 0, -1, -1, 0.0f},
    {"Reverb Mix", "RvbMix", 0.13f, 1, 0, U"How much of the reverberated signal to mix with the dry signal.", 136, -1, -1, 0.13f},
    {"Reverb Time", "RvbTime", 0.66f, 0, 22, U"Controls the damping of reverberations, affecting the time it takes to decay to silence.", 136, -1, -1, 0.66f},
    {"Reverb Algorithm", "RvbAlgo", 1.0f / 65536.0f, 0, 33, nullptr, 136, -1, -1, 1.0f / 65536.0f},
    {"Reverb Predelay", "RvbPre", 0.0f, 0, 2, U"The delay before the signal begins to reverberate.", 136, -1, -1, 0.0f},
    {"Distortion Enable", "DistEnbl", 0.0f, 0, 23, nullptr, 0, -1, -1, 0.0f},
    {"Distortion Pre Gain", "DistPre", 0.5f, 1, 12, nullptr, 141, -1, -1, 0.5f},
    {"Distortion Post Gain", "DistPost", 0.5f, 1, 12, nullptr, 141, -1, -1, 0.5f},
    {"Distortion Algorithm", "DistAlgo", 1.0f / 65536.0f, 0, 34, nullptr, 141, -1, -1, 1.0f / 65536.0f},
    {"Arp Enable", "ArpEnbl", 0.0f, 0, 23, nullptr, 0, -1, -1, 0.0f},
    {"Arp Mode", "ArpMode", 0.25f, 0, 27, nullptr, 145, -1, -1, 0.25f},
    {"Arp Gate", "ArpGate", 0.75f, 0, 0, U"Controls the length of the arpeggiated notes.", 145, -1, -1, 0.75f},
    {"Arp Time", "ArpTime", 5.0f / 65536.0f, 0, 35, nullptr, 145, -1, -1, 5.0f / 65536.0f},
    {"Arp Range", "ArpRange", 0.25f, 0, 28, nullptr, 145, -1, -1, 0.25f},
    {"Arp Retrigger Envelopes", "ArpRtrgE", 1.0f, 0, 23, nullptr, 145, -1, -1, 1.0f},
    {"Sequence Step 1 Pitch", "Seq1Pit", 0.5f, 0, 8, nullptr, 145, -1, -1, 0.5f},
    {"Sequence Step 2 Pitch", "Seq2Pit", 0.5f, 0, 8, nullptr, 145, -1, -1, 0.5f},
    {"Sequence Step 3 Pitch", "Seq3Pit", 0.5f, 0, 8, nullptr, 145, -1, -1, 0.5f},
    {"Sequence Step 4 Pitch", "Seq4Pit", 0.5f, 0, 8, nullptr, 145, -1, -1, 0.5f},
    {"Sequence Step 5 Pitch", "Seq5Pit", 0.5f, 0, 8, nullptr, 145, -1, -1, 0.5f},
    {"Sequence Step 6 Pitch", "Seq6Pit", 0.5f, 0, 8, nullptr, 145, -1, -1, 0.5f},
    {"Sequence Step 7 Pitch", "Seq7Pit", 0.5f, 0, 8, nullptr, 145, -1, -1, 0.5f},
    {"Sequence Step 8 Pitch", "Seq8Pit", 0.5f, 0, 8, nullptr, 145, -1, -1, 0.5f},
    {"Sequence Step 9 Pitch", "Seq9Pit", 0.5f, 0, 8, nullptr, 145, -1, -1, 0.5f},
    {"Sequence Step 10 Pitch", "Seq10Pit", 0.5f, 0, 8, nullptr, 145, -1, -1, 0.5f},
    {"Sequence Step 11 Pitch", "Seq11Pit", 0.5f, 0, 8, nullptr, 145, -1, -1, 0.5f},
    {"Sequence Step 12 Pitch", "Seq12Pit", 0.5f, 0, 8, nullptr, 145, -1, -1, 0.5f},
    {"Sequence Step 13 Pitch", "Seq13Pit", 0.5f, 0, 8, nullptr, 145, -1, -1, 0.5f},
    {"Sequence Step 14 Pitch", "Seq14Pit", 0.5f, 0, 8, nullptr, 145, -1, -1, 0.5f},
    {"Sequence Step 15 Pitch", "Seq15Pit", 0.5f, 0, 8, nullptr, 145, -1, -1, 0.5f},
    {"Sequence Step 16 Pitch", "Seq16Pit", 0.5f, 0, 8, nullptr, 145, -1, -1, 0.5f},
    {"Sequence Step 1 Style", "Seq1Sty", 0.4f, 0, 21, nullptr, 145, -1, -1, 0.4f},
    {"Sequence Step 2 Style", "Seq2Sty", 0.4f, 0, 21, nullptr, 145, -1, -1, 0.4f},
    {"Sequence Step 3 Style", "Seq3Sty", 0.4f, 0, 21, nullptr, 145, -1, -1, 0.4f},
    {"Sequence Step 4 Style", "Seq4Sty", 0.4f, 0, 21, nullptr, 145, -1, -1, 0.4f},
    {"Sequence Step 5 Style", "Seq5Sty", 0.4f, 0, 21, nullptr, 145, -1, -1, 0.4f},
    {"Sequence Step 6 Style", "Seq6Sty", 0.4f, 0, 21, nullptr, 145, -1, -1, 0.4f},
    {"Sequence Step 7 Style", "Seq7Sty", 0.4f, 0, 21, nullptr, 145, -1, -1, 0.4f},
    {"Sequence Step 8 Style", "Seq8Sty", 0.4f, 0, 21, nullptr, 145, -1, -1, 0.4f},
    {"Sequence Step 9 Style", "Seq9Sty", 0.4f, 0, 21, nullptr, 145, -1, -1, 0.4f},
    {"Sequence Step 10 Style", "Seq10Sty", 0.4f, 0, 21, nullptr, 145, -1, -1, 0.4f},
    {"Sequence Step 11 Style", "Seq11Sty", 0.4f, 0, 21, nullptr, 145, -1, -1, 0.4f},
    {"Sequence Step 12 Style", "Seq12Sty", 0.4f, 0, 21, nullptr, 145, -1, -1, 0.4f},
    {"Sequence Step 13 Style", "Seq13Sty", 0.4f, 0, 21, nullptr, 145, -1, -1, 0.4f},
    {"Sequence Step 14 Style", "Seq14Sty", 0.4f, 0, 21, nullptr, 145, -1, -1, 0.4f},
    {"Sequence Step 15 Style", "Seq15Sty", 0.4f, 0, 21, nullptr, 145, -1, -1, 0.4f},
    {"Sequence Step 16 Style", "Seq16Sty", 0.4f, 0, 21, nullptr, 145, -1, -1, 0.4f},
    {"Pitch Bend Up Range", "PBUp", 1.0f / 24.0f, 0, 37, nullptr, 0, -1, -1, 1.0f / 24.0f},
    {"Pitch Bend Down Range", "PBDown", 1.0f / 24.0f, 0, 37, nullptr, 0, -1, -1, 1.0f / 24.0f},
};

// Entries follow the rows of parameterTable, sixteen to a line, so Delay Time (row 113) is the
// second entry of the eighth line. Zero means that no step count is given, which also holds for
// the on/off switches and for parameters that store an option as (k + 1) / 65536. The 73 steps of
// a coarse pitch are k / 72, one semitone apart from −36 to +36. The 9 of the step styles equals
// the length of stepStyleNames. A forgotten entry shifts all later ones without a compile error,
// so add one here with each new row.
const int32_t parameterSteps[PARAMETER_COUNT] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 73, 73,
    73, 73, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7,
    7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 16, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 73, 73, 73, 73, 73, 73, 73, 73, 73,
    73, 73, 73, 73, 73, 73, 73, 9, 9, 9, 9, 9, 9, 9, 9, 9,
    9, 9, 9, 9, 9, 9, 9, 36, 36,
};

// Note lengths run from longest to shortest in a repeating pattern: a straight length, the dotted
// form of the next shorter one, then the triplet of the first. Around a quarter note these are 1/4
// = 0.25, 1/8D = 0.1875 and 1/4T = 0.1667 of a whole note, since a dot multiplies by 1.5 and a
// triplet by 2/3. The LFO rates default to 16/27, whose denominator is the length of this table,
// so weigh any change of length against those values.
const char *const tempoSyncNames[TEMPO_SYNC_NAME_COUNT] = {
    "8/1",  "4/1D", "8/1T", "4/1",  "2/1D", "4/1T",  "2/1",  "1/1D",  "2/1T",
    "1/1",  "1/2D", "1/1T", "1/2",  "1/4D", "1/2T",  "1/4",  "1/8D",  "1/4T",
    "1/8",  "1/16D", "1/8T", "1/16", "1/32D", "1/16T", "1/32", "1/64D", "1/32T",
};

// Index 0 is the silent step, 1 to 4 give the gate length in quarters, and 5 to 8 repeat those
// lengths with an accent. Adding 4 to a plain style therefore gives its accented form: 3 is "3/4
// gate" and 7 is "3/4 gate, accented". Keep the two halves in the same order, and keep the length
// equal to the 9 steps that parameterSteps gives the step styles.
const char *const stepStyleNames[STEP_STYLE_NAME_COUNT] = {
    "step off", "1/4 gate", "2/4 gate", "3/4 gate", "full",
    "1/4 gate, accented", "2/4 gate, accented", "3/4 gate, accented", "full, accented",
};

// The LFO wave parameters default to 1/65536, which decodes to option 0, the first name. These are
// U"" literals, made of 32-bit characters, unlike the plain char strings of the two tables above,
// so code that prints them needs the matching character type.
const WideChar *const lfoShapeNames[LFO_SHAPE_NAME_COUNT] = {
    U"Triangle", U"Ramp up", U"Ramp down", U"Sine", U"Pulse (25%)", U"Pulse (50%)", U"Pulse (75%)",
    U"Sample and hold",
};

// The matrix source parameters default to 0, which decodes to −1, so an unassigned slot has no
// entry in this table and needs handling before the lookup. The first real source, "LFO 1", is
// stored as 1/65536. The bipolar LFO forms are entries of their own at 10 and 11, apart from the
// plain ones at 0 and 1, so a test for an LFO source by index has to look in both places.
const WideChar *const modulationSourceNames[MODULATION_SOURCE_NAME_COUNT] = {
    U"LFO 1",    U"LFO 2",     U"Mod Env 1", U"Mod Env 2",        U"Amp Env",          U"Mod Wheel",
    U"Key Track", U"Velocity", U"Constant",  U"Random",           U"LFO 1 (Bipolar)", U"LFO 2 (Bipolar)",
    U"MIDI Pressure",
};

// The default 1/65536 decodes to 0, "Hall", and 4/65536 to 3, "Atmosphere". As in the other name
// tables, an initializer with too many names does not compile, but one with too few leaves null
// pointers at the end.
const WideChar *const reverbAlgorithmNames[REVERB_ALGORITHM_NAME_COUNT] = {
    U"Hall", U"Room", U"Church", U"Atmosphere",
};

// The default 1/65536 gives "Light". The three fold variants sit together at indexes 4 to 6,
// stored as 5/65536 to 7/65536; inserting a name before them would change the meaning of those
// stored values.
const WideChar *const distortionAlgorithmNames[DISTORTION_ALGORITHM_NAME_COUNT] = {
    U"Light", U"Soft", U"Middle", U"Hard", U"Fold 1", U"Fold 2", U"Fold 3",
};

// Three groups of seven: straight lengths at 0 to 6, triplets at 7 to 13 and dotted lengths at 14
// to 20. Within a group each entry halves the one before, so the index is 7 × group + size: 1/8T
// is 7 + 3 = 10 and 1/8D is 14 + 3 = 17. The default Arp Time of 5/65536 decodes to 4, "1/16".
// This order differs from tempoSyncNames, which is sorted by length, so an index into one table
// must not be used with the other.
const WideChar *const arpTimeNames[ARP_TIME_NAME_COUNT] = {
    U"1/1",   U"1/2",  U"1/4",  U"1/8",  U"1/16",  U"1/32",  U"1/64",
    U"-1/1T", U"1/2T", U"1/4T", U"1/8T", U"1/16T", U"1/32T", U"1/64T",
    U"-1/1D", U"1/2D", U"1/4D", U"1/8D", U"1/16D", U"1/32D", U"1/64D",
};

// The default Filter Mode, 1/65536, decodes to 0, "Low Pass"; 2/65536 gives band pass and 3/65536
// high pass. New modes belong at the end, so that values stored earlier keep their meaning.
const WideChar *const filterModeNames[FILTER_MODE_NAME_COUNT] = {
    U"Low Pass", U"Band Pass", U"High Pass",
};

// The order matches the OscillatorWaveform values, so the decoded index serves both as the name
// lookup and as the waveform that is rendered. Oscillators 1 and 2 default to 3/65536, index 2,
// "Sawtooth", and oscillator 3 to 2/65536, index 1, "Triangle". A change of order has to be made
// in both places, or the name shown no longer fits the sound.
const char *const oscillatorWaveformNames[OSCILLATOR_WAVEFORM_NAME_COUNT] = {
    "Sinusoidal", "Triangle", "Sawtooth", "50% Pulse", "25% Pulse", "12.5% Pulse",
};

// Decodes a stored option to its zero-based index, with −1 for no option. It uses the same formula
// as OptionIndex in the oscillator code but adds a range check, so it also accepts infinities and
// NaN: both comparisons are false for NaN, and the result is −1. The two functions have to agree
// on ordinary values, or the displayed option would differ from the one that sounds.
int ParameterOptionIndex(float value) {
  // Scaling by 65536, a power of two, only changes the exponent of a normal float, so option
  // fractions come back exactly: 5/65536 becomes 5 and then 4. No rounding term is needed.
  float index = value * 65536.0f - 1.0f;
  // Out-of-range floats would make the conversion undefined; they decode to no option.
  if (!(index > -2.0f && index < 1.0e6f)) return -1;
  // The cast truncates toward zero, so a value strictly between 0 and 1/65536 gives 0, not −1,
  // while exactly 0 gives −1. The result is not limited to the length of a name table: a value of
  // 1.0 decodes to 65535. Callers must compare it with the table's count as well as test for −1
  // before using it as an index.
  return (int)index;
}

// Looks up how a parameter is displayed, through the kind column of its table row. The result
// points into the shared displayKinds array, so the caller must not free it, and parameters of the
// same kind get the same pointer. Osc1Vol and AmpSus, for instance, both have kind 20.
const DisplayKind *ParameterGetKind(int parameter) {
  // The check covers negative numbers too, so the −1 that ParameterFindByIdentifier returns for an
  // unknown name can be passed straight in and comes out as nullptr.
  if (parameter < 0 || parameter >= PARAMETER_COUNT) return nullptr;
  // The kind itself is not checked. The table uses kinds up to 37, so displayKinds must have at
  // least 38 entries, and a new kind needs its entry there before a row refers to it.
  return &displayKinds[parameterTable[parameter].kind];
}

// Maps an identifier such as "FltCut" to its row number, here 39. It searches the short identifier
// column, not the display name, so "Filter Cutoff" is not found. The argument must be a valid
// string, because strcmp does not accept null.
int ParameterFindByIdentifier(const char *identifier) {
  // A plain scan from row 0 compares up to PARAMETER_COUNT strings for each lookup, so code that
  // needs the same parameter often should keep the index. If two rows shared an identifier, the
  // later one could never be found.
  for (int i = 0; i < PARAMETER_COUNT; i++) {
    // The comparison is exact and case-sensitive: "osc1vol" does not match "Osc1Vol".
    if (strcmp(parameterTable[i].identifier, identifier) == 0) return i;
  }
  // Zero could not signal a miss, because it is the valid index of Master Volume; callers must
  // test for a negative result before indexing parameterTable.
  return -1;
}
