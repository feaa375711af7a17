// libFuzzer target: the settings file reader. Any text must be read without a crash, and a
// record read from it must survive being written and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "security_config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto record = veyra::parse_security_config(text);
  if (record) {
    const auto again = veyra::parse_security_config(veyra::serialize_security_config(*record));
    if (!again || *again != *record) __builtin_trap();
  }
  return 0;
}
