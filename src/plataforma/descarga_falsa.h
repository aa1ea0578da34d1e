#pragma once
// A downloader for tests: answers the bodies it is given for their addresses, without the network,
// and keeps the addresses asked for. Follows the contract of plataforma/descarga.h but its limits of
// time and speed: an address refused by `direccion_admitida` is refused, an address it holds no body
// for answers 404, a body above `tope` is `tamano`, and the receivers see the body in one piece.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "plataforma/descarga.h"

namespace cuenzo {

class DescargadorFalso final : public Descargador {
 public:
  std::optional<FalloDescarga> descargar(const PedidoDescarga& pedido) override {
    std::string cuerpo;
    {
      std::lock_guard<std::mutex> g(candado);
      pedidas.push_back(pedido.url);
      if (auto admitida = direccion_admitida(pedido.url, pedido.admitir_http_local); !admitida)
        return FalloDescarga{FalloDescarga::Motivo::direccion, admitida.error()};
      auto it = cuerpos.find(pedido.url);
      if (it == cuerpos.end()) return FalloDescarga{FalloDescarga::Motivo::servidor, "el servidor respondió 404", 404};
      cuerpo = it->second;
    }
    if (cuerpo.size() > pedido.tope)
      return FalloDescarga{FalloDescarga::Motivo::tamano, "el archivo es demasiado grande"};
    if (pedido.al_iniciar)
      if (auto error = pedido.al_iniciar(cuerpo.size())) return FalloDescarga{FalloDescarga::Motivo::receptor, *error};
    if (pedido.al_recibir && !cuerpo.empty())
      if (auto error = pedido.al_recibir(cuerpo)) return FalloDescarga{FalloDescarga::Motivo::receptor, *error};
    return std::nullopt;
  }

  std::mutex candado;
  std::map<std::string, std::string> cuerpos;  // the body of each address; set before use (or under `candado`)
  std::vector<std::string> pedidas;            // every address asked for, in order
};

}  // namespace cuenzo
