#include "platform/updater/minisign.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace quellmoth::platform::updater {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";
constexpr size_t kKeyBytes = 2 + 8 + 32;
constexpr size_t kSigBytes = 2 + 8 + 64;

bool init_sodium() {
    static const bool ok = sodium_init() >= 0;
    return ok;
}

bool base64_decode(std::string_view text, std::vector<uint8_t> &out, size_t max) {
    out.assign(max, 0);
    size_t len = 0;
    const char *end = nullptr;
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &len, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return false;
    }
    out.resize(len);
    return true;
}

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (nl == text.npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

// The configuration and the feed carry the whole file text in base64; a file's own text
// starts with its comment line.
std::string file_text(std::string_view text) {
    if (text.substr(0, kUntrusted.size()) == kUntrusted) return std::string(text);
    std::vector<uint8_t> raw;
    if (!base64_decode(text, raw, text.size())) return std::string(text);
    const std::string decoded(raw.begin(), raw.end());
    return decoded.substr(0, kUntrusted.size()) == kUntrusted ? decoded : std::string(text);
}

template <size_t N>
void copy_bytes(std::array<uint8_t, N> &to, const std::vector<uint8_t> &from, size_t at) {
    std::copy(from.begin() + static_cast<long>(at), from.begin() + static_cast<long>(at + N),
              to.begin());
}

// The signed message of the file open at `fd`, read from its start: the whole file, or its
// BLAKE2b-512 digest for a prehashed signature.
Status digest_fd(int fd, bool prehashed, std::vector<uint8_t> &message) {
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    std::vector<uint8_t> buf(64 * 1024);
    off_t at = 0;
    for (;;) {
        const ssize_t n = pread(fd, buf.data(), buf.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Status::err("cannot read the file to verify");
        if (n == 0) break;
        at += n;
        if (prehashed)
            crypto_generichash_update(&state, buf.data(), static_cast<size_t>(n));
        else
            message.insert(message.end(), buf.begin(), buf.begin() + n);
    }
    if (prehashed) {
        message.resize(crypto_generichash_BYTES_MAX);
        crypto_generichash_final(&state, message.data(), message.size());
    }
    return {};
}

}  // namespace

std::string key_id_text(const KeyId &id) {
    char out[17];
    for (int i = 0; i < 8; ++i) std::snprintf(out + 2 * i, 3, "%02X", id[7 - i]);
    return std::string(out, 16);
}

Result<MinisignKey> parse_minisign_key(std::string_view text) {
    const std::string whole = file_text(text);
    const auto lines = lines_of(whole);
    std::string_view line = lines.empty() ? std::string_view() : lines[0];
    if (line.substr(0, kUntrusted.size()) == kUntrusted)
        line = lines.size() > 1 ? lines[1] : std::string_view();
    std::vector<uint8_t> raw;
    if (!base64_decode(line, raw, kKeyBytes + 1) || raw.size() != kKeyBytes)
        return Result<MinisignKey>::err("invalid public key: not a minisign public key");
    if (raw[0] != 'E' || raw[1] != 'd')
        return Result<MinisignKey>::err("invalid public key: unsupported signature algorithm");
    MinisignKey key;
    copy_bytes(key.key_id, raw, 2);
    copy_bytes(key.public_key, raw, 10);
    return key;
}

Result<MinisignSignature> parse_minisign_signature(std::string_view text) {
    using R = Result<MinisignSignature>;
    const std::string whole = file_text(text);
    const auto lines = lines_of(whole);
    if (lines.size() < 4 || lines[0].substr(0, kUntrusted.size()) != kUntrusted ||
        lines[2].substr(0, kTrusted.size()) != kTrusted) {
        return R::err("invalid signature: not a minisign signature");
    }
    std::vector<uint8_t> raw, global;
    if (!base64_decode(lines[1], raw, kSigBytes + 1) || raw.size() != kSigBytes)
        return R::err("invalid signature: bad signature line");
    if (!base64_decode(lines[3], global, 65) || global.size() != 64)
        return R::err("invalid signature: bad global signature line");
    MinisignSignature sig;
    if (raw[0] == 'E' && raw[1] == 'd')
        sig.prehashed = false;
    else if (raw[0] == 'E' && raw[1] == 'D')
        sig.prehashed = true;
    else
        return R::err("invalid signature: unsupported signature algorithm");
    copy_bytes(sig.key_id, raw, 2);
    copy_bytes(sig.signature, raw, 10);
    sig.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
    copy_bytes(sig.global_signature, global, 0);
    return sig;
}

Status minisign_verify_file(const MinisignKey &key, const MinisignSignature &sig,
                            const std::string &path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Status::err("cannot open " + path);
    Status s = minisign_verify_fd(key, sig, fd);
    close(fd);
    return s;
}

Status minisign_verify_fd(const MinisignKey &key, const MinisignSignature &sig, int fd) {
    if (!init_sodium()) return Status::err("signature check unavailable: libsodium failed");
    if (sig.key_id != key.key_id) {
        return Status::err("signature key id " + key_id_text(sig.key_id) +
                           " does not match the public key's id " + key_id_text(key.key_id));
    }
    std::vector<uint8_t> message;
    if (Status s = digest_fd(fd, sig.prehashed, message); !s) return s;
    if (crypto_sign_verify_detached(sig.signature.data(), message.data(), message.size(),
                                    key.public_key.data()) != 0) {
        return Status::err("signature verification failed");
    }
    std::vector<uint8_t> global(sig.signature.begin(), sig.signature.end());
    global.insert(global.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
    if (crypto_sign_verify_detached(sig.global_signature.data(), global.data(), global.size(),
                                    key.public_key.data()) != 0) {
        return Status::err("signature verification failed: the trusted comment was altered");
    }
    return {};
}

}  // namespace quellmoth::platform::updater
