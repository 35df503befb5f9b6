// The settings file: one INI text per user, shared with other programs of the same maker, each keeping
// its keys in a section of its own. This program reads and writes only section "Tamsine". The file is
// read afresh on every lookup and rewritten whole on every change; there is no cache.
//
// A change is saved through runtime/file_replace.h (a unique temporary file renamed over the file), so
// a lookup
// (from the UI or the sample loader thread) sees the old or the new file, never a mixture, and a crash
// or a full disk leaves the old file whole. Every byte outside section "Tamsine" is kept as it was.
// Only the first 999,999 bytes of the file are seen; a larger file is never rewritten.
#pragma once

#include <cstdint>

#include "runtime/wide_string.h"

// Keys of section "Tamsine".
constexpr const WideChar *kSettingUserContentStore = U"UserContentStore";
constexpr const WideChar *kSettingUserPatches = U"UserPatches";
constexpr const WideChar *kSettingCustomInitPatch = U"CustomInitPatch";
constexpr const WideChar *kSettingCustomSkin = U"CustomSkin";
constexpr const WideChar *kSettingUIScale = U"UIScale";
constexpr const WideChar *kSettingUISkin = U"UISkin";
constexpr const WideChar *kSettingUIRefresh = U"UIRefresh";
constexpr const WideChar *kSettingMIDILearnCCForPriorPatch = U"MIDILearnCCForPriorPatch";
constexpr const WideChar *kSettingMIDILearnCCForNextPatch = U"MIDILearnCCForNextPatch";
// The product web page and the community chat page that the editor's links open (empty: none).
constexpr const WideChar *kSettingWebsiteAddress = U"WebsiteAddress";
constexpr const WideChar *kSettingChatAddress = U"ChatAddress";
constexpr const WideChar *kSettingStandaloneDoneFirstSetup = U"StandaloneDoneFirstSetup";
constexpr const WideChar *kSettingStandaloneHostBPM = U"StandaloneHostBPM";
constexpr const WideChar *kSettingStandaloneHostSampleRate = U"StandaloneHostSampleRate";
constexpr const WideChar *kSettingStandaloneHostBufferSize = U"StandaloneHostBufferSize";
constexpr const WideChar *kSettingStandaloneHostAudioOutputDevice = U"StandaloneHostAudioOutputDevice";
constexpr const WideChar *kSettingStandaloneHostMIDIInputDevice = U"StandaloneHostMIDIInputDevice";

// The value of the first `key` of section "Tamsine", widened, followed by its terminator and `spare`
// zeroed cells so the caller can append in place; the caller frees it. Null when the file cannot be
// read, is empty or has no such key.
WideChar *SettingsGetString(const WideChar *key, uint64_t spare);

// The same lookup read as a decimal integer (leading blanks, an optional sign, then digits up to the
// first other character); 0 when the key is absent or has no digits.
int32_t SettingsGetInteger(const WideChar *key);

// Stores `value` under every `key` of every section "Tamsine", or adds it at the end of the first such
// section, or adds the section at the end of the file. A change that cannot be stored is dropped and
// the file keeps its old content; so is a value holding a line break, which would split the line.
void SettingsSetString(const WideChar *key, const WideChar *value);
void SettingsSetInteger(const WideChar *key, uint32_t value);

// The settings file's path, in $HOME: "Library/Preferences/varnu.audio.ini" on macOS,
// ".config/VarnuAudioPlugins.ini" elsewhere. A new byte string the caller frees; null without HOME.
char *SettingsFilePath();

// The rewrite itself: the text of a settings file (`length` bytes) with `value` stored under `key`,
// written to `output`. Returns the output's length; `capacity` when the output did not fit.
uint64_t SettingsRewriteText(const char *text, uint64_t length, const char *key, const char *value, char *output,
                             uint64_t capacity);
