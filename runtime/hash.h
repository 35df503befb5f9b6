// 64-bit FNV-1a: names sample files and index sections, and checks the installer's payload.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint64_t kHashFNV1a64Basis = 0xcbf29ce484222325ull;

// The hash of `first` followed by `second`, as one byte sequence; either length may be 0.
uint64_t HashFNV1a64(const void *first, size_t firstLength, const void *second, size_t secondLength);

// Continues `hash` over one more buffer.
uint64_t HashFNV1a64Update(const void *bytes, size_t length, uint64_t hash);
