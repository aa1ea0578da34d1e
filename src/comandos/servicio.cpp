/*
 * Implements the commands that report on the system, open links, write to the log and store a test
 * run's result. The bodies take arguments the dispatcher has already decoded, so they read them by
 * key without checking types again. The decisions on links and on updating are separate functions
 * that work on plain values, and the bodies only turn their results into a Respuesta.
 */
#include "comandos/servicio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "config/configuracion.h"
#include "cuerpos_almacen.h"
#include "nucleo/avance.h"
#include "nucleo/bitacora.h"
#include "nucleo/modo_prueba.h"
#include "relanzar/desanclaje.h"

namespace cuenzo {
namespace {

constexpr std::string_view kCorreo = "mailto:";
constexpr std::string_view kWeb = "https://";
// An exclusive limit in bytes on what follows the prefix: 7999 pass, 8000 do not.
constexpr std::size_t kCorreoMaximo = 8000;

#if defined(__x86_64__)
// Picked when compiling, so it names the processor the program was built for. A target without a
// branch stops the build instead of reporting a wrong name.
constexpr const char* kArquitectura = "x86_64";
#elif defined(__aarch64__)
constexpr const char* kArquitectura = "aarch64";
#elif defined(__i386__)
constexpr const char* kArquitectura = "x86";
#elif defined(__arm__)
constexpr const char* kArquitectura = "arm";
#elif defined(__riscv) && __riscv_xlen == 64
constexpr const char* kArquitectura = "riscv64";
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr const char* kArquitectura = "powerpc64le";
#elif defined(__s390x__)
constexpr const char* kArquitectura = "s390x";
#else
#error "unknown processor architecture: add its name here"
#endif

// A control character: code points 0-31 and 127-159. Over bytes of possibly ill-formed UTF-8, the
// C1 range is U+0080-U+009F, written as C2 80 .. C2 9F.
bool tiene_control(std::string_view texto) {
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const auto c = static_cast<unsigned char>(texto[i]);
    if (c < 32 || c == 127) return true;
    // For example, C2 85 is a control character, while C2 A1 (¡) is not. A C2 in the last position
    // has nothing to pair with and passes.
    if (c == 0xC2 && i + 1 < texto.size()) {
      const auto d = static_cast<unsigned char>(texto[i + 1]);
      if (d >= 0x80 && d <= 0x9F) return true;
    }
  }
  return false;
}

std::optional<std::filesystem::path> ejecutable_actual() {
  std::error_code ec;
  auto ruta = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || ruta.empty()) return std::nullopt;
  return ruta;
}

}  // namespace

// Accepts two forms only: a mail link within the length limit and without control characters, or a
// web link whose host is in the configured list. Prefixes and hosts are compared exactly, so
// capitals or a subdomain not in the list are refused.
bool enlace_permitido(std::string_view url) {
  if (url.substr(0, kCorreo.size()) == kCorreo) {
    const auto resto = url.substr(kCorreo.size());
    return resto.size() < kCorreoMaximo && !tiene_control(resto);
  }
  if (url.substr(0, kWeb.size()) == kWeb) {
    const auto resto = url.substr(kWeb.size());
    // The host ends at the first slash, question mark or hash, or at the end of the text when
    // there is none.
    const auto host = resto.substr(0, resto.find_first_of("/?#"));
    // User information and ports are refused even with a listed host: adding :443 is enough.
    if (host.find_first_of("@:") != std::string_view::npos) return false;
    for (std::string_view permitido : config::hosts_enlaces)
      if (host == permitido) return true;
  }
  return false;
}

Json aptitud_para(const std::optional<std::filesystem::path>& ejecutable) {
  const auto respuesta = [](bool posible, const char* motivo) {
    return Json{{"integradaPosible", posible}, {"motivo", motivo}};
  };
  // An unknown location does not rule out an update; the reason tells the caller that nothing was
  // checked.
  if (!ejecutable) return respuesta(true, "desconocida");
  // Tested before write access, so this reason wins when both would apply.
  if (esta_traslocada(ejecutable->native())) return respuesta(false, "traslocada");
  const auto carpeta = ejecutable->parent_path();
  // Whether this user may write there: an access check, since write bits alone do not say it.
  if (!carpeta.empty() && ::access(carpeta.c_str(), W_OK) == 0) return respuesta(true, "ok");
  return respuesta(false, "bundle_no_escribible");
}

