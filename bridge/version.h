#pragma once

// The agent's version text, printed by --version and announced in the identity.
inline constexpr char BRIDGE_VERSION[] = "d1d7fa9";
