// Command-line helpers shared by the subcommands that take parameter values.
#pragma once

// Parses "IDENT=VALUE" into a parameter index and a value clamped into [0, 1]. False (with a reason
// printed by DevFail) for an unknown identifier or a value that is not a finite number.
bool DevParseParameterSet(const char *text, int *parameter, float *value);

// Parses a finite number; false when the whole text is not one.
bool DevParseNumber(const char *text, double *value);
