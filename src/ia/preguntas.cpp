#include "ia/preguntas.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "ia/ejecucion.h"
#include "ia/encierro.h"
#include "ia/estados.h"
#include "ia/programas.h"
#include "ia/texto_ia.h"

namespace cuenzo::ia {
namespace fs = std::filesystem;

namespace {

std::mutex candado_cancelacion;
Cancelacion cancelacion_actual;

// The answer file as UTF-8 text; empty when it cannot be read, and a file that is not valid UTF-8 cannot
// be read as such. A link is not followed (inside the sandbox it could point at a file the program may
// not read), and the answer is capped like an output, cut at a whole character.
std::string leer_respuesta(const fs::path& ruta) {
  const int fd = ::open(ruta.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {};
  std::string bytes;
  bool cortado = false;
  char trozo[kTrozoLectura];
  for (;;) {
    const ssize_t n = ::read(fd, trozo, sizeof trozo);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return {};
    }
    if (n == 0) break;
    if (bytes.size() > kTopeSalida) {
      cortado = true;
      break;
    }
    bytes.append(trozo, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // A cut may split the last character: drop its first bytes, never more than one character's worth.
  for (int quitados = 0; cortado && quitados < 4 && !es_utf8_valido(bytes); ++quitados) bytes.pop_back();
  return es_utf8_valido(bytes) ? bytes : std::string();
}

}  // namespace

RespuestaPregunta preguntar_programa(const std::string& programa, const std::string& texto, unsigned limite_ms,
                                     const fs::path& carpeta_datos) {
  if (auto error = proveedor_valido(programa); !error.empty()) return {nullptr, error};
  if (texto.size() > kLargoPregunta) return {nullptr, "La pregunta es demasiado larga"};
  const auto respuesta = [](const std::string& estado, const std::string& contenido) {
    Json valor = Json::object();
    valor["estado"] = estado;
    valor["texto"] = contenido;
    return RespuestaPregunta{valor, {}};
  };
  const auto ruta = buscar_programa(programa);
  if (!ruta) return respuesta(kAusente, "");

  const CarpetaPreparada trabajo = preparar_carpeta_temporal();
  if (!trabajo.error.empty()) return {nullptr, trabajo.error};
  const Entorno entorno = entorno_programa(programa, *ruta, trabajo.carpeta);

  fs::path ejecutable = *ruta;
  std::vector<std::string> argumentos;
  if (programa == "claude") {
    argumentos = argumentos_pregunta_claude();
  } else {
    argumentos = argumentos_pregunta_codex(trabajo.carpeta);
    const Celda celda{*ruta, argumentos, trabajo.carpeta, carpeta_personal(), {carpeta_datos}};
    if (auto linea = encierro_actual()->envolver(celda)) {
      ejecutable = linea->front();
      argumentos.assign(linea->begin() + 1, linea->end());
    }
  }

  auto bandera = std::make_shared<std::atomic<bool>>(false);
  {
    std::lock_guard<std::mutex> guarda(candado_cancelacion);
    cancelacion_actual = bandera;
  }
  const ResultadoEjecucion corrida =
      ejecutar_programa(ejecutable, argumentos, trabajo.carpeta, entorno, texto, limite_ms, bandera);
  const std::string contestado = programa == "claude" ? corrida.salida : leer_respuesta(trabajo.carpeta / "ultimo.txt");
  const std::string estado = clasificar_resultado(corrida, contestado);
  borrar_carpeta_temporal(trabajo.carpeta);
  return respuesta(estado, estado == kDisponible ? recortar(contestado) : "");
}

void cancelar_pregunta() {
  std::lock_guard<std::mutex> guarda(candado_cancelacion);
  if (cancelacion_actual) cancelacion_actual->store(true);
}

}  // namespace cuenzo::ia
