#include "web_context.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app_config.h"
#include "asset_table.h"
#include "page_policy.h"
#include "paths.h"

namespace veyra::gtk_shell {
namespace {

// The policy goes with every page as a response header. The environment does not change
// while the application runs, so it is composed once.
const std::string& page_security_policy() {
  static const std::string policy = content_security_policy(di_rate_base(process_environment()).origin);
  return policy;
}

void add_security_policy(WebKitURISchemeResponse* response) {
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Security-Policy", page_security_policy().c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
}

// Hands a byte vector to GLib without copying it; GLib frees it with the GBytes.
OwnedBytes bytes_of(std::vector<std::uint8_t>&& source) {
  auto* bytes = new std::vector<std::uint8_t>(std::move(source));
  return OwnedBytes(g_bytes_new_with_free_func(
      bytes->data(), bytes->size(), [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, bytes));
}

// Serves the page protocol from the asset table compiled into the executable.
void serve_asset(WebKitURISchemeRequest* request, gpointer) {
  static const AssetTable assets = embedded_assets();
  const OwnedString decoded(g_uri_unescape_string(webkit_uri_scheme_request_get_path(request), nullptr));
  std::optional<ServedAsset> asset = decoded ? assets.serve(decoded.get()) : std::nullopt;
  if (!asset) {
    const OwnedError error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Recurso não encontrado."));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  const OwnedBytes data = bytes_of(std::move(asset->bytes));
  const auto stream = Ref<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(data.get()));
  const auto response = Ref<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(data.get()))));
  webkit_uri_scheme_response_set_content_type(response.get(), asset->content_type.c_str());
  add_security_policy(response.get());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// JavaScriptCore's top tier (FTL) compiles hot functions once more with its heaviest
// optimiser, on threads of its own: at start the boot's walks over the ledger are hot for a
// moment and are compiled at a cost in CPU and memory they never earn back (a redraw takes a
// few milliseconds either way). The tier below (DFG) stays. The web processes take the option
// from the environment they inherit; a value the user set is kept.
void limit_script_optimisation() { g_setenv("JSC_useFTLJIT", "false", FALSE); }

}  // namespace

Ref<WebKitWebContext> create_web_context(const std::filesystem::path& data_dir,
                                         const std::filesystem::path& cache_dir) {
  limit_script_optimisation();
  // A persistent data manager with explicit folders: IndexedDB and local storage of the
  // pages survive restarts and never mix with another program's.
  const auto data = Ref<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  auto context = Ref<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(data.get()));
  // Every page comes from the compiled-in assets: no back/forward or resource caches
  // worth their memory.
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // The pages are Brazilian whatever the system's language: the engine's own texts, number
  // and date forms and navigator.language follow this, not the process's locale.
  const std::string language(config::kPageLanguage);
  const gchar* const languages[] = {language.c_str(), nullptr};
  webkit_web_context_set_preferred_languages(context.get(), languages);

  const std::string scheme(config::kPageScheme);
  webkit_web_context_register_uri_scheme(context.get(), scheme.c_str(), serve_asset, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
  // Secure, so the pages get secure-context APIs (Clipboard, crypto). Registering the
  // scheme as "local" would instead stop style sheets, modules and fonts from loading.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  return context;
}

}  // namespace veyra::gtk_shell
