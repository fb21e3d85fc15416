#pragma once
// Minisign's key and signature formats, verified with libsodium's Ed25519. A signature binds
// the file (directly, or its BLAKE2b-512 digest for the "ED" form) and, through the global
// signature, the trusted comment, so neither can be swapped.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace quellmoth::platform::updater {

using KeyId = std::array<uint8_t, 8>;

struct MinisignKey {
    KeyId key_id{};
    std::array<uint8_t, 32> public_key{};
};

struct MinisignSignature {
    bool prehashed = false;  // "ED": the signature covers the file's BLAKE2b-512 digest
    KeyId key_id{};
    std::array<uint8_t, 64> signature{};
    std::string trusted_comment;
    std::array<uint8_t, 64> global_signature{};
};

// Each accepts the file's text, or that text in base64 (the form the configuration and the
// update feed carry); a public key also as its bare base64 line.
Result<MinisignKey> parse_minisign_key(std::string_view text);
Result<MinisignSignature> parse_minisign_signature(std::string_view text);

// The key id as minisign prints it: 16 upper-case hexadecimal digits, little-endian.
std::string key_id_text(const KeyId &id);

// Checks the file at `path` against the signature and the key.
Status minisign_verify_file(const MinisignKey &key, const MinisignSignature &sig,
                            const std::string &path);
// The same for the file open at `fd`, read from its start (its offset is not used).
Status minisign_verify_fd(const MinisignKey &key, const MinisignSignature &sig, int fd);

}  // namespace quellmoth::platform::updater
