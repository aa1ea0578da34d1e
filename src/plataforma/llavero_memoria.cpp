#include "plataforma/llavero_memoria.h"

#include <algorithm>

namespace cuenzo {

namespace {
const char* const kSinServicio = "sin llavero: el servicio de secretos no responde";
const char* const kBloqueado = "llavero: el llavero está bloqueado";
}  // namespace

HallazgoLlavero LlaveroMemoria::buscar(const std::string& servicio, const std::string& cuenta) {
  ++busquedas;
  HallazgoLlavero h;
  if (sin_servicio) {
    h.estado = HallazgoLlavero::Estado::fallo;
    h.error = kSinServicio;
    return h;
  }
  if (bloqueado || busquedas == fallar_busqueda_numero) {
    h.estado = HallazgoLlavero::Estado::fallo;
    h.error = bloqueado ? kBloqueado : "llavero: el servicio rechazó la búsqueda";
    return h;
  }
  for (const Item& item : items) {
    if (item.servicio == servicio && item.cuenta == cuenta) {
      h.estado = HallazgoLlavero::Estado::encontrada;
      h.secreto = item.secreto;
      return h;
    }
  }
  return h;
}

Hecho LlaveroMemoria::agregar(const std::string& servicio, const std::string& cuenta, const std::string& secreto) {
  ++agregados;
  if (sin_servicio) return Fallo{kSinServicio};
  if (bloqueado) return Fallo{"Cannot create an item in a locked collection"};
  if (!agregado_ajeno.empty()) items.push_back({servicio, cuenta, agregado_ajeno});
  if (rechazar_agregar) return Fallo{"the service refused to store the item"};
  items.push_back({servicio, cuenta, secreto});
  return {};
}

Hecho LlaveroMemoria::borrar(const std::string& servicio, const std::string& cuenta) {
  ++borrados;
  cuentas_borradas.push_back(cuenta);
  if (sin_servicio) return Fallo{kSinServicio};
  if (bloqueado) return Fallo{"Cannot delete an item in a locked collection"};
  std::erase_if(items, [&](const Item& i) { return i.servicio == servicio && i.cuenta == cuenta; });
  return {};
}

}  // namespace cuenzo
