#include "base.h"
#include "clave.h"
#include "nucleo/cuerpos.h"
#include "plataforma/llavero.h"

namespace cuenzo {

void registrar_cuerpos_almacen(Cuerpos& cuerpos) {
  cuerpos.registrar("cuenzo_abrir_base", [](const Json&, Contexto& ctx) {
    return Respuesta::exito(cuenzo_abrir_base(ctx.estado));
  });

  // Test mode's clean-up deletes the test account's key; failures are ignored by contract.
  cuerpos.registrar_borrado_llavero([](const std::string& cuenta) {
    llavero_del_proceso().borrar(kServicioLlavero, cuenta);
  });
}

}  // namespace cuenzo
