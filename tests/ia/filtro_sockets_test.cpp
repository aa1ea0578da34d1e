// The codex sandbox's seccomp filter, loaded in a child process of the test: what it refuses and what
// it lets through.
#include "ia/filtro_sockets.h"

#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/keyctl.h>
#include <linux/netlink.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace cuenzo::ia {
namespace {

struct Llamada {
  std::string nombre;
  long numero;
  long a0, a1, a2;
  int errno_esperado;  // 0: allowed (the call returns a descriptor, closed again)
};

// Runs each call in a child under the filter; the errno each gave (0 when it succeeded).
std::vector<int> bajo_el_filtro(const std::string& programa, const std::vector<Llamada>& llamadas) {
  int tubo[2];
  if (::pipe(tubo) != 0) return {};
  const pid_t hijo = ::fork();
  if (hijo == 0) {
    ::close(tubo[0]);
    sock_fprog prog{static_cast<unsigned short>(programa.size() / sizeof(sock_filter)),
                    reinterpret_cast<sock_filter*>(const_cast<char*>(programa.data()))};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &prog) != 0)
      ::_exit(2);
    for (const Llamada& l : llamadas) {
      int fds[2] = {-1, -1};
      const long r = l.numero == SYS_socketpair ? ::syscall(l.numero, l.a0, l.a2, 0, fds)
                                                : ::syscall(l.numero, l.a0, l.a1, l.a2);
      const int e = r < 0 ? errno : 0;
      if (r >= 0 && l.numero != SYS_socketpair) ::close(static_cast<int>(r));
      if (fds[0] >= 0) ::close(fds[0]);
      if (fds[1] >= 0) ::close(fds[1]);
      if (::write(tubo[1], &e, sizeof e) != sizeof e) ::_exit(3);
    }
    ::_exit(0);
  }
  ::close(tubo[1]);
  std::vector<int> errores;
  int e;
  while (::read(tubo[0], &e, sizeof e) == sizeof e) errores.push_back(e);
  ::close(tubo[0]);
  int estado = 0;
  ::waitpid(hijo, &estado, 0);
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << "the child could not load the filter";
  return errores;
}

TEST(FiltroSockets, RefusesUnixAndNetlinkSocketsListensAndKeyringsAndKeepsTheNetwork) {
  const auto& programa = filtro_sockets();
  ASSERT_TRUE(programa) << programa.error();
  ASSERT_EQ(programa->size() % sizeof(sock_filter), 0u);
  const long alto = 0x100000000L;  // high bits the kernel does not read
  // For socketpair the columns are domain, -, type.
  std::vector<Llamada> llamadas = {
      {"unix stream", SYS_socket, AF_UNIX, SOCK_STREAM, 0, EACCES},
      {"unix datagram", SYS_socket, AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, EACCES},
      {"unix with high bits", SYS_socket, AF_UNIX | alto, SOCK_STREAM, 0, EACCES},
      {"inet with high bits", SYS_socket, AF_INET | alto, SOCK_STREAM, 0, EACCES},
      {"vsock", SYS_socket, AF_VSOCK, SOCK_STREAM, 0, EACCES},
      {"family 63", SYS_socket, 63, SOCK_STREAM, 0, EACCES},
      {"family 4096", SYS_socket, 4096, SOCK_STREAM, 0, EACCES},
      {"inet tcp", SYS_socket, AF_INET, SOCK_STREAM, 0, 0},
      {"inet udp", SYS_socket, AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0, 0},
      {"inet6", SYS_socket, AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0, 0},
      {"netlink route", SYS_socket, AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE, EACCES},
      {"netlink socket diagnostics", SYS_socket, AF_NETLINK, SOCK_DGRAM, NETLINK_SOCK_DIAG, EACCES},
      {"netlink uevents", SYS_socket, AF_NETLINK, SOCK_RAW, NETLINK_KOBJECT_UEVENT, EACCES},
      {"listen", SYS_listen, -1, 16, 0, EACCES},
      {"listen with no backlog", SYS_listen, -1, 0, 0, EACCES},
      {"keyctl", SYS_keyctl, KEYCTL_GET_KEYRING_ID, KEY_SPEC_SESSION_KEYRING, 0, EACCES},
      {"keyctl read", SYS_keyctl, KEYCTL_READ, KEY_SPEC_SESSION_KEYRING, 0, EACCES},
      {"add_key", SYS_add_key, 0, 0, 0, EACCES},
      {"request_key", SYS_request_key, 0, 0, 0, EACCES},
      {"unix raw", SYS_socket, AF_UNIX, SOCK_RAW, 0, EACCES},
      {"unix packet", SYS_socket, AF_UNIX, SOCK_PACKET, 0, EACCES},
      {"unix seqpacket", SYS_socket, AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0, EACCES},
      {"pair of another family", SYS_socketpair, AF_INET, 0, SOCK_STREAM, EACCES},
      {"pair with high bits", SYS_socketpair, AF_UNIX | alto, 0, SOCK_STREAM, EACCES},
      {"io_uring", SYS_io_uring_setup, 1, 0, 0, ENOSYS},
  };
  // Every type of pair, bare and with both flags: only streams and packets.
  for (long tipo = 0; tipo <= 15; ++tipo)
    for (const long banderas : {0L, static_cast<long>(SOCK_CLOEXEC | SOCK_NONBLOCK)})
      llamadas.push_back({"pair of type " + std::to_string(tipo) + (banderas ? " with flags" : ""), SYS_socketpair,
                          AF_UNIX, 0, tipo | banderas, tipo == SOCK_STREAM || tipo == SOCK_SEQPACKET ? 0 : EACCES});
  // bind on descriptor -1: the kernel answers EBADF where the filter lets the call through. Only the
  // exact length of an IPv4 or an IPv6 address passes; a padded one, or a whole sockaddr_storage, not.
  for (const long largo : {0L, 2L, 3L, 12L, 15L, 17L, 27L, 29L, 110L, 127L, 128L, 4096L, 16L | alto, 28L | alto})
    llamadas.push_back({"bind of " + std::to_string(largo) + " bytes", SYS_bind, -1, 0, largo, EACCES});
  for (const long largo : {16L, 28L})
    llamadas.push_back({"bind of " + std::to_string(largo) + " bytes", SYS_bind, -1, 0, largo, EBADF});
  const std::vector<int> errores = bajo_el_filtro(*programa, llamadas);
  ASSERT_EQ(errores.size(), llamadas.size());
  for (std::size_t i = 0; i < llamadas.size(); ++i)
    EXPECT_EQ(errores[i], llamadas[i].errno_esperado) << llamadas[i].nombre;
}

TEST(FiltroSockets, EachRunGetsItsOwnDescriptorFromTheStart) {
  const auto& programa = filtro_sockets();
  ASSERT_TRUE(programa);
  for (int vez = 0; vez < 2; ++vez) {
    const int fd = descriptor_con(*programa);
    ASSERT_GE(fd, 0);
    std::string leido(programa->size() + 1, '\0');
    EXPECT_EQ(::read(fd, leido.data(), leido.size()), static_cast<ssize_t>(programa->size()));
    leido.resize(programa->size());
    EXPECT_EQ(leido, *programa);
    ::close(fd);
  }
}

}  // namespace
}  // namespace cuenzo::ia
