#pragma once
// Fakes of the platform services for the dispatcher's tests.
#include <string>
#include <vector>

#include "actualizacion/actualizacion_falsa.h"
#include "comandos/despachador.h"
#include "nucleo/estado.h"
#include "nucleo/servicios.h"
#include "ia/encierro_falso.h"
#include "ia/procesos_falsos.h"
#include "nucleo/hilos_falsos.h"
#include "plataforma/descarga_falsa.h"
#include "plataforma/llavero_memoria.h"
#include "relanzar/desanclaje_falso.h"

namespace cuenzo::prueba {

// Both dialogs return at once with no path, so a command that asks for a file cannot block a test.
struct DialogosFalsos : Dialogos {
  std::optional<std::filesystem::path> guardar(const std::string&, const std::string&,
                                               const std::vector<FiltroArchivo>&) override {
    return std::nullopt;
  }
  std::optional<std::filesystem::path> abrir(const std::string&, const std::vector<FiltroArchivo>&) override {
    return std::nullopt;
  }
};

// Set `error` to make opening fail with that text. The address is recorded first, so a failed
// attempt also shows in `abiertos`.
struct AbridorFalso : AbridorEnlaces {
  std::vector<std::string> abiertos;
  std::string error;
  Hecho abrir(const std::string& url) override {
    abiertos.push_back(url);
    if (error.empty()) return {};
    return Fallo{error};
  }
};

// Records the exit status and returns, so the code after a request to end still runs.
struct AplicacionFalsa : Aplicacion {
  std::vector<int> pedidos;
  void terminar(int estado) override { pedidos.push_back(estado); }
};

struct Servicios {
  Estado estado;
  DialogosFalsos dialogos;
  AbridorFalso enlaces;
  AplicacionFalsa aplicacion;
  LlaveroMemoria llavero;
  ia::EncierroFalso encierro;
  HilosFalsos hilos;
  // Built from `hilos`, which must therefore stay declared above it: members are initialised in
  // declaration order.
  ia::ProcesosFalsos procesos{hilos};
  DescargadorFalso descargas;
  ServicioActualizacionFalso actualizacion;
  PlataformaDesanclajeFalsa relanzar;
  Contexto contexto() {
    // The values are matched by position, so their order must follow the fields of Contexto.
    return Contexto{estado,   dialogos, enlaces,   aplicacion,    llavero, encierro,
                    hilos,    procesos, descargas, actualizacion, relanzar};
  }
};

// Dispatches and waits for the one answer.
inline Respuesta llamar(Despachador& d, const std::string& nombre, const Json& args) {
  std::optional<Respuesta> r;
  std::mutex m;
  std::condition_variable cv;
  const bool reconocido = d.despachar(nombre, args, [&](Respuesta x) {
    std::lock_guard<std::mutex> g(m);
    r = std::move(x);
    // Notifies while holding the mutex: the waiter cannot return and destroy `cv`, a local of
    // llamar, before this call is done.
    cv.notify_all();
  });
  // Returns before waiting, since the responder is not called for an unknown name.
  if (!reconocido) return Respuesta::fallo(Despachador::texto_no_encontrado(nombre));
  std::unique_lock<std::mutex> g(m);
  // The predicate also covers an answer given before despachar returned, when no notification is
  // left to come.
  cv.wait(g, [&] { return r.has_value(); });
  return *r;
}

}  // namespace cuenzo::prueba
