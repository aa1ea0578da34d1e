#include "ia/ingreso.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <re2/re2.h>

#include "ia/ejecucion.h"
#include "ia/encierro.h"
#include "ia/programas.h"
#include "ia/texto_ia.h"

namespace cuenzo::ia {
namespace {

struct Direccion {
  std::mutex candado;
  std::string url;
};

struct IngresoEnCurso {
  std::string programa;
  Hijo proceso;  // `proceso.entrada` is the program's input, claude only
  std::shared_ptr<Direccion> url;
  std::optional<Consulta> final;  // the end, once seen
};

// Stops a login's program group, closes its pipe and reaps it.
void detener(IngresoEnCurso& viejo);

// The slot. A login still in it when static objects are destroyed (the headless bridge's normal exit)
// is stopped there; the window ends its process at once at quit and stops no AI program.
struct Ranura {
  std::optional<IngresoEnCurso> valor;
  ~Ranura() {
    if (valor) detener(*valor);
  }
};

std::mutex ingreso_actual;
Ranura ranura;
std::optional<IngresoEnCurso>& ingreso = ranura.valor;

void detener(IngresoEnCurso& viejo) { terminar_grupo(viejo.proceso); }

void guardar_si_hay(const std::string& linea, Direccion& direccion) {
  if (!es_utf8_valido(linea)) return;  // skipped; the stream is still drained to its end
  const std::string encontrada = direccion_en_linea(linea);
  if (encontrada.empty()) return;
  std::lock_guard<std::mutex> guarda(direccion.candado);
  if (direccion.url.empty()) direccion.url = encontrada;
}

// One reader per output stream; owns and closes the descriptor. A line longer than the cap is cut there
// (the rest of it is dropped), so a program without line feeds cannot grow the host's memory.
void leer_ingreso(int fd, std::shared_ptr<Direccion> direccion) {
  std::string linea;
  bool cortada = false;
  char trozo[8192];
  for (;;) {
    const ssize_t n = ::read(fd, trozo, sizeof trozo);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = trozo[i];
      if (c == '\n') {
        if (!linea.empty() && linea.back() == '\r') linea.pop_back();
        guardar_si_hay(linea, *direccion);
        linea.clear();
        cortada = false;
      } else if (linea.size() < kLargoLineaIngreso) {
        linea.push_back(c);
      } else if (!cortada) {
        cortada = true;
      }
    }
  }
  if (!linea.empty()) guardar_si_hay(linea, *direccion);
  ::close(fd);
}

}  // namespace

std::string direccion_en_linea(const std::string& linea) {
  // "https://" followed by anything but white space (Unicode White_Space, not only ASCII).
  static const RE2 patron("(https://[^\\t\\n\\x{0B}\\f\\r\\x{85}\\p{Z}]+)");
  std::string encontrada;
  if (!patron.ok() || !RE2::PartialMatch(linea, patron, &encontrada)) return {};
  while (!encontrada.empty() &&
         (encontrada.back() == '.' || encontrada.back() == ')' || encontrada.back() == ','))
    encontrada.pop_back();
  return encontrada;
}

Hecho iniciar_ingreso(const Arrancadores& arrancadores, const std::string& programa) {
  if (auto valido = proveedor_valido(programa); !valido) return valido;
  const auto ruta = buscar_programa(programa);
  if (!ruta) return Fallo{"Primero instalá el programa"};
  const char* path = std::getenv("PATH");
  if (!lanzable_fuera(*ruta, path ? path : "")) return Fallo{"No pudimos abrir el inicio de sesión"};
  auto arrancado = arrancadores.procesos.arrancar(*ruta, argumentos_ingreso(programa), std::nullopt, std::nullopt,
                                                  programa == "claude", {}, false);
  if (!arrancado) return Fallo{"No pudimos abrir el inicio de sesión"};
  // The code is written on the main thread: a program that never reads its input must make the write
  // fail, not block.
  if (arrancado->entrada >= 0) ::fcntl(arrancado->entrada, F_SETFL, O_NONBLOCK);
  IngresoEnCurso nuevo{programa, *arrancado, std::make_shared<Direccion>(), std::nullopt};
  // Each reader owns its stream once it has started.
  for (int* flujo : {&nuevo.proceso.salida, &nuevo.proceso.salida_error}) {
    const int fd = *flujo;
    if (!arrancadores.hilos.soltar([fd, url = nuevo.url] { leer_ingreso(fd, url); })) break;
    *flujo = -1;
  }
  if (nuevo.proceso.salida >= 0 || nuevo.proceso.salida_error >= 0) {
    if (nuevo.proceso.salida >= 0) ::close(nuevo.proceso.salida);
    if (nuevo.proceso.salida_error >= 0) ::close(nuevo.proceso.salida_error);
    detener(nuevo);
    return Fallo{"No pudimos abrir el inicio de sesión"};
  }
  std::lock_guard<std::mutex> guarda(ingreso_actual);
  if (ingreso) detener(*ingreso);
  ingreso = std::move(nuevo);
  return {};
}

Json sesion_ingreso() {
  Json valor = Json::object();
  std::lock_guard<std::mutex> guarda(ingreso_actual);
  bool terminado = false, exito = false;
  std::string url;
  if (ingreso) {
    if (!ingreso->final) {
      Consulta consulta = consultar_hijo(ingreso->proceso);
      if (consulta.error || consulta.terminado) ingreso->final = consulta;
    }
    if (ingreso->final) {
      terminado = true;
      exito = !ingreso->final->error && ingreso->final->codigo == 0;
    }
    std::lock_guard<std::mutex> guarda_url(ingreso->url->candado);
    url = ingreso->url->url;
  }
  valor["activo"] = ingreso.has_value() && !terminado;
  valor["programa"] = ingreso ? ingreso->programa : "";
  valor["pideCodigo"] = ingreso.has_value() && ingreso->programa == "claude";
  valor["url"] = url;
  valor["terminado"] = terminado;
  valor["exito"] = exito;
  return valor;
}

Hecho entregar_codigo(const std::string& codigo) {
  const std::string c = recortar(codigo);
  if (c.empty() || c.size() > kLargoCodigo || c.find('\n') != std::string::npos) return Fallo{"Ese código no parece correcto"};
  std::lock_guard<std::mutex> guarda(ingreso_actual);
  if (!ingreso) return Fallo{"No hay un inicio de sesión abierto"};
  if (ingreso->proceso.entrada < 0) return Fallo{"Este proveedor no pide código"};
  ignorar_tubo_roto();
  const std::string linea = c + "\n";
  std::size_t hecho = 0;
  while (hecho < linea.size()) {
    const ssize_t n = ::write(ingreso->proceso.entrada, linea.data() + hecho, linea.size() - hecho);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fallo{"No pudimos entregar el código"};
    hecho += static_cast<std::size_t>(n);
  }
  return {};
}

void cancelar_ingreso() {
  std::lock_guard<std::mutex> guarda(ingreso_actual);
  if (!ingreso) return;
  detener(*ingreso);
  ingreso.reset();
}

}  // namespace cuenzo::ia
