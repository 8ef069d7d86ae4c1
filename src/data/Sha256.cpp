/*
 * Wraps an OpenSSL EVP digest context: made and initialised for SHA-256 on construction, fed by
 * addData(), finalised once by hexResult(), freed on destruction.
 */
#include "Sha256.h"

#include <openssl/evp.h>

Sha256::Sha256() : m_ctx(EVP_MD_CTX_new())
{
    EVP_DigestInit_ex(static_cast<EVP_MD_CTX *>(m_ctx), EVP_sha256(), nullptr);
}

Sha256::~Sha256() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX *>(m_ctx)); }

void Sha256::addData(QByteArrayView data)
{
    EVP_DigestUpdate(static_cast<EVP_MD_CTX *>(m_ctx), data.data(), size_t(data.size()));
}

QByteArray Sha256::hexResult()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX *>(m_ctx), digest, &length);
    // SHA-256 gives 32 bytes, so 64 hex characters.
    return QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex();
}
