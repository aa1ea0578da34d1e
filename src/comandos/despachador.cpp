#include "comandos/despachador.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "comandos/reserva.h"
#include "comandos/tabla.h"
#include "ia/ejecucion.h"
#include "nucleo/utf8.h"

namespace cuenzo {

struct Despachador::Impl {
  Contexto contexto;
  Reemplazos reemplazos;
  std::mutex mutex;
  std::condition_variable sin_tareas;
  std::size_t en_curso = 0;
  // Declared last: destroyed first, so running jobs finish while the members above still exist.
  std::unique_ptr<Reserva> bloqueantes;
  std::unique_ptr<Reserva> trabajadores;

  explicit Impl(Contexto c) : contexto(c) {}

  // Decodes and runs a body, and always produces an answer.
  Respuesta ejecutar(const Comando& comando, const Json& args) {
    if (auto revisados = revisar_argumentos(comando, args); !revisados) return Respuesta::fallo(revisados.error());
    const std::string nombre(comando.nombre);
    const Reemplazos::Cuerpo* reemplazo = reemplazos.buscar(nombre);
    try {
      const Json& decodificados = args.is_object() ? args : Json::object();
      return reemplazo ? (*reemplazo)(decodificados, contexto) : comando.cuerpo(decodificados, contexto);
    } catch (const std::exception& e) {
      return Respuesta::fallo("error interno en " + nombre + ": " + e.what());
    } catch (...) {
      return Respuesta::fallo("error interno en " + nombre);
    }
  }

  // Answers a task and counts it done, whatever the responder does.
  void cerrar(const std::shared_ptr<Responder>& respuesta, Respuesta r) {
    try {
      (*respuesta)(std::move(r));
    } catch (...) {
    }
    terminar_tarea();
  }

  void terminar_tarea() {
    std::lock_guard<std::mutex> guardia(mutex);
    if (--en_curso == 0) sin_tareas.notify_all();
  }
};

void Reemplazos::registrar(const std::string& comando, Cuerpo cuerpo) {
  if (buscar_comando(comando) == nullptr) throw std::invalid_argument("no hay comando " + comando + " que reemplazar");
  cuerpos_[comando] = std::move(cuerpo);
}

Despachador::Despachador(Contexto contexto) : Despachador(contexto, nullptr) {}

Despachador::Despachador(Contexto contexto, std::function<void(Reemplazos&)> reemplazar)
    : impl_(std::make_unique<Impl>(contexto)) {
  // The AI programs' bodies write to the input of programs that may have exited.
  ia::ignorar_tubo_roto();
  if (reemplazar) reemplazar(impl_->reemplazos);
  const std::size_t nucleos = std::max(2u, std::thread::hardware_concurrency());
  impl_->trabajadores = std::make_unique<Reserva>(contexto.hilos, nucleos, nucleos, std::chrono::seconds(10));
  impl_->bloqueantes = std::make_unique<Reserva>(contexto.hilos, 0, 64, std::chrono::seconds(10));
}

Despachador::~Despachador() {
  esperar_tareas();
  impl_->trabajadores.reset();
  impl_->bloqueantes.reset();
}

std::string Despachador::texto_no_encontrado(const std::string& nombre) {
  // A name of any length comes back no longer than the longest command's name could be read in it:
  // the first 100 characters and an ellipsis.
  constexpr std::size_t kEscalares = 100;
  std::string mostrado = primeros_escalares(nombre, kEscalares);
  if (mostrado.size() < nombre.size()) mostrado += "…";
  return "Command " + mostrado + " not found";
}

bool Despachador::despachar(const std::string& nombre, Json args, Responder responder) {
  const Comando* comando = buscar_comando(nombre);
  if (comando == nullptr) return false;
  Impl& impl = *impl_;

  if (comando->lugar == Lugar::despachador) {
    responder(impl.ejecutar(*comando, args));
    return true;
  }

  {
    std::lock_guard<std::mutex> guardia(impl.mutex);
    ++impl.en_curso;
  }
  auto respuesta = std::make_shared<Responder>(std::move(responder));
  // A task whose body blocks (the store, the files, the assistant) goes straight to the pool for
  // blocking work and is decoded there: passing it through a worker first would add a second
  // hand-off between threads, which costs a short read more than its statement.
  Reserva& reserva = comando->lugar == Lugar::tarea_reserva ? *impl.bloqueantes : *impl.trabajadores;
  // The arguments move into the job: a batch's are a large tree, not to be copied on the way.
  reserva.enviar([&impl, comando, args = std::move(args), respuesta] { impl.cerrar(respuesta, impl.ejecutar(*comando, args)); });
  return true;
}

void Despachador::esperar_tareas() {
  std::unique_lock<std::mutex> guardia(impl_->mutex);
  impl_->sin_tareas.wait(guardia, [this] { return impl_->en_curso == 0; });
}

}  // namespace cuenzo
