// The password cipher: DES-ECB wiring (checked against a published test vector), the key from the
// program's pass phrase and the stored form (checked against OpenSSL's DES and md5sum), the hex
// form's lengths and the failures.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "database/UCryptUtil.h"
#include "platform/UPlatformError.h"

namespace {

std::string Bytes(std::initializer_list<unsigned char> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

std::string FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EQuillmoorError& e) {
    return e.what();
  }
  return "(no failure)";
}

}  // namespace

TEST(PasswordCipher, DesWiringMatchesThePublishedTestVector) {
  // Key 133457799BBCDFF1, plain 0123456789ABCDEF, cipher 85E813540F0AB405.
  std::string key = Bytes({0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1});
  std::string plain = Bytes({0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF});
  EXPECT_EQ(EncryptString(plain, key), "85e813540f0ab405");
  EXPECT_EQ(DecryptString("85E813540F0AB405", key), plain);
}

TEST(PasswordCipher, StoredPasswordsStayReadableByEveryBuild) {
  // `printf 52719 | md5sum` upper-cased; the cipher text from `openssl enc -des-ecb -nopad` with
  // the key's first eight characters and the password padded with NULs.
  EXPECT_EQ(PasswordKey(), "7E011E022B32135845AEA1465279C496");
  EXPECT_EQ(EncryptPassword("secret"), "b8043644a72f5791");
  EXPECT_EQ(EncryptPassword("Quillmoor#Tds1"), "f8a7a8aa9614db481cdb851c5d1711c8");
  EXPECT_EQ(DecryptPassword("f8a7a8aa9614db481cdb851c5d1711c8"), "Quillmoor#Tds1");
}

TEST(PasswordCipher, HexLengthFollowsWholeBlocks) {
  EXPECT_EQ(EncryptPassword(""), "");
  EXPECT_EQ(EncryptPassword("a").size(), 16u);
  EXPECT_EQ(EncryptPassword("12345678").size(), 16u);
  EXPECT_EQ(EncryptPassword("123456789").size(), 32u);
  EXPECT_EQ(EncryptPassword("1234567890123456").size(), 32u);
  for (const std::string password : {"a", "12345678", "123456789", "pa ss'wörd\t€", "x\x01y"})
    EXPECT_EQ(DecryptPassword(EncryptPassword(password)), password);
}

TEST(PasswordCipher, ShortKeysArePaddedWithNuls) {
  EXPECT_EQ(EncryptString("text", "ab"), EncryptString("text", std::string("ab\0\0\0\0\0\0", 8)));
  // Only the first eight key characters count.
  EXPECT_EQ(EncryptString("text", "abcdefgh"), EncryptString("text", "abcdefghXYZ"));
}

TEST(PasswordCipher, DecryptionIgnoresAnOddDigitAndAPartialBlock) {
  std::string stored = EncryptPassword("secret12secret34");
  EXPECT_EQ(DecryptPassword(stored + "a"), "secret12secret34");
  EXPECT_EQ(DecryptPassword(stored.substr(0, 16) + "0102"), "secret12");
  EXPECT_EQ(DecryptPassword(stored.substr(0, 16) + "0"), "secret12");
}

TEST(PasswordCipher, Failures) {
  EXPECT_EQ(FailureOf([] { EncryptPassword(std::string("abc\0", 4)); }),
            "Error: the last char is NULL char.");
  EXPECT_EQ(FailureOf([] { DecryptPassword("b8043644a72f579g"); }), "Error: not a Hex String");
  EXPECT_EQ(FailureOf([] { DecryptPassword("zz"); }), "Error: not a Hex String");
}
