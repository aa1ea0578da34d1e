#include "ia/ejecucion.h"

#include <fcntl.h>
#include <linux/keyctl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

#include "ia/texto_ia.h"

extern char** environ;

namespace cuenzo::ia {
namespace fs = std::filesystem;

namespace {

void cerrar(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

struct Buffer {
  std::mutex candado;
  std::string bytes;
};

// Reads the stream to its end, keeping what fits under the cap; owns and closes the descriptor.
void leer_flujo(int fd, Buffer& buffer) {
  char trozo[kTrozoLectura];
  for (;;) {
    const ssize_t n = ::read(fd, trozo, sizeof trozo);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::lock_guard<std::mutex> guarda(buffer.candado);
    if (buffer.bytes.size() <= kTopeSalida) buffer.bytes.append(trozo, static_cast<std::size_t>(n));
  }
  ::close(fd);
}

// Writes all of the input, then closes the child's input; owns the descriptor. Errors end the writing.
void escribir_entrada(int fd, std::string entrada) {
  std::size_t hecho = 0;
  while (hecho < entrada.size()) {
    const std::size_t pedazo = std::min<std::size_t>(entrada.size() - hecho, INT_MAX);
    const ssize_t n = ::write(fd, entrada.data() + hecho, pedazo);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    hecho += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

void dormir_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// SIGTERM to the group, the pause, SIGKILL to the group; the child stays unreaped.
void parar_grupo(const Hijo& hijo) {
  ::kill(-hijo.pid, SIGTERM);
  dormir_ms(300);
  ::kill(-hijo.pid, SIGKILL);
  if (!hijo.recogido) ::kill(hijo.pid, SIGKILL);
}

struct Tubo {
  int lectura = -1, escritura = -1;
  bool abrir() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    lectura = fds[0];
    escritura = fds[1];
    return true;
  }
  void cerrar_ambos() {
    cerrar(lectura);
    cerrar(escritura);
  }
};

}  // namespace

void ignorar_tubo_roto() {
  static std::once_flag una_vez;
  std::call_once(una_vez, [] { ::signal(SIGPIPE, SIG_IGN); });
}

Entorno entorno_del_anfitrion() {
  Entorno entorno;
  for (char** e = environ; e && *e; ++e) {
    std::string par(*e);
    const auto igual = par.find('=');
    if (igual == std::string::npos) continue;
    entorno.emplace_back(par.substr(0, igual), par.substr(igual + 1));
  }
  return entorno;
}

Resultado<Hijo> ProcesosPosix::arrancar(const fs::path& programa, const std::vector<std::string>& argumentos,
                                        const std::optional<fs::path>& carpeta, const std::optional<Entorno>& entorno,
                                        bool con_entrada, const std::vector<int>& descriptores, bool llavero_propio) {
  ignorar_tubo_roto();
  Tubo entrada, salida, error;
  int nulo = -1;
  std::vector<int> copias;
  const auto limpiar = [&] {
    entrada.cerrar_ambos();
    salida.cerrar_ambos();
    error.cerrar_ambos();
    cerrar(nulo);
    for (int& copia : copias) cerrar(copia);
  };
  // Copies numbered above the child's first descriptors, so that no dup below overwrites one first.
  for (const int descriptor : descriptores) {
    const int copia = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 10 + static_cast<int>(descriptores.size()));
    if (copia < 0) {
      const std::string mensaje = std::strerror(errno);
      limpiar();
      return Fallo{mensaje};
    }
    copias.push_back(copia);
  }
  if (con_entrada ? !entrada.abrir() : (nulo = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) < 0) {
    const std::string mensaje = std::strerror(errno);
    limpiar();
    return Fallo{mensaje};
  }
  if (!salida.abrir() || !error.abrir()) {
    const std::string mensaje = std::strerror(errno);
    limpiar();
    return Fallo{mensaje};
  }

  posix_spawn_file_actions_t acciones;
  posix_spawnattr_t atributos;
  posix_spawn_file_actions_init(&acciones);
  posix_spawnattr_init(&atributos);
  posix_spawn_file_actions_adddup2(&acciones, con_entrada ? entrada.lectura : nulo, 0);
  posix_spawn_file_actions_adddup2(&acciones, salida.escritura, 1);
  posix_spawn_file_actions_adddup2(&acciones, error.escritura, 2);
  for (std::size_t i = 0; i < copias.size(); ++i)
    posix_spawn_file_actions_adddup2(&acciones, copias[i], 3 + static_cast<int>(i));
  // No other descriptor of the host (the database, the log, other runs' pipes) reaches the child.
  posix_spawn_file_actions_addclosefrom_np(&acciones, 3 + static_cast<int>(copias.size()));
  if (carpeta) posix_spawn_file_actions_addchdir_np(&acciones, carpeta->c_str());
  // grupo_propio: the child leads a new process group whose id is its own process id.
  posix_spawnattr_setpgroup(&atributos, 0);
  // Ignored signals survive exec: give the program default dispositions and an empty mask.
  sigset_t todas, ninguna;
  sigfillset(&todas);
  sigemptyset(&ninguna);
  posix_spawnattr_setsigdefault(&atributos, &todas);
  posix_spawnattr_setsigmask(&atributos, &ninguna);
  posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> textos_argv;
  textos_argv.push_back(programa.string());
  textos_argv.insert(textos_argv.end(), argumentos.begin(), argumentos.end());
  std::vector<char*> argv;
  for (auto& texto : textos_argv) argv.push_back(texto.data());
  argv.push_back(nullptr);

  std::vector<std::string> textos_env;
  if (entorno)
    for (const auto& [nombre, valor] : *entorno) textos_env.push_back(nombre + "=" + valor);
  std::vector<char*> envp;
  for (auto& texto : textos_env) envp.push_back(texto.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  int resultado = 0;
  std::shared_ptr<void> lanzador;
  const auto lanzar = [&] {
    resultado = ::posix_spawn(&pid, programa.c_str(), &acciones, &atributos, argv.data(),
                              entorno ? envp.data() : environ);
  };
  if (!llavero_propio) {
    lanzar();
  } else {
    // The session keyring belongs to a thread's credentials, which a child takes from the thread that
    // starts it: a thread of its own joins a new anonymous one and starts the child, and the host's
    // other threads keep theirs. Where the kernel refuses (a system without keyrings, a container's
    // own filter) the child starts all the same: the sandbox's filter refuses it every keyring call.
    // That thread then waits until the child is reaped (see `Hijo::lanzador`).
    struct Lanzador {
      std::promise<void> fin;
      std::thread hilo;
      ~Lanzador() {
        fin.set_value();
        if (hilo.joinable()) hilo.join();
      }
    };
    auto propio = std::make_shared<Lanzador>();
    const std::shared_future<void> hasta_el_fin = propio->fin.get_future().share();
    std::promise<void> lanzado;
    if (auto hilo = hilos_.arrancar([&, hasta_el_fin] {
          ::syscall(SYS_keyctl, KEYCTL_JOIN_SESSION_KEYRING, nullptr);
          lanzar();
          lanzado.set_value();
          hasta_el_fin.wait();
        })) {
      propio->hilo = std::move(*hilo);
      lanzado.get_future().wait();
      lanzador = propio;
    } else {
      resultado = EAGAIN;
    }
  }
  posix_spawn_file_actions_destroy(&acciones);
  posix_spawnattr_destroy(&atributos);
  if (resultado != 0) {
    limpiar();
    return Fallo{std::strerror(resultado)};
  }
  Hijo hijo;
  hijo.pid = pid;
  hijo.lanzador = std::move(lanzador);
  hijo.entrada = entrada.escritura;
  hijo.salida = salida.lectura;
  hijo.salida_error = error.lectura;
  entrada.escritura = salida.lectura = error.lectura = -1;
  limpiar();  // the child's ends
  return hijo;
}

Consulta consultar_hijo(const Hijo& hijo) {
  Consulta consulta;
  if (hijo.recogido) {
    consulta.terminado = true;
    if (WIFEXITED(hijo.estado_final)) consulta.codigo = WEXITSTATUS(hijo.estado_final);
    return consulta;
  }
  siginfo_t info;
  std::memset(&info, 0, sizeof info);
  int r;
  do {
    r = ::waitid(P_PID, static_cast<id_t>(hijo.pid), &info, WEXITED | WNOHANG | WNOWAIT);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    consulta.error = std::strerror(errno);
    return consulta;
  }
  if (info.si_pid == 0) return consulta;  // still running
  consulta.terminado = true;
  if (info.si_code == CLD_EXITED) consulta.codigo = info.si_status;
  return consulta;
}

void recoger_hijo(Hijo& hijo) {
  if (hijo.recogido || hijo.pid <= 0) return;
  int estado = 0;
  for (;;) {
    const pid_t r = ::waitpid(hijo.pid, &estado, 0);
    if (r == hijo.pid) {
      hijo.estado_final = estado;
      break;
    }
    if (r < 0 && errno == EINTR) continue;
    break;
  }
  hijo.recogido = true;
  hijo.lanzador.reset();
}

void terminar_grupo(Hijo& hijo) {
  if (hijo.pid <= 0) return;
  parar_grupo(hijo);
  cerrar(hijo.entrada);
  recoger_hijo(hijo);
}

ResultadoEjecucion ejecutar(const Arrancadores& arrancadores, const fs::path& programa,
                            const std::vector<std::string>& argumentos, const OpcionesEjecucion& opciones) {
  ResultadoEjecucion resultado;
  auto arrancado = arrancadores.procesos.arrancar(programa, argumentos, opciones.carpeta, opciones.entorno,
                                                  opciones.entrada.has_value(), opciones.descriptores,
                                                  opciones.llavero_propio);
  if (!arrancado) {
    resultado.problema = arrancado.error();
    return resultado;
  }
  Hijo hijo = *arrancado;

  Buffer buffer_salida, buffer_error;
  // Each thread owns its descriptor once it has started. When one cannot be made, the run ends here.
  bool escritor = true;
  if (opciones.entrada) {
    escritor = arrancadores.hilos.soltar(
        [fd = hijo.entrada, texto = *opciones.entrada] { escribir_entrada(fd, texto); });
    if (escritor) hijo.entrada = -1;
  }
  std::optional<std::thread> lector_salida, lector_error;
  if (escritor)
    lector_salida = arrancadores.hilos.arrancar([fd = hijo.salida, &buffer_salida] { leer_flujo(fd, buffer_salida); });
  if (lector_salida) {
    hijo.salida = -1;
    lector_error =
        arrancadores.hilos.arrancar([fd = hijo.salida_error, &buffer_error] { leer_flujo(fd, buffer_error); });
  }
  if (!lector_error) {
    resultado.problema = std::strerror(EAGAIN);
    ::kill(-hijo.pid, SIGKILL);
    cerrar(hijo.entrada);
    cerrar(hijo.salida);
    cerrar(hijo.salida_error);
    recoger_hijo(hijo);
    if (lector_salida) lector_salida->join();
    return resultado;
  }
  hijo.salida_error = -1;

  const auto inicio = std::chrono::steady_clock::now();
  for (;;) {
    const Consulta consulta = consultar_hijo(hijo);
    if (consulta.error) {
      resultado.problema = consulta.error;
      parar_grupo(hijo);
      break;
    }
    if (consulta.terminado) {
      resultado.codigo_salida = consulta.codigo;
      break;
    }
    if (opciones.cancelacion && opciones.cancelacion->load()) {
      resultado.se_cancelo = true;
      parar_grupo(hijo);
      break;
    }
    const auto transcurrido =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
    if (transcurrido > static_cast<long long>(opciones.limite_ms)) {
      resultado.tiempo_agotado = true;
      parar_grupo(hijo);
      break;
    }
    if (opciones.vigilar) {
      if (auto motivo = opciones.vigilar()) {
        resultado.problema = std::move(motivo);
        parar_grupo(hijo);
        break;
      }
    }
    dormir_ms(30);
  }
  // Whatever happened: end what the program left running in its group, so both streams reach their end.
  // The leader is reaped only afterwards, so its group id cannot have been reused by then.
  ::kill(-hijo.pid, SIGKILL);
  recoger_hijo(hijo);
  lector_salida->join();
  lector_error->join();
  {
    std::lock_guard<std::mutex> guarda(buffer_salida.candado);
    resultado.salida = reparar_utf8(buffer_salida.bytes);
  }
  {
    std::lock_guard<std::mutex> guarda(buffer_error.candado);
    resultado.salida_error = reparar_utf8(buffer_error.bytes);
  }
  return resultado;
}

ResultadoEjecucion ejecutar_programa(const Arrancadores& arrancadores, const fs::path& programa_ruta,
                                     const std::vector<std::string>& argumentos, const fs::path& carpeta_trabajo,
                                     const Entorno& entorno, const std::optional<std::string>& entrada,
                                     unsigned limite_ms, Cancelacion cancelacion) {
  OpcionesEjecucion opciones;
  opciones.carpeta = carpeta_trabajo;
  opciones.entorno = entorno;
  opciones.entrada = entrada;
  opciones.limite_ms = limite_ms;
  opciones.cancelacion = std::move(cancelacion);
  return ejecutar(arrancadores, programa_ruta, argumentos, opciones);
}

}  // namespace cuenzo::ia
