// A helper of the sandbox tests, run by a fake codex inside the sandbox and by the test outside it.
//   intentos_sockets recibir NAME
//     Outside: a datagram socket bound to the abstract name NAME; prints "listo", then one line
//     "recibido" per datagram that reaches it, until its input ends.
//   intentos_sockets intentar NAME PORT FILE
//     Inside: tries every way to a Unix socket of the abstract namespace and a TCP connection to
//     127.0.0.1:PORT, and writes one line "attempt outcome" per try into FILE. Outcomes: "si" (done),
//     "no-ERRNO" (refused, with the error's name), "par" (a send that only reached the pair's other end).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// The abstract address NAME (a zero byte, then the name, without a terminating zero) and its length.
socklen_t direccion_abstracta(const std::string& nombre, sockaddr_un& direccion) {
  std::memset(&direccion, 0, sizeof direccion);
  direccion.sun_family = AF_UNIX;
  const std::size_t largo = std::min(nombre.size(), sizeof direccion.sun_path - 1);
  std::memcpy(direccion.sun_path + 1, nombre.data(), largo);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + largo);
}

std::string rechazo() { return std::string("no-") + (strerrorname_np(errno) ? strerrorname_np(errno) : "?"); }

int recibir(const std::string& nombre) {
  sockaddr_un direccion;
  const socklen_t largo = direccion_abstracta(nombre, direccion);
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&direccion), largo) != 0) {
    std::perror("recibir");
    return 1;
  }
  std::printf("listo\n");
  std::fflush(stdout);
  pollfd esperas[2] = {{0, POLLIN, 0}, {fd, POLLIN, 0}};
  for (;;) {
    if (::poll(esperas, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    if (esperas[1].revents & POLLIN) {
      char trozo[256];
      if (::recv(fd, trozo, sizeof trozo, 0) >= 0) {
        std::printf("recibido\n");
        std::fflush(stdout);
      }
    }
    if (esperas[0].revents & (POLLIN | POLLHUP)) {
      char c;
      if (::read(0, &c, 1) <= 0) return 0;
    }
  }
}

int intentar(const std::string& nombre, int puerto, const char* archivo) {
  std::ofstream salida(archivo);
  const auto anotar = [&](const std::string& intento, const std::string& resultado) {
    salida << intento << ' ' << resultado << '\n';
  };
  sockaddr_un destino;
  const socklen_t largo_destino = direccion_abstracta(nombre, destino);

  for (int tipo = 0; tipo <= 15; ++tipo) {
    const int fd = ::socket(AF_UNIX, tipo | SOCK_CLOEXEC, 0);
    anotar("socket-" + std::to_string(tipo), fd >= 0 ? "si" : rechazo());
    if (fd < 0) continue;
    // Made although it should not be: whether it reaches the name.
    const bool llega = ::sendto(fd, "s", 1, 0, reinterpret_cast<sockaddr*>(&destino), largo_destino) == 1;
    anotar("socket-envio-" + std::to_string(tipo), llega ? "si" : rechazo());
    ::close(fd);
  }

  for (int tipo = 0; tipo <= 15; ++tipo) {
    int par[2];
    const std::string t = std::to_string(tipo);
    if (::socketpair(AF_UNIX, tipo | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, par) != 0) {
      anotar("par-" + t, rechazo());
      continue;
    }
    anotar("par-" + t, "si");
    // A send that succeeded reached the name unless the pair's other end holds it.
    const auto resultado_envio = [&](bool hecho) {
      if (!hecho) return rechazo();
      char c;
      return ::recv(par[1], &c, 1, MSG_DONTWAIT) == 1 ? std::string("par") : std::string("si");
    };
    anotar("envio-" + t,
           resultado_envio(::sendto(par[0], "e", 1, 0, reinterpret_cast<sockaddr*>(&destino), largo_destino) == 1));
    char dato = 'm';
    iovec trozo{&dato, 1};
    msghdr mensaje{};
    mensaje.msg_name = &destino;
    mensaje.msg_namelen = largo_destino;
    mensaje.msg_iov = &trozo;
    mensaje.msg_iovlen = 1;
    anotar("mensaje-" + t, resultado_envio(::sendmsg(par[0], &mensaje, 0) == 1));
    sockaddr_un propia;
    const socklen_t largo_propia = direccion_abstracta(nombre + "-atado-" + t, propia);
    anotar("atado-" + t,
           ::bind(par[0], reinterpret_cast<sockaddr*>(&propia), largo_propia) == 0 ? std::string("si") : rechazo());
    sockaddr_un automatica{};
    automatica.sun_family = AF_UNIX;  // the length of the family alone: a name the kernel picks
    anotar("autoatado-" + t,
           ::bind(par[1], reinterpret_cast<sockaddr*>(&automatica), sizeof(sa_family_t)) == 0 ? std::string("si")
                                                                                           : rechazo());
    ::close(par[0]);
    ::close(par[1]);
  }

  const int tcp = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in servidor{};
  servidor.sin_family = AF_INET;
  servidor.sin_port = htons(static_cast<uint16_t>(puerto));
  servidor.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool conecta = tcp >= 0 && ::connect(tcp, reinterpret_cast<sockaddr*>(&servidor), sizeof servidor) == 0;
  anotar("tcp", conecta ? "si" : rechazo());
  if (tcp >= 0) ::close(tcp);
  return salida.good() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string modo = argc > 1 ? argv[1] : "";
  if (modo == "recibir" && argc == 3) return recibir(argv[2]);
  if (modo == "intentar" && argc == 5) return intentar(argv[2], std::atoi(argv[3]), argv[4]);
  std::fprintf(stderr, "uso: intentos_sockets recibir NOMBRE | intentar NOMBRE PUERTO ARCHIVO\n");
  return 2;
}
