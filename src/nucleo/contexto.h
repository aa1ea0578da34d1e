#pragma once
// What every command body reaches: the host state and the platform services, each behind its interface
// with its contract beside it (nucleo/servicios.h, nucleo/hilos.h, plataforma/descarga.h,
// ia/ejecucion.h, ia/encierro.h, actualizacion/actualizacion.h, relanzar/desanclaje.h). No service is
// a process global: each executable makes its implementations once, for the length of the run, and
// hands them in here; a test hands in its fakes (comandos/falsos_test.h), a port its own
// implementations. Code with no Contexto (the store, the dispatcher's pools, the window) is handed the
// one service it needs.
#include "nucleo/estado.h"
#include "nucleo/hilos.h"
#include "nucleo/servicios.h"

namespace cuenzo {
class Descargador;            // downloads: plataforma/descarga.h
class ServicioActualizacion;  // the update service: actualizacion/actualizacion.h
class PlataformaDesanclaje;   // the relaunch out of a translocated copy: relanzar/desanclaje.h
namespace ia {
class Encierro;             // the sandbox of a codex question: ia/encierro.h
class ArrancadorProcesos;  // starting a child process: ia/ejecucion.h
}  // namespace ia

struct Contexto {
  Estado& estado;
  Dialogos& dialogos;
  AbridorEnlaces& enlaces;
  Aplicacion& aplicacion;
  Llavero& llavero;  // where the database key is kept
  ia::Encierro& encierro;
  ArrancadorHilos& hilos;
  ia::ArrancadorProcesos& procesos;
  Descargador& descargas;
  ServicioActualizacion& actualizacion;
  PlataformaDesanclaje& relanzar;
};

}  // namespace cuenzo
