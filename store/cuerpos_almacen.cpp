#include "cuerpos_almacen.h"

#include <openssl/crypto.h>

#include "archivos.h"
#include "base.h"
#include "clave.h"
#include "copias.h"
#include "lecturas.h"
#include "nucleo/bitacora.h"
#include "nucleo/json_escrito.h"
#include "plataforma/llavero.h"

namespace cuenzo {

namespace {

const std::vector<FiltroArchivo>& filtro_copias() {
  static const std::vector<FiltroArchivo> filtro = {FiltroArchivo{"Ardel Cuenzo", {kExtensionCopia}}};
  return filtro;
}

}  // namespace

Respuesta cuerpo_abrir_base(const Json&, Contexto& ctx) { return Respuesta::exito(cuenzo_abrir_base(ctx.estado, ctx.llavero)); }

Respuesta cuerpo_consultar(const Json& args, Contexto& ctx) {
  auto base = ctx.estado.base_abierta();
  if (!base) return Respuesta::fallo(base.error());
  // The rows go out as the text they were written in, not as a tree to be walked again.
  auto texto = consultar_texto(**base, args.at("sql").get_ref<const std::string&>(), args.at("params"));
  if (!texto) return Respuesta::fallo(texto.error());
  return Respuesta::exito(json_escrito(*texto));
}

Respuesta cuerpo_ejecutar(const Json& args, Contexto& ctx) {
  auto base = ctx.estado.base_abierta();
  if (!base) return Respuesta::fallo(base.error());
  auto r = ejecutar_lote(**base, args.at("lote"));
  if (!r) anotar("escritura", r.error());
  return r;
}

Respuesta cuerpo_copia_guardar(const Json& args, Contexto& ctx) {
  auto base = ctx.estado.base_abierta();
  if (!base) return Respuesta::fallo(base.error());
  const auto ruta = ctx.dialogos.guardar("", nombre_de_copia(args.at("nombre").get<std::string>()), filtro_copias());
  if (!ruta) return Respuesta::exito(false);
  const Hecho guardada = guardar_copia(**base, args.at("contrasena").get<std::string>(), *ruta);
  return guardada ? Respuesta::exito(true) : Respuesta::fallo(guardada.error());
}

Respuesta cuerpo_copia_restaurar(const Json& args, Contexto& ctx) {
  auto base = ctx.estado.base_abierta();
  if (!base) return Respuesta::fallo(base.error());
  auto clave = ctx.estado.clave_abierta();
  if (!clave) return Respuesta::fallo(clave.error());
  struct Borrar {  // the key's copy wiped on every path
    std::string& texto;
    ~Borrar() { OPENSSL_cleanse(texto.data(), texto.size()); }
  } borrar{*clave};
  const auto ruta = ctx.dialogos.abrir("", filtro_copias());
  if (!ruta) return Respuesta::exito(false);
  const Hecho restaurada = restaurar_copia(ctx.hilos, **base, *clave, args.at("contrasena").get<std::string>(), *ruta);
  if (restaurada) return Respuesta::exito(true);
  // Restored books that are in place but could not be opened: the books are closed, and the next
  // open opens them anew.
  bool sin_conexion = false;
  {
    std::lock_guard<std::mutex> candado((**base).candado);
    sin_conexion = (**base).conexion == nullptr;
  }
  if (sin_conexion) ctx.estado.vaciar_base();
  return Respuesta::fallo(restaurada.error());
}

Respuesta cuerpo_borrar_todo(const Json& args, Contexto& ctx) {
  return borrar_todo(ctx.estado, args.at("confirmacion").get<std::string>());
}

Respuesta cuerpo_leer_texto(const Json&, Contexto& ctx) { return leer_texto(ctx.dialogos); }

Respuesta cuerpo_exportar(const Json& args, Contexto& ctx) {
  return exportar(ctx.dialogos, args.at("nombre").get<std::string>(), args.at("contenido").get<std::string>());
}

void borrar_clave_de_cuenta(Llavero& llavero, const std::string& cuenta) {
  (void)llavero.borrar(kServicioLlavero, cuenta);  // a failure is ignored by contract
}

}  // namespace cuenzo
