// Measurements on rendered audio shared by the engine tests: frequency by zero crossings, the power of
// one frequency (Goertzel), and RMS.
#pragma once

#include <cmath>
#include <vector>

// Frequency in Hz from the rising zero crossings, interpolated between samples.
inline double MeasureFrequency(const std::vector<float> &x, double sampleRate) {
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = 1; i < x.size(); i++) {
    if (x[i - 1] < 0 && x[i] >= 0) {
      double t = (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
      if (first < 0) first = t;
      last = t;
      crossings++;
    }
  }
  if (crossings < 2) return 0;
  return (crossings - 1) * sampleRate / (last - first);
}

// Mean power of the component at `hz` (amplitude² / 2 for a sine of that amplitude).
inline double PowerAt(const std::vector<float> &x, double hz, double sampleRate) {
  double w = 2 * M_PI * hz / sampleRate, c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (float v : x) {
    double s0 = v + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  double re = s1 - s2 * std::cos(w), im = s2 * std::sin(w);
  double n = static_cast<double>(x.size());
  return 2 * (re * re + im * im) / (n * n);
}

inline double MeanPower(const std::vector<float> &x) {
  double sum = 0;
  for (float v : x) sum += static_cast<double>(v) * v;
  return x.empty() ? 0 : sum / x.size();
}

inline double Decibels(double powerRatio) { return 10 * std::log10(powerRatio); }
