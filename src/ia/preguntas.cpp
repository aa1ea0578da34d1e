#include "ia/preguntas.h"

#include <fcntl.h>
#include <sys/stat.h>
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
// not read); only a regular file is read, opened without waiting, so that a FIFO or a device put in its
// place cannot hold the question; and the answer is capped like an output, cut at a whole character.
std::string leer_respuesta(const fs::path& ruta) {
  const int fd = ::open(ruta.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat datos;
  if (::fstat(fd, &datos) != 0 || !S_ISREG(datos.st_mode)) {
    ::close(fd);
    return {};
  }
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

Resultado<Json> preguntar_programa(const Arrancadores& arrancadores, Encierro& encierro, const std::string& programa,
                                   const std::string& texto, unsigned limite_ms, const fs::path& carpeta_datos) {
  if (auto valido = proveedor_valido(programa); !valido) return Fallo{valido.error()};
  if (texto.size() > kLargoPregunta) return Fallo{"La pregunta es demasiado larga"};
  const auto respuesta = [](const std::string& estado, const std::string& contenido) {
    Json valor = Json::object();
    valor["estado"] = estado;
    valor["texto"] = contenido;
    return Resultado<Json>(valor);
  };
  const auto ruta = buscar_programa(programa);
  if (!ruta) return respuesta(kAusente, "");

  const auto preparada = preparar_carpeta_temporal();
  if (!preparada) return Fallo{preparada.error()};
  const fs::path& carpeta = *preparada;
  const Entorno entorno = entorno_programa(programa, *ruta, carpeta);

  fs::path ejecutable = *ruta;
  std::vector<std::string> argumentos;
  std::optional<Envoltura> envoltura;
  if (programa == "claude") {
    argumentos = argumentos_pregunta_claude();
  } else {
    argumentos = argumentos_pregunta_codex(carpeta);
    std::string path;
    for (const auto& [nombre, valor] : entorno)
      if (nombre == "PATH") path = valor;
    const Celda celda{*ruta, argumentos, carpeta, carpeta_personal(), {carpeta_datos}, path};
    envoltura = encierro.envolver(celda);
    if (envoltura) {
      ejecutable = envoltura->linea.front();
      argumentos.assign(envoltura->linea.begin() + 1, envoltura->linea.end());
    }
  }

  auto bandera = std::make_shared<std::atomic<bool>>(false);
  {
    std::lock_guard<std::mutex> guarda(candado_cancelacion);
    cancelacion_actual = bandera;
  }
  OpcionesEjecucion opciones;
  opciones.carpeta = carpeta;
  opciones.entorno = entorno;
  opciones.entrada = texto;
  opciones.limite_ms = limite_ms;
  opciones.cancelacion = bandera;
  if (envoltura) {
    for (const auto& descriptor : envoltura->descriptores) opciones.descriptores.push_back(descriptor.fd());
    opciones.llavero_propio = true;
  }
  const ResultadoEjecucion corrida = ejecutar(arrancadores, ejecutable, argumentos, opciones);
  if (envoltura && envoltura->esperar_fin) envoltura->esperar_fin();
  const std::string contestado = programa == "claude" ? corrida.salida : leer_respuesta(carpeta / "ultimo.txt");
  const std::string estado = clasificar_resultado(corrida, contestado);
  borrar_carpeta_temporal(carpeta);
  return respuesta(estado, estado == kDisponible ? recortar(contestado) : "");
}

void cancelar_pregunta() {
  std::lock_guard<std::mutex> guarda(candado_cancelacion);
  if (cancelacion_actual) cancelacion_actual->store(true);
}

}  // namespace cuenzo::ia