Json info_sistema() {
  Json info{{"plataforma", "linux"},
            {"arquitectura", kArquitectura},
            {"version", std::string(config::version)},
            {"tienda", false}};
  // While a backup or a restore runs, the page polls this read for its progress (the slot never waits
  // for the connection lock that the work holds).
  if (Json trabajo = avance_actual(); !trabajo.is_null()) info["trabajo"] = std::move(trabajo);
  return info;
}

Json modo_prueba() { return Json{{"activa", carpeta_prueba().has_value()}, {"paso", paso_prueba()}}; }

Respuesta cuerpo_bitacora_anotar(const Json& args, Contexto&) {
  anotar(args.at("area").get<std::string>(), args.at("mensaje").get<std::string>());
  return Respuesta::exito();
}

Respuesta cuerpo_diagnostico(const Json&, Contexto&) { return Respuesta::exito(diagnostico()); }

Respuesta cuerpo_abrir_enlace(const Json& args, Contexto& ctx) {
  const auto url = args.at("url").get<std::string>();
  // A refused link gets this fixed code and never reaches the opener, whose own error text is
  // passed on unchanged below.
  if (!enlace_permitido(url)) return Respuesta::fallo("enlace_no_permitido");
  if (auto abierto = ctx.enlaces.abrir(url); !abierto) return Respuesta::fallo(abierto.error());
  return Respuesta::exito();
}

Respuesta cuerpo_actualizacion_aptitud(const Json&, Contexto&) {
  return Respuesta::exito(aptitud_para(ejecutable_actual()));
}

Respuesta cuerpo_sistema(const Json&, Contexto&) { return Respuesta::exito(info_sistema()); }

Respuesta cuerpo_prueba(const Json&, Contexto&) { return Respuesta::exito(modo_prueba()); }

// Works only during a test run, when a test folder is set. The result is fully written and closed
// before the application is asked to end, so whoever reads the file after the exit finds it
// complete.
Respuesta cuerpo_prueba_resultado(const Json& args, Contexto& ctx) {
  const auto carpeta = carpeta_prueba();
  if (!carpeta) return Respuesta::fallo("sin_prueba");
  const auto json = args.at("json").get<std::string>();
  if (json.size() > kResultadoMaximo) return Respuesta::fallo("resultado demasiado grande");

  const auto archivo = *carpeta / ("resultado-" + paso_prueba() + ".json");
  // A repeated result for the same step replaces the earlier one.
  const int fd = ::open(archivo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return Respuesta::fallo(std::strerror(errno));
  std::size_t escritos = 0;
  while (escritos < json.size()) {
    // A write may take only part of the data. If 4096 of 10000 bytes are taken, the next turn
    // starts at byte 4096 with 5904 left.
    const ssize_t n = ::write(fd, json.data() + escritos, json.size() - escritos);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The text is saved before close, which may change errno. A write of 0 bytes sets no errno,
      // so EIO stands for it.
      const std::string error = std::strerror(n < 0 ? errno : EIO);
      ::close(fd);
      return Respuesta::fallo(error);
    }
    escritos += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only on close.
  if (::close(fd) != 0) return Respuesta::fallo(std::strerror(errno));

  if (args.at("terminar").get<bool>()) {
    // The keyring is cleaned only when the run is also ending; `limpiarLlavero` without `terminar`
    // has no effect.
    if (args.at("limpiarLlavero").get<bool>()) {
      if (auto cuenta = cuenta_llavero_prueba()) borrar_clave_de_cuenta(ctx.llavero, *cuenta);
    }
    ctx.aplicacion.terminar(0);
  }
  return Respuesta::exito();
}

}  // namespace cuenzo
