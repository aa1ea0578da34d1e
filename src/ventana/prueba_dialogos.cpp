// Test tool for the real file dialogs (used by tests/e2e/dialogos.sh under Xvfb): a worker thread asks
// DialogosGtk for one dialog while the main loop keeps running, then the answer is printed as JSON.
//
//   cuenzo-prueba-dialogos guardar TITULO NOMBRE   a save dialog for "Copia de Ardel Cuenzo" files
//   cuenzo-prueba-dialogos abrir TITULO            an open dialog for text files (csv, txt)
//   cuenzo-prueba-dialogos filtros NOMBRE...       which names the csv filter admits
//
// Output: {"ruta": path | null, "latidos": ticks of the main loop while waiting, "nivel": the deepest
// main loop seen (1: no nested loop)} or, for filtros, {"NOMBRE": true|false, ...}.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "nucleo/json.h"
#include "ventana/dialogos_gtk.h"

namespace {

struct Estado {
  int latidos = 0;
  int nivel = 0;
  std::optional<std::filesystem::path> ruta;
};

gboolean latir(gpointer datos) {
  auto* e = static_cast<Estado*>(datos);
  ++e->latidos;
  e->nivel = std::max(e->nivel, static_cast<int>(gtk_main_level()));
  return G_SOURCE_CONTINUE;
}

gboolean terminar(gpointer) {
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv) || argc < 3) {
    std::fprintf(stderr, "uso: cuenzo-prueba-dialogos guardar|abrir|filtros ...\n");
    return 2;
  }
  const std::string modo = argv[1];
  const cuenzo::FiltroArchivo texto{"Archivos de texto", {"csv", "txt"}};
  if (modo == "filtros") {
    GtkFileFilter* filtro = g_object_ref_sink(cuenzo::ventana::crear_filtro(texto));
    cuenzo::Json salida = cuenzo::Json::object();
    for (int i = 2; i < argc; ++i) {
      GtkFileFilterInfo info{};
      info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
      info.display_name = argv[i];
      salida[argv[i]] = gtk_file_filter_filter(filtro, &info) ? true : false;
    }
    g_object_unref(filtro);
    std::printf("%s\n", salida.dump().c_str());
    return 0;
  }

  GtkWidget* ventana = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(ventana), "Ardel Cuenzo");
  gtk_widget_show(ventana);
  cuenzo::ventana::DialogosGtk dialogos(std::this_thread::get_id());
  dialogos.fijar_ventana(GTK_WINDOW(ventana));

  Estado estado;
  g_timeout_add(50, latir, &estado);
  const std::string titulo = argv[2];
  const std::string nombre = argc > 3 ? argv[3] : "";
  std::thread trabajador([&] {
    if (modo == "guardar") {
      estado.ruta = dialogos.guardar(titulo, nombre, {{"Copia de Ardel Cuenzo", {"ardelcuenzo"}}});
    } else {
      estado.ruta = dialogos.abrir(titulo, {texto});
    }
    g_idle_add(terminar, nullptr);
  });
  gtk_main();
  trabajador.join();

  cuenzo::Json salida = cuenzo::Json::object();
  salida["ruta"] = estado.ruta ? cuenzo::Json(estado.ruta->string()) : cuenzo::Json(nullptr);
  salida["latidos"] = estado.latidos;
  salida["nivel"] = estado.nivel;
  // Called on the main thread, the service answers at once instead of waiting for itself.
  salida["principal"] = dialogos.abrir(titulo, {texto}) ? "respondió" : "cancelado";
  std::printf("%s\n", salida.dump().c_str());
  return 0;
}
