#pragma once
// The one way this program fetches an address from the network, behind the platform's interface: the
// update service and the AI programs' installer download through the `Descargador` they are handed
// (the Contexto's, nucleo/contexto.h); on Linux libcurl, in this process (`DescargadorCurl`).
//
// Contract of `Descargador::descargar`, for every implementation:
// - Only https is fetched, with TLS 1.2 or later, and a redirect (at most 5) is followed only to https.
//   Plain http is fetched only from a loopback host (127.0.0.1, [::1], localhost) and only when the
//   request admits it (test builds). Any other address is refused before the network is touched.
// - Only a final answer 200 is a body; any other status ends the download.
// - At most `tope` bytes: an announced length above it is refused before a byte is handed on, and the
//   download ends as soon as what came would pass it.
// - It ends when it has lasted `maxima`, or when, over a whole `ventana`, it brought less than
//   `velocidad_minima` bytes a second (the connection is then taken as stalled; 0: no such check); the
//   connection itself must be made within 15 s (or `maxima` when shorter).
// - `al_iniciar` is called once, with the length announced (none when the answer gave none), before
//   the first `al_recibir`, which gets every piece in order; an error text of either ends the download.
// - Blocks the calling thread for the length of the download; may be called from several threads at
//   once; never throws. None: done, every byte handed on. Otherwise why it ended.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "nucleo/resultado.h"

namespace cuenzo {

struct PedidoDescarga {
  std::string url;
  std::uint64_t tope = 0;  // bytes
  std::chrono::milliseconds maxima{0};
  std::uint64_t velocidad_minima = 0;  // bytes a second
  std::chrono::seconds ventana{0};
  bool admitir_http_local = false;
  std::string agente;                // the User-Agent; empty: "ArdelCuenzo"
  std::optional<std::string> certificados;  // a file of the authorities to trust instead of the system's
  std::function<std::optional<std::string>(std::optional<std::uint64_t> largo)> al_iniciar;
  std::function<std::optional<std::string>(std::string_view trozo)> al_recibir;
};

struct FalloDescarga {
  enum class Motivo {
    direccion,      // refused before the network: not an address, or not https
    servidor,       // the final answer was not 200: `codigo` is its status
    tamano,         // more than `tope`, announced or received
    tiempo_maximo,  // lasted `maxima`
    velocidad,      // below `velocidad_minima` over a whole `ventana`
    red,            // libcurl's error: `codigo` is its CURLcode
    receptor,       // `al_iniciar` or `al_recibir` said so
  };
  Motivo motivo = Motivo::red;
  // A complete text for the first four and the last, libcurl's message for `red`: "la dirección no es
  // https: …", "el servidor respondió 404", "el archivo es demasiado grande", "superó su tiempo máximo
  // de 30 min", "trajo menos de 1024 bytes por segundo durante 1 min", the receiver's own text.
  std::string texto;
  long codigo = 0;
};

class Descargador {
 public:
  virtual ~Descargador() = default;
  virtual std::optional<FalloDescarga> descargar(const PedidoDescarga& pedido) = 0;
};

class DescargadorCurl final : public Descargador {
 public:
  std::optional<FalloDescarga> descargar(const PedidoDescarga& pedido) override;
};

// Done when `descargar` would fetch this address (the first rule above), else why not.
Hecho direccion_admitida(const std::string& url, bool admitir_http_local);

// "N min" for a whole number of minutes, else "N s": how the limits are named in the texts.
std::string duracion_descarga(std::chrono::milliseconds d);

}  // namespace cuenzo
