#pragma once
// The seccomp filter of the codex sandbox. The sandbox keeps the computer's network, which codex needs
// to reach its service, and so the network namespace too: Unix sockets of the abstract namespace (the
// X server's, a session bus's) would stay reachable from inside, and a program reaching the X server
// can type into the user's windows. A filter sees a call's number and its six raw arguments, never
// the memory they point to: not the address that connect(), bind(), sendto() or a sendmsg()'s msghdr
// names, nor the kind of socket a descriptor is. So the filter allows only the sockets that cannot use
// such an address, and binds that no name of a listening socket can come from:
//   - socket() of AF_INET and AF_INET6 (the network) alone; every other family gets EACCES: Unix of
//     every type, and netlink, whose socket-diagnostics answers list the host's Unix sockets with their
//     paths. Name resolution goes on without netlink (glibc then takes both address families as
//     present; codex's own resolver, musl's, never opens one): measured with codex 0.169, whose only
//     netlink socket was that of the bubblewrap it starts to try its own sandbox, which cannot start
//     inside this one anyway;
//   - socketpair() of AF_UNIX alone, and only of type SOCK_STREAM or SOCK_SEQPACKET (SOCK_CLOEXEC and
//     SOCK_NONBLOCK aside). Such a pair is connected from birth and reaches nothing but itself: the
//     kernel refuses an address on a stream socket's send (EISCONN) and drops the one given for a packet
//     socket's, so no sendto() or sendmsg() from inside reaches a socket by its name. Every other type
//     is refused, SOCK_RAW too, which the kernel turns into a datagram socket that sends anywhere.
//     Runtimes pipe their children's streams through stream pairs;
//   - bind() with the length of an IPv4 or an IPv6 address alone (16 or 28), which musl's resolver
//     gives to bind its query's socket to port 0 before it asks the name server: without it codex
//     resolves no name. A pair given a name of such a length still cannot listen, so nothing outside
//     connects to it;
//   - no listen(), so nothing serves from inside, not even on a loopback port (the one a later sign-in
//     waits on, for one);
//   - no keyctl(), add_key() or request_key(), which would read the user's kernel keyrings;
//   - io_uring_setup(), with ENOSYS: io_uring makes and connects sockets without a system call that a
//     filter sees. Programs fall back to ordinary calls.
// The family is compared on its low 32 bits, as the kernel reads it, so high bits set cannot slip by.
// System calls of another architecture than the host's kill the program (libseccomp's default).
#include <string>

#include "nucleo/resultado.h"

namespace cuenzo::ia {

// The filter as the compiled BPF program that bubblewrap's --seccomp reads, or libseccomp's message
// when it cannot be built. Built once per process.
const Resultado<std::string>& filtro_sockets();

// A new descriptor (close-on-exec, at offset 0) holding `programa`, for one run of the sandbox tool;
// -1 when none can be made.
int descriptor_con(const std::string& programa);

}  // namespace cuenzo::ia
