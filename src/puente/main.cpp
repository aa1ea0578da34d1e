// ardel-cuenzo-puente: the host without a window. The same setup step, state and dispatcher as the
// program, carried over JSON lines on standard input and output:
//   in  {"id": <any>, "comando": "<name>", "args": {...}}  out {"id": <same>, "ok": <result>}
//                                                          or  {"id": <same>, "error": "<text>"}
//   in  {"id": <any>, "dialogo": "/absolute/path" | null}  out {"id": <same>, "ok": null}
//       (queues the answer to the next file dialog: a path chosen, or cancelled)
// Answers go out one per line as they are ready (tasks run concurrently). A malformed line gets an
// error answer, with the line's own id when one can be read in it (else null), and the bridge goes on. At the end of input it waits for running tasks and exits 0;
// cuenzo_prueba_resultado with "terminar" ends it with the status asked for.
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "comandos/despachador.h"
#include "nucleo/datos.h"
#include "nucleo/estado.h"
#include "nucleo/json_de_fuera.h"
#include "nucleo/json_escrito.h"
#include "actualizacion/actualizacion_linux.h"
#include "config/configuracion.h"
#include "nucleo/hilos.h"
#include "nucleo/modo_prueba.h"
#include "plataforma/descarga.h"
#include "puente/servicios_puente.h"
#include "plataforma/llavero.h"
#include "ia/encierro.h"
#include "relanzar/desanclaje.h"

namespace {

using cuenzo::Json;

std::mutex candado_salida;

void escribir(const Json& id, const char* clave, const Json& valor) {
  // {"id": ..., "<clave>": ...}, the value written as it stands when it is already text.
  const std::string texto = "{\"id\":" + id.dump(-1, ' ', false, Json::error_handler_t::replace) + ",\"" + clave +
                            "\":" + cuenzo::volcar_respuesta(valor, false) + "}\n";
  std::lock_guard<std::mutex> guardia(candado_salida);
  std::fwrite(texto.data(), 1, texto.size(), stdout);
  std::fflush(stdout);
}

void responder(const Json& id, const cuenzo::Respuesta& r) {
  if (r.ok())
    escribir(id, "ok", r.valor());
  else
    escribir(id, "error", r.error());
}

bool en_blanco(const std::string& linea) {
  return linea.find_first_not_of(" \t\r") == std::string::npos;
}

void atender(const std::string& linea, cuenzo::Despachador& despachador, cuenzo::DialogosCola& dialogos) {
  auto leido = cuenzo::leer_json_de_fuera(linea);
  if (!leido) {
    // Answered to the id the line names where it can be read, so that its caller is not left waiting.
    const std::string& e = leido.error();
    escribir(cuenzo::id_de_pedido(linea).value_or(nullptr), "error",
             e.empty() ? "línea no válida: se esperaba un objeto JSON" : "línea no válida: " + e);
    return;
  }
  Json pedido = std::move(*leido);
  if (!pedido.is_object()) {
    escribir(nullptr, "error", "línea no válida: se esperaba un objeto JSON");
    return;
  }
  const Json id = pedido.contains("id") ? pedido["id"] : Json(nullptr);

  if (pedido.contains("dialogo")) {
    const Json& dialogo = pedido["dialogo"];
    if (dialogo.is_null()) {
      dialogos.encolar(std::nullopt);
    } else if (dialogo.is_string() && !dialogo.get<std::string>().empty() && dialogo.get<std::string>()[0] == '/') {
      dialogos.encolar(std::filesystem::path(dialogo.get<std::string>()));
    } else {
      escribir(id, "error", "dialogo: se esperaba una ruta absoluta o null");
      return;
    }
    escribir(id, "ok", nullptr);
    return;
  }

  if (!pedido.contains("comando") || !pedido["comando"].is_string()) {
    escribir(id, "error", "línea no válida: falta \"comando\" (texto) o \"dialogo\"");
    return;
  }
  const std::string nombre = pedido["comando"].get<std::string>();
  // Taken out of the line rather than copied: a batch's arguments are a large tree.
  Json args = pedido.contains("args") ? std::move(pedido["args"]) : Json::object();
  const bool reconocido =
      despachador.despachar(nombre, std::move(args), [id](cuenzo::Respuesta r) { responder(id, r); });
  if (!reconocido) escribir(id, "error", cuenzo::Despachador::texto_no_encontrado(nombre));
}

}  // namespace

int main() {
  cuenzo::Estado estado;
  auto preparada = cuenzo::preparar_datos(estado);
  if (!preparada) {
    std::fprintf(stderr, "no se pudo abrir Ardel Cuenzo: %s\n", preparada.error().c_str());
    return 1;
  }

  cuenzo::DialogosCola dialogos;
  cuenzo::AbridorRegistro enlaces;
  cuenzo::AplicacionPuente aplicacion;
  const std::unique_ptr<cuenzo::Llavero> llavero = cuenzo::crear_llavero_secret_service();
  cuenzo::HilosDelSistema hilos;
  cuenzo::ia::ProcesosPosix procesos(hilos);
  cuenzo::DescargadorCurl descargas;
  const std::shared_ptr<cuenzo::ia::Encierro> encierro = cuenzo::ia::encierro_bubblewrap({procesos, hilos});
  // The bridge carries no update operation and never relaunches; its context holds the same services
  // as the window's all the same, so that a command finds each where it looks.
  cuenzo::ServicioActualizacionLinux actualizaciones(
      cuenzo::config_de_compilacion(std::string(cuenzo::config::version), cuenzo::carpeta_prueba()), descargas);
  cuenzo::PlataformaDesanclajeLinux relanzar;
  int salida = 0;
  {
    cuenzo::Despachador despachador(cuenzo::Contexto{estado, dialogos, enlaces, aplicacion, *llavero, *encierro, hilos,
                                                     procesos, descargas, actualizaciones, relanzar});
    // Lines are read with the C library's getline, which takes a line from the buffer at once: a
    // stream synchronised with stdio reads one character per call, a cost a large batch noticed.
    char* bufer = nullptr;
    std::size_t capacidad = 0;
    ssize_t leidos;
    while ((leidos = ::getline(&bufer, &capacidad, stdin)) >= 0) {
      std::string linea(bufer, static_cast<std::size_t>(leidos));
      if (!linea.empty() && linea.back() == '\n') linea.pop_back();
      if (!en_blanco(linea)) atender(linea, despachador, dialogos);
      if (auto pedido = aplicacion.estado_pedido()) {
        salida = *pedido;
        break;
      }
    }
    std::free(bufer);
    // The dispatcher's destructor waits for every running task to answer.
  }
  std::fflush(stdout);
  return salida;
}
