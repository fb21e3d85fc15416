#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quellmoth::bridge_proc {

// The variable naming the backend the application was pointed at instead of the built-in one.
inline constexpr const char *API_URL_ENV = "QUELLMOTH_API_URL";
// How far the CLI RPC port sits above a local backend's API port: the agent's own defaults for a
// loopback backend are 4000 for the WebSocket and 14100 for the RPC.
inline constexpr unsigned RPC_PORT_OFFSET = 10100;

// The agent's port variables for a backend at `api_url`, "NAME=value" entries for its child
// environment. The agent's WebSocket is served on the API's own origin, so a plain-http address
// with an explicit port gives BRIDGE_PORT; for a loopback or private host it also gives
// NOISE_BACKEND_PORT at RPC_PORT_OFFSET above it (when that is still a port). An https address,
// one without a port or anything that does not read as a URL gives nothing: the agent speaks
// no TLS, and the service's own ports bear no relation to its API's.
std::vector<std::string> derived_port_env(std::string_view api_url);

// The entries of derived_port_env for the environment's API address, leaving out any variable
// the environment already sets (an explicit setting wins, even an empty one).
std::vector<std::string> port_env_from_environment();

}  // namespace quellmoth::bridge_proc
