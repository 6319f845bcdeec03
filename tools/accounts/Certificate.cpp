/*
 * Provides the self-signed certificate and private key of the service, kept as two PEM files in
 * one folder. A pair already there is loaded and checked; otherwise a new P-256 key and
 * certificate are made and saved. Both ways lead to a result with the file paths and a pin, the
 * SHA-256 of the whole encoded certificate in hex, so a new certificate always means a new pin.
 * Failures are told through the error text of the result.
 */
#include "Certificate.h"

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <vector>

#include "engine/net/Crypto.h"
#include "engine/system/PrivateFile.h"

namespace qm::accounts {

namespace {

constexpr const char* k_CertificateName = "service-certificate.pem";
constexpr const char* k_KeyName = "service-key.pem";
// Comes to 315,360,000, which fits the 32-bit long of Windows; seventy years would not.
constexpr long k_ValidSeconds = 10L * 365 * 24 * 3600;  // s; a local service outlives any playtest
constexpr long k_ClockSlack = 3600;                     // s; a client clock a little behind still accepts it
constexpr const char* k_CommonName = "Quillmarch account service";
// Clients that check the host name compare it with this list, so reaching the service under
// another name or address fails that check.
constexpr const char* k_AlternativeNames = "DNS:localhost,IP:127.0.0.1,IP:::1";

// The deleters let the early returns below free their OpenSSL objects without cleanup code.
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertificateFree {
    void operator()(X509* x) const { X509_free(x); }
};
using Bio = std::unique_ptr<BIO, BioFree>;
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

// The pointer leads into the memory of the BIO and the text has no closing zero, so it is copied
// by length while the BIO still lives.
std::string BioText(BIO* bio) {
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return length > 0 ? std::string(data, static_cast<size_t>(length)) : std::string();
}

// The first i2d_X509 call only measures, the second writes. It moves the pointer it is given past
// the written bytes, hence the separate cursor. Returns an empty string on failure.
std::string PinOf(X509* certificate) {
    const int length = i2d_X509(certificate, nullptr);
    if (length <= 0) return {};
    std::vector<uint8_t> der(static_cast<size_t>(length));
    uint8_t* cursor = der.data();
    if (i2d_X509(certificate, &cursor) != length) return {};
    return eng::Hex(eng::Sha256(der));
}

bool AddExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Issuer and subject are the same certificate because it signs itself.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    // X509_add_ext stores a copy, so the extension made here is still ours to free.
    X509_EXTENSION_free(extension);
    return added;
}

// Only borrows the key; the caller keeps owning it. Signing comes last because the signature
// covers all the fields set before it.
Certificate MakeCertificate(EVP_PKEY* key) {
    Certificate certificate(X509_new());
    if (!certificate) return nullptr;
    const std::optional<std::vector<uint8_t>> serialBytes = eng::RandomBytes(8);
    if (!serialBytes) return nullptr;
    uint64_t serial = 0;
    // Joins the bytes with the first one highest: 0x01 followed by 0x02 gives 0x0102.
    for (const uint8_t byte : *serialBytes) serial = (serial << 8) | byte;
    serial &= 0x7fffffffffffffffULL;  // a serial number must be positive
    // The field counts from zero, so 2 stands for version 3, the one that allows extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set_uint64(X509_get_serialNumber(certificate.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -k_ClockSlack);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), k_ValidSeconds);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(k_CommonName), -1, -1,
                               0);
    // Copies the subject, so the common name must already be in it.
    X509_set_issuer_name(certificate.get(), name);
    // CA:FALSE keeps this certificate from vouching for others.
    if (!AddExtension(certificate.get(), NID_subject_alt_name, k_AlternativeNames) ||
        !AddExtension(certificate.get(), NID_basic_constraints, "critical,CA:FALSE")) {
        return nullptr;
    }
    if (X509_sign(certificate.get(), key, EVP_sha256()) == 0) return nullptr;
    return certificate;
}

// Expects both file paths to be filled in already, and overwrites whatever those files hold.
ServiceCertificate Create(ServiceCertificate result) {
    Key key(EVP_EC_gen("P-256"));
    if (!key) {
        result.error = "could not make a key";
        return result;
    }
    Certificate certificate = MakeCertificate(key.get());
    if (!certificate) {
        result.error = "could not make a certificate";
        return result;
    }
    Bio keyText(BIO_new(BIO_s_mem()));
    Bio certificateText(BIO_new(BIO_s_mem()));
    if (!keyText || !certificateText ||
        PEM_write_bio_PrivateKey(keyText.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
        PEM_write_bio_X509(certificateText.get(), certificate.get()) != 1) {
        result.error = "could not write the certificate";
        return result;
    }
    // The key first: a lone key means a first start that stopped half way, and is simply made
    // again, while the certificate, once there, is what the printed pin stands for.
    if (!eng::ReplacePrivateFile(result.keyFile, BioText(keyText.get())) ||
        !eng::ReplacePrivateFile(result.certificateFile, BioText(certificateText.get()))) {
        result.error = "could not save the certificate in " + result.certificateFile.parent_path().string();
        return result;
    }
    result.pin = PinOf(certificate.get());
    return result;
}

// Never replaces the files. A damaged pair is reported as an error, since making a new one would
// silently change the pin.
ServiceCertificate Load(ServiceCertificate result) {
    const eng::PrivateText keyText = eng::ReadPrivateFile(result.keyFile);
    const eng::PrivateText certificateText = eng::ReadPrivateFile(result.certificateFile);
    if (keyText.status != eng::PrivateRead::Read || certificateText.status != eng::PrivateRead::Read) {
        result.error = "cannot read the certificate or its key in " + result.certificateFile.parent_path().string();
        return result;
    }
    // BIO_new_mem_buf reads straight from the given text without copying it, so both texts must
    // outlive their BIOs; being declared first, they do.
    Bio keyBio(BIO_new_mem_buf(keyText.text.data(), static_cast<int>(keyText.text.size())));
    Bio certificateBio(BIO_new_mem_buf(certificateText.text.data(), static_cast<int>(certificateText.text.size())));
    Key key(keyBio ? PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr) : nullptr);
    Certificate certificate(certificateBio ? PEM_read_bio_X509(certificateBio.get(), nullptr, nullptr, nullptr)
                                           : nullptr);
    // Compares the public half of the key with the one in the certificate, which catches two files
    // from different pairs.
    if (!key || !certificate || X509_check_private_key(certificate.get(), key.get()) != 1) {
        result.error = "the certificate or its key in " + result.certificateFile.parent_path().string() +
                       " is damaged or they do not belong together";
        return result;
    }
    result.pin = PinOf(certificate.get());
    if (result.pin.empty()) result.error = "cannot read the certificate";
    return result;
}

}  // namespace

// The certificate file decides. Without it a new pair is made, even if a key is there; with both
// files they are loaded; a certificate without its key is an error.
ServiceCertificate LoadOrCreateCertificate(const std::filesystem::path& folder) {
    ServiceCertificate result;
    result.certificateFile = folder / k_CertificateName;
    result.keyFile = folder / k_KeyName;
    std::error_code error;
    const bool hasCertificate = std::filesystem::exists(result.certificateFile, error);
    const bool hasKey = std::filesystem::exists(result.keyFile, error);
    if (!hasCertificate) return Create(std::move(result));
    // A new key would not match the certificate, and replacing both would change the pin, so the
    // files are left as they are.
    if (!hasKey) {
        result.error = std::string(k_CertificateName) + " is in " + folder.string() + " without " + k_KeyName;
        return result;
    }
    return Load(std::move(result));
}

}  // namespace qm::accounts
