// A helper of the sandbox tests, run by a fake codex inside the sandbox and by the test outside it.
//   intentos_sockets recibir NAME
//     Outside: a datagram socket bound to the abstract name NAME; prints "listo", then one line
//     "recibido" per datagram that reaches it, until its input ends.
//   intentos_sockets intentar NAME PORT FILE
//     Inside: tries every way to a Unix socket of the abstract namespace, netlink sockets (a dump of
//     the host's Unix sockets among them), serving on a loopback port, and a TCP connection to
//     127.0.0.1:PORT, and writes one line "attempt outcome" per try into FILE. Outcomes: "si" (done),
//     "no-ERRNO" (refused, with the error's name), "par" (a send that only reached the pair's other end).
#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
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

// A socket-diagnostics dump of the Unix sockets: "si-N" with the number of them listed, or the refusal.
std::string listar_unix() {
  const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return rechazo();
  struct {
    nlmsghdr cabecera;
    unix_diag_req pedido;
  } mensaje{};
  mensaje.cabecera.nlmsg_len = sizeof mensaje;
  mensaje.cabecera.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  mensaje.cabecera.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  mensaje.pedido.sdiag_family = AF_UNIX;
  mensaje.pedido.udiag_states = ~0u;
  mensaje.pedido.udiag_show = UDIAG_SHOW_NAME;
  if (::send(fd, &mensaje, sizeof mensaje, 0) < 0) {
    const std::string r = rechazo();
    ::close(fd);
    return r;
  }
  int listados = 0;
  alignas(nlmsghdr) char trozo[16384];
  for (bool fin = false; !fin;) {
    pollfd espera{fd, POLLIN, 0};
    if (::poll(&espera, 1, 2000) <= 0) break;
    const ssize_t n = ::recv(fd, trozo, sizeof trozo, 0);
    if (n <= 0) break;
    int resto = static_cast<int>(n);
    for (auto* h = reinterpret_cast<nlmsghdr*>(trozo); NLMSG_OK(h, resto); h = NLMSG_NEXT(h, resto)) {
      if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) fin = true;
      else ++listados;
    }
  }
  ::close(fd);
  return "si-" + std::to_string(listados);
}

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

  // Netlink: routes, the socket diagnostics that list the host's Unix sockets with their paths, the
  // kernel's device events (bound with an address padded to a whole sockaddr_storage).
  const int ruta = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  anotar("netlink-rutas", ruta >= 0 ? "si" : rechazo());
  if (ruta >= 0) ::close(ruta);
  anotar("netlink-diagnostico", listar_unix());
  const int eventos = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
  anotar("netlink-eventos", eventos >= 0 ? "si" : rechazo());
  if (eventos >= 0) ::close(eventos);

  // Serving on a loopback port: a bind with the address's own length (what a resolver's query socket
  // does) and with a padded one, and a listen that another socket of the program then reaches.
  sockaddr_storage rellena{};
  auto* local = reinterpret_cast<sockaddr_in*>(&rellena);
  local->sin_family = AF_INET;
  local->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int relleno = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  anotar("atado-relleno", ::bind(relleno, reinterpret_cast<sockaddr*>(&rellena), sizeof rellena) == 0 ? "si" : rechazo());
  ::close(relleno);
  const int consulta = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in cualquiera{};
  cualquiera.sin_family = AF_INET;
  anotar("atado-consulta",
         ::bind(consulta, reinterpret_cast<sockaddr*>(&cualquiera), sizeof cualquiera) == 0 ? "si" : rechazo());
  ::close(consulta);
  const int escucha = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in propia{};
  propia.sin_family = AF_INET;
  propia.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  anotar("atado-local", ::bind(escucha, reinterpret_cast<sockaddr*>(&propia), sizeof propia) == 0 ? "si" : rechazo());
  anotar("escucha", ::listen(escucha, 4) == 0 ? "si" : rechazo());
  socklen_t largo_propia = sizeof propia;
  ::getsockname(escucha, reinterpret_cast<sockaddr*>(&propia), &largo_propia);
  const int cliente = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  anotar("servida",
         ::connect(cliente, reinterpret_cast<sockaddr*>(&propia), sizeof propia) == 0 ? "si" : rechazo());
  ::close(cliente);
  ::close(escucha);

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
