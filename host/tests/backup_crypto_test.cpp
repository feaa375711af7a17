// The backup key's wrap by the recovery key and the sealed file format: what opens, and that
// a wrong key or any changed byte does not.
#include "backup_crypto.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

using nlohmann::json;

const std::string kRecoveryKey = "VYR-ABCD-EFGH-JKLM-NPQR";

class BackupCrypto : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    init_crypto();
    key_ = new WrappedBackupKey(new_backup_key(kRecoveryKey, secret_));
  }
  static void TearDownTestSuite() { delete key_; }
  static BackupSecret secret_;
  static WrappedBackupKey* key_;
};
BackupSecret BackupCrypto::secret_;
WrappedBackupKey* BackupCrypto::key_ = nullptr;

TEST_F(BackupCrypto, TheRecoveryKeyOpensTheWrapAndNoOtherKeyDoes) {
  const auto opened = unwrap_backup_key(*key_, kRecoveryKey);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(secret_matches(*key_, *opened));
  for (const std::string& wrong :
       std::vector<std::string>{"VYR-ABCD-EFGH-JKLM-NPQS", "vyr-abcd-efgh-jklm-npqr", kRecoveryKey + " ", ""})
    EXPECT_FALSE(unwrap_backup_key(*key_, wrong)) << wrong;

  // A new recovery key wraps the same secret: the old one no longer opens the new wrap.
  const WrappedBackupKey again = rewrap_backup_key(*key_, secret_, "VYR-2345-6789-ABCD-EFGH");
  EXPECT_EQ(again.public_key, key_->public_key);
  EXPECT_NE(again.salt, key_->salt);
  EXPECT_FALSE(unwrap_backup_key(again, kRecoveryKey));
  ASSERT_TRUE(unwrap_backup_key(again, "VYR-2345-6789-ABCD-EFGH"));
}

TEST_F(BackupCrypto, TheWrapReadsBackFromJsonOnlyWhole) {
  const json value = wrapped_key_to_json(*key_);
  EXPECT_EQ(wrapped_key_from_json(value), *key_);
  // The stored text never holds the secret or the recovery key in the clear.
  const std::string text = value.dump();
  EXPECT_EQ(text.find(kRecoveryKey), std::string::npos);
  EXPECT_EQ(text.find(std::string(reinterpret_cast<const char*>(secret_.data()), BackupSecret::size())),
            std::string::npos);

  struct Change {
    const char* what;
    json::json_pointer where;
    json value;
  };
  const std::vector<Change> changes = {
      {"another KDF", json::json_pointer("/kdf/name"), "scrypt"},
      {"a cost no build writes (time)", json::json_pointer("/kdf/opslimit"), 1000},
      {"a cost no build writes (memory)", json::json_pointer("/kdf/memlimit"), 1ULL << 40},
      {"a short salt", json::json_pointer("/kdf/salt"), "AAAA"},
      {"a nonce that is not Base64", json::json_pointer("/nonce"), "!!"},
      {"another cipher", json::json_pointer("/cipher"), "aes-256-gcm"},
      {"no wrapped key", json::json_pointer("/wrappedKey"), nullptr},
  };
  for (const Change& change : changes) {
    json changed = value;
    changed[change.where] = change.value;
    EXPECT_FALSE(wrapped_key_from_json(changed)) << change.what;
  }
}

TEST_F(BackupCrypto, ASealedBackupOpensWithTheSecretOnlyAndNoChangedByteGoesUnnoticed) {
  const std::string summary = R"({"entries":3,"accounts":[{"name":"Nubank","balance":1234.56}]})";
  const std::string backup = R"({"settings":{"categories":["Mercado"]},"2027":{}})";
  const std::string sealed = seal_backup(*key_, summary, backup);
  EXPECT_EQ(sealed.find("Nubank"), std::string::npos) << "the summary is sealed too";
  EXPECT_EQ(sealed.find("Mercado"), std::string::npos);
  EXPECT_EQ(open_sealed_summary(sealed, secret_), summary);
  EXPECT_EQ(open_sealed_backup(sealed, secret_), backup);

  BackupSecret other;
  (void)new_backup_key(kRecoveryKey, other);
  EXPECT_FALSE(open_sealed_summary(sealed, other));
  EXPECT_FALSE(open_sealed_backup(sealed, other));

  const auto header = read_sealed_header(sealed);
  ASSERT_TRUE(header);
  // One byte changed anywhere: in the header line, in the sealed summary, in the backup.
  for (const std::size_t at : {std::size_t{2}, header->header_length - 2, header->header_length + 1,
                               header->header_length + header->summary_length + 3, sealed.size() - 1}) {
    std::string changed = sealed;
    changed[at] = static_cast<char>(changed[at] ^ 0x01);
    EXPECT_FALSE(open_sealed_backup(changed, secret_)) << "byte " << at;
  }
  // Cut anywhere: never opens.
  for (const std::size_t length : {std::size_t{0}, header->header_length, sealed.size() - 1})
    EXPECT_FALSE(open_sealed_backup(sealed.substr(0, length), secret_)) << "cut at " << length;
  // The summary opens from the header and the summary alone.
  EXPECT_EQ(open_sealed_summary(sealed.substr(0, header->header_length + header->summary_length), secret_), summary);
}

TEST_F(BackupCrypto, TheHeaderCarriesTheWrapSoTheRecoveryKeyAloneOpensAFile) {
  const std::string sealed = seal_backup(*key_, "{}", "{\"settings\":{}}");
  const auto header = read_sealed_header(sealed);
  ASSERT_TRUE(header);
  const auto secret = unwrap_backup_key(header->key, kRecoveryKey);
  ASSERT_TRUE(secret);
  EXPECT_EQ(open_sealed_backup(sealed, *secret), "{\"settings\":{}}");
}

}  // namespace
}  // namespace veyra
