/*
 * Encrypts access codes for storage and opens them again, with a key read from a key file or, on
 * first use, written to it. Both directions get the key through LoadKey, which keeps it in memory
 * after the first success, so later calls no longer open the file. Protecting may create a key,
 * while revealing reports a missing one. Each direction empties its output before the first step
 * that can fail, so a caller never finds an old value there.
 */
#include "config/access_code_vault.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

namespace {

constexpr size_t kNonceBytes = crypto_secretbox_NONCEBYTES;
constexpr size_t kMacBytes = crypto_secretbox_MACBYTES;
constexpr int kBase64 = sodium_base64_VARIANT_ORIGINAL;

bool SodiumReady() {
    // The static is initialised once, even with several threads calling. sodium_init returns 1
    // when the library is already set up, so only a negative result is a failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Owns a descriptor and closes it on every return path. It cannot be copied, since two owners
// would close the same number twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Repeats a partial read or write until size bytes have moved; io(done) moves the rest.
template <typename Io>
bool MoveAll(size_t size, Io io) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = io(done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A read of 0 bytes is the end of the file before size bytes came, which fails here
        // instead of looping forever.
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, unsigned char* data, size_t size) {
    return MoveAll(size, [&](size_t done) { return read(fd, data + done, size - done); });
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
    return MoveAll(size, [&](size_t done) { return write(fd, data + done, size - done); });
}

// Looks at the open descriptor, not the path, so the file checked is the one LoadKey then reads,
// even if the name is replaced meanwhile.
VaultStatus CheckKeyFile(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        return VaultStatus::kKeyUnusable;
    }
    if (!S_ISREG(st.st_mode)) {
        return VaultStatus::kKeyNotAFile;
    }
    if (st.st_uid != geteuid()) {
        return VaultStatus::kKeyForeign;
    }
    // Mode 0640 leaves the group read bit set and is refused; 0600 leaves nothing.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return VaultStatus::kKeyExposed;
    }
    if (st.st_size != static_cast<off_t>(crypto_secretbox_KEYBYTES)) {
        return VaultStatus::kKeyWrongSize;
    }
    return VaultStatus::kOk;
}

}  // namespace

// The header sizes the key buffer with its own 32 and does not include sodium; a differing library
// size stops the build here.
static_assert(crypto_secretbox_KEYBYTES == 32, "key size of the key file");

AccessCodeVault::AccessCodeVault(std::string keyFile) : keyFile_(std::move(keyFile)) {}

AccessCodeVault::~AccessCodeVault() {
    sodium_memzero(key_.data(), key_.size());
}

VaultStatus AccessCodeVault::LoadKey(bool create) {
    if (haveKey_) {
        return VaultStatus::kOk;
    }
    if (!SodiumReady()) {
        return VaultStatus::kKeyUnusable;
    }
    Fd existing(open(keyFile_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (existing.get() >= 0) {
        const VaultStatus status = CheckKeyFile(existing.get());
        if (status != VaultStatus::kOk) {
            return status;
        }
        if (!ReadAll(existing.get(), key_.data(), key_.size())) {
            return VaultStatus::kKeyUnusable;
        }
        haveKey_ = true;
        return VaultStatus::kOk;
    }
    if (errno == ELOOP) {  // a link in place of the key file is not followed
        return VaultStatus::kKeyNotAFile;
    }
    if (errno != ENOENT) {
        return VaultStatus::kKeyUnusable;
    }
    if (!create) {
        return VaultStatus::kKeyMissing;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(keyFile_).parent_path(), ec);
    // O_EXCL keeps an existing key from being overwritten, which would make every value stored
    // under it unreadable.
    Fd created(open(keyFile_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (created.get() < 0) {
        // Another process may have created it just now; take that one.
        return errno == EEXIST ? LoadKey(false) : VaultStatus::kKeyUnusable;
    }
    crypto_secretbox_keygen(key_.data());
    // The key must be on disk before a value encrypted with it is handed out. A partly written
    // file is removed, as later loads would refuse it for its size.
    if (!WriteAll(created.get(), key_.data(), key_.size()) || fsync(created.get()) != 0) {
        sodium_memzero(key_.data(), key_.size());
        unlink(keyFile_.c_str());
        return VaultStatus::kKeyUnusable;
    }
    haveKey_ = true;
    return VaultStatus::kOk;
}

VaultStatus AccessCodeVault::Protect(std::string_view code, std::string& stored) {
    // code must not be a view into stored, which is emptied before code is read.
    stored.clear();
    const VaultStatus status = LoadKey(true);
    if (status != VaultStatus::kOk) {
        return status;
    }
    // Nonce, authentication tag and ciphertext lie in one buffer: a code of 10 characters takes 24
    // + 16 + 10 = 50 bytes, or 68 characters of base64.
    std::vector<unsigned char> packed(kNonceBytes + kMacBytes + code.size());
    unsigned char* nonce = packed.data();
    randombytes_buf(nonce, kNonceBytes);
    crypto_secretbox_easy(nonce + kNonceBytes, reinterpret_cast<const unsigned char*>(code.data()),
                          code.size(), nonce, key_.data());
    std::string base64(sodium_base64_ENCODED_LEN(packed.size(), kBase64), '\0');
    sodium_bin2base64(base64.data(), base64.size(), packed.data(), packed.size(), kBase64);
    base64.resize(base64.size() - 1);  // the terminating zero
    stored = std::string(kPrefix) + base64;
    return VaultStatus::kOk;
}

VaultStatus AccessCodeVault::Reveal(std::string_view stored, std::string& code) {
    code.clear();
    if (stored.substr(0, kPrefix.size()) != kPrefix) {
        code = stored;
        return VaultStatus::kOk;
    }
    // No key is created here, because a new one could not open a value encrypted earlier.
    const VaultStatus status = LoadKey(false);
    if (status != VaultStatus::kOk) {
        return status;
    }
    const std::string_view base64 = stored.substr(kPrefix.size());
    // Never empty, so the buffer always has an address.
    std::vector<unsigned char> packed(base64.size() + 1);
    size_t packedLength = 0;
    // The length check also protects the unsigned subtraction below, which would wrap for a
    // shorter value.
    if (sodium_base642bin(packed.data(), packed.size(), base64.data(), base64.size(), nullptr,
                          &packedLength, nullptr, kBase64) != 0 ||
        packedLength < kNonceBytes + kMacBytes) {
        return VaultStatus::kDamaged;
    }
    std::string plain(packedLength - kNonceBytes - kMacBytes, '\0');
    // A wrong key and altered bytes both fail authentication, so they give the same status.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                   packed.data() + kNonceBytes, packedLength - kNonceBytes,
                                   packed.data(), key_.data()) != 0) {
        return VaultStatus::kDamaged;
    }
    code = std::move(plain);
    return VaultStatus::kOk;
}

std::string KeyFileBeside(std::string_view settingsFile) {
    return std::filesystem::path(settingsFile).replace_extension(".key").string();
}
