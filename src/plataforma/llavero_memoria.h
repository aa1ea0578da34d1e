#pragma once
// An in-memory keyring for tests, with switches that make it behave like a locked, missing or
// refusing service. Follows the contract of llavero.h.
#include <string>
#include <vector>

#include "plataforma/llavero.h"

namespace cuenzo {

class LlaveroMemoria : public Llavero {
 public:
  struct Item {
    std::string servicio, cuenta, secreto;
  };

  HallazgoLlavero buscar(const std::string& servicio, const std::string& cuenta) override;
  Hecho agregar(const std::string& servicio, const std::string& cuenta, const std::string& secreto) override;
  Hecho borrar(const std::string& servicio, const std::string& cuenta) override;

  // Items in the order they were made (the first is the oldest).
  std::vector<Item> items;

  // Switches.
  bool sin_servicio = false;  // every call: "sin llavero: ..."
  bool bloqueado = false;     // buscar: "llavero: el llavero está bloqueado"; agregar fails
  bool rechazar_agregar = false;
  // When set, agregar first stores this item, as another process racing us would (then ours,
  // unless rechazar_agregar).
  std::string agregado_ajeno;
  // A search failure that happens only on the given call (1 = the first buscar), 0 = never.
  int fallar_busqueda_numero = 0;

  // Call counts, and the account of every borrar in order.
  int busquedas = 0, agregados = 0, borrados = 0;
  std::vector<std::string> cuentas_borradas;
};

}  // namespace cuenzo
