#include "src/bridge_proc/bridge_ports.h"

#include <cstdlib>

#include "base/url_scheme.h"
#include "bridge/base/parse.h"

namespace quellmoth::bridge_proc {

namespace {

struct HostPort {
    std::string host;
    unsigned port = 0;
};

// "http://host:port" with an optional path; the host a name, an IPv4 text or a bracketed IPv6
// text. None for user information, a missing or non-decimal port, or a port outside 1..65535.
std::optional<HostPort> explicit_http_port(std::string_view url) {
    if (url_scheme(url) != "http") return std::nullopt;
    constexpr std::string_view prefix = "http://";
    if (url.size() <= prefix.size() || url.substr(4, 3) != "://") return std::nullopt;
    std::string_view authority = url.substr(prefix.size());
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) return std::nullopt;
    const size_t colon = authority.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view host = authority.substr(0, colon);
    if (host.front() == '[' ? host.back() != ']' : host.find(':') != std::string_view::npos)
        return std::nullopt;
    const std::string_view digits = authority.substr(colon + 1);
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    unsigned port = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + static_cast<unsigned>(c - '0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    return HostPort{std::string(host), port};
}

}  // namespace

std::vector<std::string> derived_port_env(std::string_view api_url) {
    const auto at = explicit_http_port(api_url);
    if (!at) return {};
    std::vector<std::string> env{"BRIDGE_PORT=" + std::to_string(at->port)};
    if (is_local_host(at->host.c_str()) && at->port + RPC_PORT_OFFSET <= 65535) {
        env.push_back("NOISE_BACKEND_PORT=" + std::to_string(at->port + RPC_PORT_OFFSET));
    }
    return env;
}

std::vector<std::string> port_env_from_environment() {
    const char *api = std::getenv(API_URL_ENV);
    if (!api || !*api) return {};
    std::vector<std::string> out;
    for (auto &entry : derived_port_env(api)) {
        const std::string name = entry.substr(0, entry.find('='));
        if (!std::getenv(name.c_str())) out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace quellmoth::bridge_proc
