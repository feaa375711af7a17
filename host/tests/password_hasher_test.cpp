// bcrypt hashing of PINs and recovery keys: the stored form, fresh salts, verification
// of hashes made elsewhere (other versions and costs), and stored texts that must never
// verify anything.
#include "password_hasher.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

namespace veyra {
namespace {

const std::regex kHashForm(R"(^\$2b\$04\$[./A-Za-z0-9]{53}$)");

TEST(PasswordHasher, HashesAre2bCost4With53CharactersOfTheBcryptAlphabet) {
  for (const std::string secret : {"1234", "", "ABCD-EFGH-IJKL-MNOP", "ção €"}) {
    SCOPED_TRACE(secret);
    const std::string hash = hash_secret(secret);
    EXPECT_EQ(hash.size(), 60u);
    EXPECT_TRUE(std::regex_match(hash, kHashForm)) << hash;
    EXPECT_TRUE(is_bcrypt_hash(hash));
    EXPECT_TRUE(verify_secret(secret, hash));
  }
}

TEST(PasswordHasher, TheSameSecretTwiceGivesTwoDifferentHashesThatBothVerify) {
  const std::string first = hash_secret("1234");
  const std::string second = hash_secret("1234");
  EXPECT_NE(first, second);
  EXPECT_NE(first.substr(7, 22), second.substr(7, 22));  // the salts differ
  EXPECT_TRUE(verify_secret("1234", first));
  EXPECT_TRUE(verify_secret("1234", second));
}

TEST(PasswordHasher, SecretsAreTakenExactlyAsGiven) {
  const std::string pin_hash = hash_secret("1234");
  for (const std::string other : {"1234 ", " 1234", "123", "12345", "1235", "", "1234\n"}) {
    SCOPED_TRACE(::testing::PrintToString(other));
    EXPECT_FALSE(verify_secret(other, pin_hash));
  }
  const std::string key_hash = hash_secret("ABCD-EFGH");
  EXPECT_FALSE(verify_secret("abcd-efgh", key_hash));  // no case folding
  EXPECT_TRUE(verify_secret("ABCD-EFGH", key_hash));
}

TEST(PasswordHasher, ASecretWithANullCharacterIsRefused) {
  const std::string secret(
      "12\0"
      "34",
      5);
  EXPECT_THROW(hash_secret(secret), std::runtime_error);
  // Verification must not cut the secret at the null: "12" would otherwise match.
  EXPECT_FALSE(verify_secret(secret, hash_secret("12")));
}

// Published test vectors of the OpenWall crypt_blowfish package and of jBCrypt (OpenBSD
// bcrypt), covering the versions 2a, 2b, 2x and 2y and costs 05 to 10.
struct Vector {
  std::string secret;
  std::string hash;
};
const Vector kVectors[] = {
    {"U*U", "$2a$05$CCCCCCCCCCCCCCCCCCCCC.E5YPO9kmyuRGyh0XouQYb4YMJKvyOeW"},
    {"U*U*", "$2a$05$CCCCCCCCCCCCCCCCCCCCC.VGOzA784oUp/Z0DY336zx7pLYAy0lwK"},
    {"U*U*U", "$2a$05$XXXXXXXXXXXXXXXXXXXXXOAcXxm9kjPGEMsLznoKqmqw7tc8WCx4a"},
    {"", "$2a$05$CCCCCCCCCCCCCCCCCCCCC.7uG0VCzI2bS7j6ymqJi9CdcdxiRTWNy"},
    {"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789chars after 72 are ignored",
     "$2a$05$abcdefghijklmnopqrstuu5s2v8.iXieOjg/.AySBTTZIIVFJeBui"},
    {"\xff\xff\xa3", "$2b$05$/OK.fbVrR/bpIqNJ5ianF.CE5elHaaO4EbggVDjb8P19RukzXSM3e"},
    {"\xff\xff\xa3", "$2y$05$/OK.fbVrR/bpIqNJ5ianF.CE5elHaaO4EbggVDjb8P19RukzXSM3e"},
    {"\xff\xff\xa3", "$2a$05$/OK.fbVrR/bpIqNJ5ianF.nqd1wy.pTMdcvrRWxyiGL2eMz.2a85."},
    {"\xa3", "$2x$05$/OK.fbVrR/bpIqNJ5ianF.CE5elHaaO4EbggVDjb8P19RukzXSM3e"},
    {"\xa3", "$2y$05$/OK.fbVrR/bpIqNJ5ianF.Sa7shbm4.OzKpvFnX1pQLmQW96oUlCq"},
    {"1\xa3"
     "345",
     "$2x$05$/OK.fbVrR/bpIqNJ5ianF.o./n25XVfn6oAPaUvHe.Csk4zRfsYPi"},
    {"a", "$2a$06$m0CrhHm10qJ3lXRY.5zDGO3rS2KdeeWLuGmsfGlMfOxih58VYVfxe"},
    {"abc", "$2a$06$If6bvum7DFjUnE9p2uDeDu0YHzrHM6tf.iqN8.yx.jNN1ILEf7h0i"},
    {"~!@#$%^&*()      ~!@#$%^&*()PNBFRD", "$2a$06$fPIsBO8qRqkjj273rfaOI.HtSV9jLDpTbZn782DC6/t7qT67P6FfO"},
    {"", "$2a$08$HqWuK6/Ng6sg9gQzbLrgb.Tl.ZHfXLhvt/SgVyWhQqgqcZ7ZuUtye"},
    {"", "$2a$10$k1wbIrmNyFAPwPVPSVa/zecw2BCEnBwVS2GbrmgzxFUOqW9dk4TCW"},
};

TEST(PasswordHasher, VerifiesReferenceHashesOfEveryVersionAndCost) {
  for (const Vector& v : kVectors) {
    SCOPED_TRACE(v.hash);
    EXPECT_TRUE(verify_secret(v.secret, v.hash));
    EXPECT_FALSE(verify_secret("x" + v.secret, v.hash));  // bytes past the 72nd are ignored: change the first
  }
}

TEST(PasswordHasher, VersionsDifferWhereTheyShould) {
  // 2a and 2b hash the 8-bit byte \xa3 like 2y; 2x keeps the old sign-extension bug,
  // so the same salt gives another hash and each verifies only under its own version.
  EXPECT_FALSE(verify_secret("\xff\xff\xa3", "$2x$05$/OK.fbVrR/bpIqNJ5ianF.nqd1wy.pTMdcvrRWxyiGL2eMz.2a85."));
  EXPECT_TRUE(verify_secret("\xa3", "$2a$05$/OK.fbVrR/bpIqNJ5ianF.Sa7shbm4.OzKpvFnX1pQLmQW96oUlCq"));
  EXPECT_FALSE(verify_secret("\xa3", "$2x$05$/OK.fbVrR/bpIqNJ5ianF.Sa7shbm4.OzKpvFnX1pQLmQW96oUlCq"));
}

TEST(PasswordHasher, MalformedStoredHashesVerifyNothing) {
  const std::string good = hash_secret("1234");
  std::string bad_alphabet = good;
  bad_alphabet[40] = '!';
  std::string bad_salt_alphabet = good;
  bad_salt_alphabet[10] = '+';
  struct Case {
    std::string name;
    std::string stored;
  };
  const Case cases[] = {
      {"empty", ""},
      {"59 characters", good.substr(0, 59)},
      {"61 characters", good + "a"},
      {"trailing line feed", good + "\n"},
      {"cost 03", "$2b$03$" + good.substr(7)},
      {"cost 32", "$2b$32$" + good.substr(7)},
      {"cost 00", "$2b$00$" + good.substr(7)},
      {"cost of one digit", "$2b$4$" + good.substr(7) + "."},
      {"unknown version 2c", "$2c$04$" + good.substr(7)},
      {"version 2 alone", "$2$04$" + good.substr(7) + "."},
      {"bad alphabet in the hash", bad_alphabet},
      {"bad alphabet in the salt", bad_salt_alphabet},
      {"no dollar before the salt", good.substr(0, 6) + "." + good.substr(7)},
      // Hashes of other crypt schemes that the system's crypt() itself would accept for "1234".
      {"DES", "abWMpd9uBwR.g"},
      {"MD5 crypt", "$1$abcdefgh$eaPgyn2A41yAxm5/hbIw5/"},
      {"SHA-512 crypt",
       "$6$saltsalt$/alWecYH7Ry7BmdtYwV3ObFkYwJ96i4zoGSMR09J7xkAoFGB7iwoQytRgpR6rkCCVBVNkvTdkdDjhKYVJ8L2T."},
      {"plain text", "1234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(is_bcrypt_hash(c.stored));
    EXPECT_FALSE(verify_secret("1234", c.stored));
    EXPECT_FALSE(verify_secret("", c.stored));
  }
}

TEST(PasswordHasher, EveryVersionAndEveryCostFrom4To31HasTheStoredForm) {
  const std::string rest = hash_secret("x").substr(7);
  for (const char* prefix : {"$2a$", "$2b$", "$2x$", "$2y$"})
    for (const char* cost : {"04", "05", "10", "12", "31"}) {
      const std::string stored = std::string(prefix) + cost + "$" + rest;
      SCOPED_TRACE(stored);
      EXPECT_TRUE(is_bcrypt_hash(stored));
    }
}

}  // namespace
}  // namespace veyra
