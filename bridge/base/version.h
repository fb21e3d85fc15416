#pragma once
// The agent's name and version as it prints them, and the backend it talks to by default.

constexpr const char *BRIDGE_VERSION = "d1d7fa9";
constexpr const char *BRIDGE_PROGRAM = "quellmoth-bridge";

// The backend host when neither an option, the profile nor NOISE_BACKEND_HOST names one.
#ifndef QUELLMOTH_DEFAULT_API_HOST
#define QUELLMOTH_DEFAULT_API_HOST "api.quellmoth.com"
#endif
