#pragma once

// Marks a definition as one of the library's exports.
#if defined(_WIN32)
#define ROVA_EXPORT __declspec(dllexport)
#else
#define ROVA_EXPORT __attribute__((visibility("default")))
#endif

#define ROVA_EXTERN_C extern "C" ROVA_EXPORT
