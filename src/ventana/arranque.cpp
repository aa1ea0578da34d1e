#include "ventana/arranque.h"

#include <gtk/gtk.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "comandos/despachador.h"
#include "config/configuracion.h"
#include "nucleo/bitacora.h"
#include "nucleo/datos.h"
#include "nucleo/estado.h"
#include "nucleo/modo_prueba.h"
#include "plataforma/abridor_gio.h"
#include "plataforma/descarga.h"
#include "relanzar/desanclaje.h"
#include "ventana/apertura_unica.h"
#include "ventana/dialogos_gtk.h"
#include "ventana/dialogos_guion.h"
#include "ventana/ventana.h"
#include "actualizacion/actualizacion_linux.h"
#include "actualizacion/operaciones.h"
#include "plataforma/llavero.h"
#include "ia/encierro.h"

namespace cuenzo::ventana {

namespace {

// Ending the program from a command (the test step's "terminar"): the event loop ends with the status.
class AplicacionVentana final : public Aplicacion {
 public:
  void terminar(int estado) override {
    estado_ = estado;
    if (gtk_main_level() > 0) {
      gtk_main_quit();
    } else {
      std::fflush(nullptr);
      std::_Exit(estado);
    }
  }
  int estado() const { return estado_; }

 private:
  int estado_ = 0;
};

[[noreturn]] void fallar(int estado, const std::string& texto) {
  std::fprintf(stderr, "%s\n", texto.c_str());
  std::fflush(stderr);
  std::_Exit(estado);
}

// The generated configuration, built on a thread with an 8 MiB stack that the run sequence waits for.
struct Construccion {
  Resultado<ContextoGenerado> contexto = Fallo{""};
};

void* construir(void* datos) {
  auto* c = static_cast<Construccion*>(datos);
  try {
    c->contexto = construir_contexto();
  } catch (const std::exception& e) {
    c->contexto = Fallo{e.what()};
  }
  return nullptr;
}

ContextoGenerado contexto_generado() {
  Construccion c;
  pthread_attr_t atributos;
  pthread_t hilo;
  if (pthread_attr_init(&atributos) != 0 || pthread_attr_setstacksize(&atributos, 8u << 20) != 0 ||
      pthread_create(&hilo, &atributos, construir, &c) != 0) {
    fallar(101, "no se pudo iniciar el hilo de la configuración");
  }
  pthread_attr_destroy(&atributos);
  pthread_join(hilo, nullptr);
  if (!c.contexto) fallar(101, "no se pudo construir la configuración: " + c.contexto.error());
  return std::move(*c.contexto);
}

// The web view's storage: its own folder beside the data folder (outside it, so that deleting all
// data keeps the preferences), inside the test folder in test mode.
OpcionesVentana opciones(bool automatizacion) {
  OpcionesVentana o;
  o.automatizacion = automatizacion;
  if (auto prueba = carpeta_prueba()) {
    o.prueba = true;
    o.carpeta_web = *prueba / "web";
    o.carpeta_cache = *prueba / "web-cache";
    o.impresion_prueba = *prueba / "impresion.pdf";
  } else {
    const std::string id(cuenzo::config::identificador);
    o.carpeta_web = std::filesystem::path(g_get_user_data_dir()) / (id + "-web");
    o.carpeta_cache = std::filesystem::path(g_get_user_cache_dir()) / id;
  }
  return o;
}

struct Arranque {
  Estado* estado;
  Ventana* ventana;
  bool mostrar;
};

gboolean al_arrancar(gpointer datos) {
  auto* a = static_cast<Arranque*>(datos);
  auto carpeta = preparar_datos(*a->estado);
  if (!carpeta) fallar(1, "no se pudo abrir Ardel Cuenzo: " + carpeta.error());
  if (a->mostrar) a->ventana->mostrar();
  return G_SOURCE_REMOVE;
}

}  // namespace

int arrancar_aplicacion(int argc, char** argv) {
  // 1. The relaunch check (nothing is logged before the setup step sets the log folder).
  PlataformaDesanclajeLinux relanzar;
  desanclar(relanzar);

  // gtk_init takes the launcher's startup notification id out of the environment.
  const char* id_arranque = std::getenv("DESKTOP_STARTUP_ID");
  const std::string arranque_lanzador = id_arranque ? id_arranque : "";
  g_set_prgname(std::string(cuenzo::config::identificador).c_str());
  g_set_application_name(std::string(cuenzo::config::nombre).c_str());
  if (!gtk_init_check(&argc, &argv)) fallar(1, "no se pudo abrir Ardel Cuenzo: no hay una pantalla disponible");
  bool automatizacion = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) {
      automatizacion = true;
    } else {
      fallar(2, std::string("ardel-cuenzo: argumento desconocido: ") + argv[i] + "\nuso: ardel-cuenzo [--automation]");
    }
  }
  const OpcionesVentana elegidas = opciones(automatizacion);
  if (automatizacion && !elegidas.prueba) fallar(2, "ardel-cuenzo: --automation solo se admite en modo de prueba");

  // One program per data folder: a second start brings the running window to the front, or says so
  // in a dialog, and ends here, before any web view is built.
  const std::string nombre_sesion = tomar_datos_o_avisar(elegidas.prueba, arranque_lanzador);

  // 2. The services: file dialogs, threads, child processes, downloads, updates (and the restart).
  std::unique_ptr<Dialogos> dialogos;
  DialogosGtk* dialogos_gtk = nullptr;
  if (elegidas.prueba) {
    dialogos = std::make_unique<DialogosGuion>(*carpeta_prueba() / "dialogos.txt");
  } else {
    auto real = std::make_unique<DialogosGtk>(std::this_thread::get_id());
    dialogos_gtk = real.get();
    dialogos = std::move(real);
  }
  ConfigActualizacion canal = config_de_compilacion(std::string(cuenzo::config::version), carpeta_prueba());
  if (auto datos = elegir_carpeta_datos()) canal.archivo_rechazadas = *datos / "versiones-rechazadas.txt";
  HilosDelSistema hilos;
  ia::ProcesosPosix procesos(hilos);
  DescargadorCurl descargas;
  ServicioActualizacionLinux actualizaciones(std::move(canal), descargas);

  // 3-5. The empty state, the setup step, the dispatcher.
  Estado estado;
  AbridorGio enlaces;
  AplicacionVentana aplicacion;
  const std::unique_ptr<Llavero> llavero = crear_llavero_secret_service();
  const std::shared_ptr<ia::Encierro> encierro = ia::encierro_bubblewrap({procesos, hilos});
  auto reemplazar = [automatizacion](Reemplazos& reemplazos) {
    if (!automatizacion) return;
    // Driven by WebDriver: the page starts as for a user and runs no test step.
    reemplazos.registrar("cuenzo_prueba", [](const Json&, Contexto&) {
      Json modo = Json::object();
      modo["activa"] = false;
      modo["paso"] = paso_prueba();
      return Respuesta::exito(modo);
    });
  };
  const Contexto servicios{estado, *dialogos, enlaces,   aplicacion,      *llavero, *encierro,
                           hilos,  procesos,  descargas, actualizaciones, relanzar};
  Despachador despachador(servicios, reemplazar);
  // The page's update operations, which the window carries to the update service.
  OperacionesActualizacion operaciones(servicios.actualizacion);
  OperacionShell operacion = [&operaciones](const std::string& nombre, const Json& args,
                                            const std::function<void(const Json&)>& emitir) {
    return operaciones.atender(nombre, args, emitir);
  };

  // 6. The generated configuration, on its own thread.
  const ContextoGenerado contexto = contexto_generado();

  // 7. The application: the hidden window "main".
  Ventana ventana(contexto, elegidas, despachador, operacion, servicios.hilos);
  if (dialogos_gtk) dialogos_gtk->fijar_ventana(ventana.gtk());

  // 8. The event loop; the setup step runs once it is ready. Later starts on these data present the
  // window (a hidden test window stays hidden).
  Arranque arranque{&estado, &ventana, !elegidas.prueba || automatizacion};
  atender_otras_aperturas(nombre_sesion, [&ventana, mostrar = arranque.mostrar](const std::string& id) {
    if (mostrar) ventana.presentar(id);
  });
  g_idle_add(al_arrancar, &arranque);
  gtk_main();

  // Quit: nothing of the host's own runs at exit (every batch is already committed, a running AI
  // program is not stopped); open dialogs are cancelled and the process ends with the status asked.
  if (dialogos_gtk) dialogos_gtk->cerrar();
  std::fflush(nullptr);
  std::_Exit(aplicacion.estado());
}

}  // namespace cuenzo::ventana
