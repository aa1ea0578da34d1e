#pragma once
// The seccomp filter of the codex sandbox. The sandbox keeps the computer's network, which codex needs
// to reach its service, and so the network namespace too: Unix sockets of the abstract namespace (the
// X server's, a session bus's) would stay reachable from inside, and a program reaching the X server
// can type into the user's windows. A filter cannot read the address that connect() is given, so the
// filter refuses making the sockets instead:
//   - socket() of every family but AF_INET, AF_INET6 (the network) and AF_NETLINK (the kernel's own
//     answers on addresses, which name resolution asks), with EACCES: no Unix, vsock or other socket;
//   - socketpair(AF_UNIX, SOCK_DGRAM): a datagram socket can send to any address, even once paired;
//     stream and packet pairs stay allowed (they reach nothing but each other; runtimes pipe their
//     children's streams through them);
//   - io_uring_setup(), with ENOSYS: io_uring makes and connects sockets without a system call that a
//     filter sees. Programs fall back to ordinary calls.
// The family is compared on its low 32 bits, as the kernel reads it, so high bits set cannot slip by.
// System calls of another architecture than the host's kill the program (libseccomp's default).
#include <optional>
#include <string>

namespace cuenzo::ia {

// The filter as the compiled BPF program that bubblewrap's --seccomp reads; none with libseccomp's
// message in `error` when it cannot be built. Built once per process.
std::optional<std::string> filtro_sockets(std::string* error = nullptr);

// A new descriptor (close-on-exec, at offset 0) holding `programa`, for one run of the sandbox tool;
// -1 when none can be made.
int descriptor_con(const std::string& programa);

}  // namespace cuenzo::ia
