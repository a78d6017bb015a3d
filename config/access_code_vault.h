#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// What became of protecting or revealing an access code.
enum class VaultStatus {
    kOk,
    kKeyMissing,    // a protected value was found but there is no key file to open it
    kKeyExposed,    // the key file is readable or writable by other users: it is not used
    kKeyForeign,    // the key file belongs to another user
    kKeyNotAFile,   // the key file's name is taken by a directory, a link or a device
    kKeyWrongSize,  // the key file does not hold exactly one key
    kKeyUnusable,   // the key file cannot be read or created
    kDamaged,       // a protected value that does not decode or authenticate
};

// Access codes at rest: crypto_secretbox under a random per-user key kept in a file of mode
// 0600. A stored value is "enc1:" + base64(nonce | box) with a fresh nonce per value. A value
// without the prefix is a plain code from earlier settings and is taken as it is.
class AccessCodeVault {
public:
    static constexpr std::string_view kPrefix = "enc1:";

    explicit AccessCodeVault(std::string keyFile);
    ~AccessCodeVault();
    AccessCodeVault(const AccessCodeVault&) = delete;
    AccessCodeVault& operator=(const AccessCodeVault&) = delete;

    // Creates the key file (exclusive create, mode 0600) when there is none yet.
    VaultStatus Protect(std::string_view code, std::string& stored);
    // Never creates a key; on any failure the code is empty.
    VaultStatus Reveal(std::string_view stored, std::string& code);

    const std::string& KeyFile() const { return keyFile_; }

private:
    VaultStatus LoadKey(bool create);

    std::string keyFile_;
    static constexpr size_t kKeySize = 32;
    std::array<unsigned char, kKeySize> key_{};
    bool haveKey_ = false;
};

// The key file beside a settings file: the same name with the extension ".key".
std::string KeyFileBeside(std::string_view settingsFile);
