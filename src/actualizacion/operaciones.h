#pragma once
// The page's shell operations for updates, under the names the page calls them, over an update
// service:
//   "plugin:updater|check"                 {"timeout": ms (optional, default 5000)}
//       -> null (no update) or {"version", "currentVersion", "date", "body"}; a failed check is an
//          error text.
//   "plugin:updater|download_and_install"  {"version": the version the check found (optional)}
//       -> null once installed, after `emitir` of {"event":"Started","data":{"contentLength":n|null}},
//          {"event":"Progress","data":{"chunkLength":n}}... and {"event":"Finished","data":null};
//          an error text when the download, the signature or the install fails.
//   "plugin:process|restart"               {} -> does not come back on success; else an error text.
// The install takes the update of the last successful check, so the page can install only what the
// channel offered. `atender` answers none for any other name: the caller refuses it.
// `atender` blocks for the length of a check, download or install: call it on a worker thread;
// `emitir` is called on that same thread.
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "actualizacion/actualizacion.h"
#include "nucleo/json.h"
#include "nucleo/respuesta.h"

namespace cuenzo {

class OperacionesActualizacion {
 public:
  explicit OperacionesActualizacion(ServicioActualizacion& servicio) : servicio_(servicio) {}

  static bool es_operacion(const std::string& nombre);
  // The script the window evaluates in the page to hand it one event of `emitir`: it dispatches the
  // window event "cuenzo-actualizacion" whose `detail` is the event object.
  static std::string guion_evento(const Json& evento);
  std::optional<Respuesta> atender(const std::string& nombre, const Json& args,
                                   const std::function<void(const Json&)>& emitir);

 private:
  ServicioActualizacion& servicio_;
  std::mutex candado_;
  std::optional<Actualizacion> encontrada_;
};

}  // namespace cuenzo
