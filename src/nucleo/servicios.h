#pragma once
// The platform services a command body may use, each behind a narrow interface with its contract, all
// reached through the one Contexto (nucleo/contexto.h): here file dialogs, the link opener, the running
// application and the keyring; beside their implementations the thread starter (nucleo/hilos.h), the
// process starter (ia/ejecucion.h), the downloader (plataforma/descarga.h), the sandbox of a codex
// question (ia/encierro.h), the update service (actualizacion/actualizacion.h) and the relaunch
// (relanzar/desanclaje.h). Each executable makes its implementations once and hands them in: the
// window GTK's, GIO's and the Secret Service's; the headless bridge its own dialogs and opener and the
// same keyring; tests their fakes (comandos/falsos_test.h gathers them all).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>
#include "nucleo/resultado.h"

namespace cuenzo {

struct FiltroArchivo {
  std::string nombre;                     // shown to the user, e.g. "Copia de Ardel Cuenzo"
  std::vector<std::string> extensiones;   // without the dot, matched case-insensitively
};

// File dialogs. Called from a task's worker thread (never the main thread); blocks until the user
// answers. None means cancelled. A save dialog confirms overwriting an existing file itself.
class Dialogos {
 public:
  virtual ~Dialogos() = default;
  virtual std::optional<std::filesystem::path> guardar(const std::string& titulo,
                                                       const std::string& nombre_sugerido,
                                                       const std::vector<FiltroArchivo>& filtros) = 0;
  virtual std::optional<std::filesystem::path> abrir(const std::string& titulo,
                                                     const std::vector<FiltroArchivo>& filtros) = 0;
};

// Opens an http(s) address in the user's browser; the error text of a failure.
class AbridorEnlaces {
 public:
  virtual ~AbridorEnlaces() = default;
  virtual Hecho abrir(const std::string& url) = 0;
};

// The keyring: the user's secret store, reduced to what the database key needs.
//
// Contract (every implementation):
// - Items are found by two text attributes, the service and the account, in the user's DEFAULT
//   collection only. Nothing ever prompts the user: a locked collection or item is not unlocked.
// - buscar: `encontrada` with the item's secret bytes exactly as stored; when several items match,
//   the oldest one (earliest creation, then earliest made by the store) is the answer, so every
//   process agrees on one key. `ausente` only when the service answered that no such item exists.
//   Everything else (no service, no default collection, a locked collection, a refusal, an item
//   whose secret could not be read) is `fallo` with a complete error text that begins with
//   "sin llavero: " (no service or no default collection) or "llavero: " (the rest).
// - agregar: stores a new item and never replaces or changes an existing one; the service's message
//   on failure.
// - borrar: deletes every matching item of the default collection (no item is success too); the
//   service's message on failure.
// - All calls are synchronous and may be made from any one thread at a time.
struct HallazgoLlavero {
  enum class Estado { encontrada, ausente, fallo };
  Estado estado = Estado::ausente;
  std::string secreto;  // bytes of the secret, when encontrada
  std::string error;    // complete error text, when fallo
};

class Llavero {
 public:
  virtual ~Llavero() = default;
  virtual HallazgoLlavero buscar(const std::string& servicio, const std::string& cuenta) = 0;
  virtual Hecho agregar(const std::string& servicio, const std::string& cuenta, const std::string& secreto) = 0;
  virtual Hecho borrar(const std::string& servicio, const std::string& cuenta) = 0;
};

// The running application: ending it. Called on the main thread.
class Aplicacion {
 public:
  virtual ~Aplicacion() = default;
  // Asks the event loop to end with this status; ends the process at once if it cannot.
  virtual void terminar(int estado) = 0;
};

}  // namespace cuenzo
