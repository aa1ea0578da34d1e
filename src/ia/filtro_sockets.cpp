#include "ia/filtro_sockets.h"

#include <seccomp.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cuenzo::ia {

namespace {

constexpr scmp_datum_t kBajos32 = 0xFFFFFFFFu;
constexpr int kFamilias = 64;  // above every family the kernel knows (AF_MAX is 46)
constexpr scmp_datum_t kTiposSocket = 0xF;  // SOCK_TYPE_MASK: the bits of a type below its flags
// The two lengths a bind may give: an IPv4 and an IPv6 address (sockaddr_in, sockaddr_in6).
constexpr scmp_datum_t kLargoIpv4 = 16;
constexpr scmp_datum_t kLargoIpv6 = 28;

// The rules on `ctx`; 0 or the negative errno of the first that failed.
int agregar_reglas(scmp_filter_ctx ctx) {
  for (int familia = 0; familia < kFamilias; ++familia) {
    if (familia == AF_INET || familia == AF_INET6) continue;
    const int r = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(socket), 1,
                                   SCMP_A0(SCMP_CMP_MASKED_EQ, kBajos32, static_cast<scmp_datum_t>(familia)));
    if (r != 0) return r;
  }
  // Any larger value, whatever its high bits: the low 32 bits of such a value are no family the kernel
  // takes, or one refused above.
  if (int r = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(socket), 1,
                               SCMP_A0(SCMP_CMP_GE, static_cast<scmp_datum_t>(kFamilias)));
      r != 0)
    return r;
  // socketpair: AF_UNIX alone (compared whole, so high bits set are refused too), and of its types only
  // stream and packet pairs. The type carries SOCK_CLOEXEC and SOCK_NONBLOCK above its low four bits,
  // which hold the type itself; SOCK_RAW among them is made a datagram socket by the kernel.
  if (int r = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(socketpair), 1,
                               SCMP_A0(SCMP_CMP_NE, static_cast<scmp_datum_t>(AF_UNIX)));
      r != 0)
    return r;
  for (scmp_datum_t tipo = 0; tipo <= kTiposSocket; ++tipo) {
    if (tipo == SOCK_STREAM || tipo == SOCK_SEQPACKET) continue;
    if (int r = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(socketpair), 1,
                                 SCMP_A1(SCMP_CMP_MASKED_EQ, kTiposSocket, tipo));
        r != 0)
      return r;
  }
  // bind: only the exact length of an IPv4 or IPv6 address, compared whole (a value with high bits
  // set is refused): every other length, and with it every sockaddr_storage-sized or padded address.
  for (scmp_datum_t largo = 0; largo < kLargoIpv6; ++largo) {
    if (largo == kLargoIpv4) continue;
    if (int r = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(bind), 1, SCMP_A2(SCMP_CMP_EQ, largo));
        r != 0)
      return r;
  }
  if (int r = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EACCES), SCMP_SYS(bind), 1, SCMP_A2(SCMP_CMP_GT, kLargoIpv6));
      r != 0)
    return r;
  // No socket listens, whatever it is bound to; no keyring is reached.
  for (const int llamada : {SCMP_SYS(listen), SCMP_SYS(keyctl), SCMP_SYS(add_key), SCMP_SYS(request_key)})
    if (int r = seccomp_rule_add(ctx, SCMP_ACT_ERRNO(EACCES), llamada, 0); r != 0) return r;
  return seccomp_rule_add(ctx, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(io_uring_setup), 0);
}

std::string leer_todo(int fd) {
  std::string bytes;
  char trozo[4096];
  for (;;) {
    const ssize_t n = ::pread(fd, trozo, sizeof trozo, static_cast<off_t>(bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(trozo, static_cast<std::size_t>(n));
  }
  return bytes;
}

Resultado<std::string> construir() {
  scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ALLOW);
  if (ctx == nullptr) return Fallo{"libseccomp no pudo empezar un filtro"};
  Resultado<std::string> hecho = Fallo{""};
  int r = agregar_reglas(ctx);
  const int fd = r == 0 ? ::memfd_create("filtro-sockets", MFD_CLOEXEC) : -1;
  if (r == 0 && fd < 0) r = -errno;
  if (r == 0) r = seccomp_export_bpf(ctx, fd);
  if (r == 0) {
    std::string bytes = leer_todo(fd);
    if (bytes.empty())
      hecho = Fallo{"el filtro salió vacío"};
    else
      hecho = std::move(bytes);
  } else {
    hecho = Fallo{std::strerror(-r)};
  }
  if (fd >= 0) ::close(fd);
  seccomp_release(ctx);
  return hecho;
}

}  // namespace

const Resultado<std::string>& filtro_sockets() {
  static const Resultado<std::string> hecho = construir();
  return hecho;
}

int descriptor_con(const std::string& programa) {
  const int fd = ::memfd_create("filtro-sockets", MFD_CLOEXEC);
  if (fd < 0) return -1;
  std::size_t hecho = 0;
  while (hecho < programa.size()) {
    const ssize_t n = ::write(fd, programa.data() + hecho, programa.size() - hecho);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return -1;
    }
    hecho += static_cast<std::size_t>(n);
  }
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace cuenzo::ia
