#include "ia/cuerpos_ia.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "ia/estados.h"
#include "ia/ejecucion.h"
#include "ia/ingreso.h"
#include "ia/instalacion.h"
#include "ia/preguntas.h"
#include "nucleo/bitacora.h"
#include "nucleo/modo_prueba.h"

namespace cuenzo {
namespace {

// The time limit of a question. In test mode ARDEL_CUENZO_PRUEBA_IA_LIMITE_MS may shorten it (never
// lengthen it), so that a test of a program that hangs does not wait three minutes.
unsigned limite_pregunta() {
  if (!carpeta_prueba()) return ia::kLimitePregunta;
  const char* valor = std::getenv("ARDEL_CUENZO_PRUEBA_IA_LIMITE_MS");
  unsigned limite = 0;
  if (!valor || std::from_chars(valor, valor + std::strlen(valor), limite).ec != std::errc() || limite == 0)
    return ia::kLimitePregunta;
  return std::min(limite, ia::kLimitePregunta);
}

ia::Arrancadores arrancadores(Contexto& ctx) { return {ctx.procesos, ctx.hilos}; }

}  // namespace

Respuesta cuerpo_ia_estado(const Json& args, Contexto& ctx) {
  return ia::estado_programa(arrancadores(ctx), args.at("programa").get<std::string>());
}

Respuesta cuerpo_ia_preguntar(const Json& args, Contexto& ctx) {
  auto respuesta = ia::preguntar_programa(arrancadores(ctx), ctx.encierro, args.at("programa").get<std::string>(),
                                          args.at("texto").get<std::string>(), limite_pregunta(),
                                          ctx.estado.carpeta_datos());
  if (!respuesta) return respuesta;
  // The question and the answer are never logged; only a state that is not an answer.
  const std::string estado = respuesta->at("estado").get<std::string>();
  if (estado != ia::kDisponible) anotar("ia", "respuesta: " + estado);
  return respuesta;
}

Respuesta cuerpo_ia_cancelar(const Json&, Contexto&) {
  ia::cancelar_pregunta();
  return Respuesta::exito();
}

Respuesta cuerpo_ia_instalar(const Json& args, Contexto& ctx) {
  const Hecho iniciada = ia::iniciar_instalacion({ctx.descargas, arrancadores(ctx)},
                                                 args.at("programa").get<std::string>(), ctx.estado.carpeta_datos());
  return iniciada ? Respuesta::exito() : Respuesta::fallo(iniciada.error());
}

Respuesta cuerpo_ia_instalacion(const Json&, Contexto&) {
  auto progreso = ia::progreso_instalacion();
  return Respuesta::exito(progreso ? std::move(*progreso) : Json(nullptr));
}

Respuesta cuerpo_ia_ingresar(const Json& args, Contexto& ctx) {
  const Hecho iniciado = ia::iniciar_ingreso(arrancadores(ctx), args.at("programa").get<std::string>());
  return iniciado ? Respuesta::exito() : Respuesta::fallo(iniciado.error());
}

Respuesta cuerpo_ia_ingreso(const Json&, Contexto&) { return Respuesta::exito(ia::sesion_ingreso()); }

Respuesta cuerpo_ia_ingreso_codigo(const Json& args, Contexto&) {
  const Hecho entregado = ia::entregar_codigo(args.at("codigo").get<std::string>());
  return entregado ? Respuesta::exito() : Respuesta::fallo(entregado.error());
}

Respuesta cuerpo_ia_ingreso_cancelar(const Json&, Contexto&) {
  ia::cancelar_ingreso();
  return Respuesta::exito();
}

}  // namespace cuenzo
