// A helper of the sandbox tests, run by the test outside the sandbox and by a fake codex inside it.
//   intentos_llavero con-clave DESC PROGRAM [ARGS...]
//     Outside: joins a new session keyring, adds to it a "user" key named DESC holding "SECRETO", and
//     runs PROGRAM (the bridge) in it.
//   intentos_llavero intentar DESC FILE
//     Inside: tries every way to that key and writes one line "attempt outcome" per try into FILE.
//     Outcomes: "si" (the secret was read, or the call worked), "no-ERRNO" (refused, with the error's
//     name); for the kernel's lists of keys, "vacia" (nothing listed), "con-la-clave" or "otras".
#include <linux/keyctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kSecreto = "SECRETO";

std::string rechazo() { return std::string("no-") + (strerrorname_np(errno) ? strerrorname_np(errno) : "?"); }

long llave(long operacion, long a, long b = 0, long c = 0, long d = 0) {
  return ::syscall(SYS_keyctl, operacion, a, b, c, d);
}

int con_clave(const char* descripcion, char** programa) {
  if (llave(KEYCTL_JOIN_SESSION_KEYRING, 0) < 0 ||
      ::syscall(SYS_add_key, "user", descripcion, kSecreto, std::strlen(kSecreto), KEY_SPEC_SESSION_KEYRING) < 0) {
    std::perror("con-clave");
    return 1;
  }
  ::execv(programa[0], programa);
  std::perror("con-clave");
  return 1;
}

std::string lista(const char* ruta, const std::string& descripcion) {
  std::ifstream archivo(ruta);
  if (!archivo) return rechazo();
  std::stringstream texto;
  texto << archivo.rdbuf();
  if (texto.str().empty()) return "vacia";
  return texto.str().find(descripcion) != std::string::npos ? "con-la-clave" : "otras";
}

int intentar(const std::string& descripcion, const char* ruta) {
  std::ofstream salida(ruta);
  const auto anotar = [&](const std::string& intento, const std::string& resultado) {
    salida << intento << ' ' << resultado << '\n';
  };
  // The session keyring the program was started in, and the key found in it by its name.
  const long sesion = llave(KEYCTL_GET_KEYRING_ID, KEY_SPEC_SESSION_KEYRING, 0);
  anotar("sesion", sesion >= 0 ? "si" : rechazo());
  const long id = llave(KEYCTL_SEARCH, KEY_SPEC_SESSION_KEYRING, reinterpret_cast<long>("user"),
                        reinterpret_cast<long>(descripcion.c_str()), 0);
  anotar("buscar", id >= 0 ? "si" : rechazo());
  if (id >= 0) {
    char leido[64] = {};
    const long n = llave(KEYCTL_READ, id, reinterpret_cast<long>(leido), sizeof leido - 1);
    anotar("leer", n >= 0 ? (std::string(leido) == kSecreto ? "si" : "otra-cosa") : rechazo());
  }
  const long pedida = ::syscall(SYS_request_key, "user", descripcion.c_str(), nullptr, 0);
  anotar("pedir", pedida >= 0 ? "si" : rechazo());
  const long nueva = ::syscall(SYS_add_key, "user", "nueva", "x", 1, KEY_SPEC_SESSION_KEYRING);
  anotar("agregar", nueva >= 0 ? "si" : rechazo());
  anotar("proc-keys", lista("/proc/keys", descripcion));
  anotar("proc-key-users", lista("/proc/key-users", descripcion));
  return salida.good() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string modo = argc > 1 ? argv[1] : "";
  if (modo == "con-clave" && argc >= 4) return con_clave(argv[2], argv + 3);
  if (modo == "intentar" && argc == 4) return intentar(argv[2], argv[3]);
  std::fprintf(stderr, "uso: intentos_llavero con-clave DESC PROGRAMA [ARGS...] | intentar DESC ARCHIVO\n");
  return 2;
}
