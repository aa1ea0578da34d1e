#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "plataforma/descarga.h"

namespace cuenzo {
namespace {

constexpr long kConexionMs = 15000;
constexpr long kRedirecciones = 5;
// libcurl's clock may run a little ahead of this one when it ends a download at its time limit.
constexpr std::chrono::milliseconds kHolguraReloj(100);

void iniciar_curl() {
  static std::once_flag una_vez;
  std::call_once(una_vez, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

Hecho direccion_admitida(const std::string& url, bool admitir_http_local) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return Fallo{"dirección no válida"};
  char* esquema = nullptr;
  char* host = nullptr;
  curl_url_get(u.get(), CURLUPART_SCHEME, &esquema, 0);
  curl_url_get(u.get(), CURLUPART_HOST, &host, 0);
  const std::string e = esquema ? esquema : "", h = host ? host : "";
  curl_free(esquema);
  curl_free(host);
  if (e == "https" && !h.empty()) return {};
  if (e == "http" && admitir_http_local && (h == "127.0.0.1" || h == "[::1]" || h == "localhost")) return {};
  return Fallo{"la dirección no es https: " + url};
}

namespace {

// One download in progress: what the callbacks of libcurl share.
struct Bajada {
  CURL* curl = nullptr;
  const PedidoDescarga* pedido = nullptr;
  std::uint64_t recibidos = 0;
  bool iniciada = false;
  std::optional<FalloDescarga> fallo;

  bool fallar(FalloDescarga::Motivo motivo, std::string texto, long codigo = 0) {
    fallo = FalloDescarga{motivo, std::move(texto), codigo};
    return false;
  }
  // Called with the first piece of the body, or once it is over when it had none.
  bool iniciar() {
    iniciada = true;
    long codigo = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &codigo);
    if (codigo != 200) return fallar(FalloDescarga::Motivo::servidor, "el servidor respondió " + std::to_string(codigo), codigo);
    curl_off_t largo = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &largo);
    if (largo >= 0 && static_cast<std::uint64_t>(largo) > pedido->tope)
      return fallar(FalloDescarga::Motivo::tamano, "el archivo es demasiado grande");
    if (!pedido->al_iniciar) return true;
    auto error = pedido->al_iniciar(largo >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(largo)) : std::nullopt);
    return !error || fallar(FalloDescarga::Motivo::receptor, std::move(*error));
  }
  bool recibir(std::string_view trozo) {
    if (!iniciada && !iniciar()) return false;
    if (recibidos + trozo.size() > pedido->tope) return fallar(FalloDescarga::Motivo::tamano, "el archivo es demasiado grande");
    recibidos += trozo.size();
    if (!pedido->al_recibir) return true;
    auto error = pedido->al_recibir(trozo);
    return !error || fallar(FalloDescarga::Motivo::receptor, std::move(*error));
  }
};

size_t al_recibir(char* ptr, size_t, size_t n, void* dato) {
  auto* b = static_cast<Bajada*>(dato);
  try {
    return b->recibir(std::string_view(ptr, n)) ? n : 0;
  } catch (const std::exception& e) {
    b->fallar(FalloDescarga::Motivo::receptor, e.what());
  } catch (...) {
    b->fallar(FalloDescarga::Motivo::receptor, "el receptor de la descarga falló");
  }
  return 0;
}

// Which limit ended a download that libcurl ended for lasting too long, `transcurrido` after it began:
// the lowest speed is only checked once a whole window of the transfer has passed, and the time limit
// when it is over, so the two are told apart by the time taken. None when it is neither (the
// connection was not made in time: libcurl's own text says so).
std::optional<FalloDescarga> limite_alcanzado(std::chrono::milliseconds transcurrido, const PedidoDescarga& p) {
  if (transcurrido + kHolguraReloj >= p.maxima)
    return FalloDescarga{FalloDescarga::Motivo::tiempo_maximo, "superó su tiempo máximo de " + duracion_descarga(p.maxima)};
  if (p.velocidad_minima > 0 && transcurrido >= p.ventana) {
    return FalloDescarga{FalloDescarga::Motivo::velocidad, "trajo menos de " + std::to_string(p.velocidad_minima) +
                                                               " bytes por segundo durante " + duracion_descarga(p.ventana)};
  }
  return std::nullopt;
}

}  // namespace

std::string duracion_descarga(std::chrono::milliseconds d) {
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(d).count();
  return s >= 60 && s % 60 == 0 ? std::to_string(s / 60) + " min" : std::to_string(s) + " s";
}

std::optional<FalloDescarga> DescargadorCurl::descargar(const PedidoDescarga& pedido) {
  if (auto admitida = direccion_admitida(pedido.url, pedido.admitir_http_local); !admitida)
    return FalloDescarga{FalloDescarga::Motivo::direccion, admitida.error()};
  iniciar_curl();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return FalloDescarga{FalloDescarga::Motivo::red, "no se pudo preparar la conexión"};
  Bajada b;
  b.curl = curl.get();
  b.pedido = &pedido;
  char error_curl[CURL_ERROR_SIZE] = {0};
  const std::string agente = pedido.agente.empty() ? "ArdelCuenzo" : pedido.agente;
  const long maxima_ms = std::max<long>(1, static_cast<long>(pedido.maxima.count()));
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, pedido.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, pedido.admitir_http_local ? "http,https" : "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, kRedirecciones);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, agente.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_curl);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &al_recibir);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &b);
  if (pedido.certificados) curl_easy_setopt(c, CURLOPT_CAINFO, pedido.certificados->c_str());
  if (pedido.admitir_http_local) curl_easy_setopt(c, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, maxima_ms);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, std::min(maxima_ms, kConexionMs));
  if (pedido.velocidad_minima > 0) {
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(pedido.velocidad_minima));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(pedido.ventana.count()));
  }
  const auto inicio = std::chrono::steady_clock::now();
  const CURLcode r = curl_easy_perform(c);
  if (b.fallo) return b.fallo;
  if (r == CURLE_OPERATION_TIMEDOUT) {
    const auto transcurrido =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
    if (auto limite = limite_alcanzado(transcurrido, pedido)) return limite;
  }
  if (r != CURLE_OK) {
    return FalloDescarga{FalloDescarga::Motivo::red, error_curl[0] ? std::string(error_curl) : std::string(curl_easy_strerror(r)),
                         static_cast<long>(r)};
  }
  if (!b.iniciada && !b.iniciar()) return b.fallo;  // an empty body never reached the callback
  return std::nullopt;
}

}  // namespace cuenzo
