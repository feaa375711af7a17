// libFuzzer target: the reader of encrypted backup files. Any bytes must be read without a
// crash; only a file sealed for the fuzzer's own key may open, and then its header reads too.
// The seeds were sealed for that key (its secret: the bytes 1 to 32).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "backup_crypto.h"

namespace {

const veyra::BackupSecret& fuzz_secret() {
  static const veyra::BackupSecret secret = [] {
    veyra::init_crypto();
    veyra::BackupSecret value;
    for (std::size_t i = 0; i < veyra::BackupSecret::size(); ++i) value.data()[i] = static_cast<unsigned char>(i + 1);
    return value;
  }();
  return secret;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto header = veyra::read_sealed_header(bytes);
  const auto summary = veyra::open_sealed_summary(bytes, fuzz_secret());
  const auto backup = veyra::open_sealed_backup(bytes, fuzz_secret());
  if ((summary || backup) && !header) __builtin_trap();
  if (backup && !summary) __builtin_trap();  // a file that opens is whole, its summary too
  if (header) {
    // The wrap it carries survives being written and read again unchanged.
    const auto again = veyra::wrapped_key_from_json(veyra::wrapped_key_to_json(header->key));
    if (!again || *again != header->key) __builtin_trap();
  }
  return 0;
}
