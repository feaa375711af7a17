// The web context every view shares: where the pages keep their data, and the page
// protocol that serves them from the assets compiled into the executable.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>

#include "owned.h"

namespace veyra::gtk_shell {

Ref<WebKitWebContext> create_web_context(const std::filesystem::path& data_dir, const std::filesystem::path& cache_dir);

}  // namespace veyra::gtk_shell
